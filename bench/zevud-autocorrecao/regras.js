// Autocorrect's own cost, without an editor: compiling the rules of a list
// with 5,000 user entries, and the decision at 20,000 word ends over
// contexts of up to 400 characters (list on and list off).
//
//   node bench/zevud-autocorrecao/regras.js [repetições]
import { compilarRegras, configPadrao, decidirCorrecao, gravarEntradas } from '../../web/zevud/autocorrecao.js';

const REPETICOES = Number(process.argv[2] ?? 5);
const mediana = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const pares = Array.from({ length: 5000 }, (_, i) => [`;atalho${i}`, `Texto de substituição número ${i}`]);
const config = gravarEntradas(configPadrao(), pares).config;
const compilar = [];
for (let r = 0; r < REPETICOES; r++) {
  const t = performance.now();
  compilarRegras(config);
  compilar.push(performance.now() - t);
}

const frase = 'Nos termos do artigo 5º da Constituição, o requerente vem à presença de Vossa Excelência expor e requerer o que segue ';
const palavras = frase.trim().split(' ');
const contextos = Array.from({ length: 20000 }, (_, i) => {
  const texto = (frase.repeat(4) + palavras.slice(0, i % palavras.length).join(' ')).slice(-400);
  return texto.endsWith(' ') ? `${texto}palavra` : texto;
});
const ligado = compilarRegras(config);
const desligado = compilarRegras({ ...config, ativo: false });
const medir = (regras) => {
  const t = performance.now();
  for (const ctx of contextos) decidirCorrecao(ctx, ' ', '', regras);
  return (performance.now() - t) / contextos.length * 1000;
};
const on = [];
const off = [];
for (let r = 0; r < REPETICOES; r++) {
  on.push(medir(ligado));
  off.push(medir(desligado));
}
console.log(`compilar 5.174 atalhos: ${mediana(compilar).toFixed(2)} ms (mediana de ${REPETICOES})`);
console.log(`decisão por fim de palavra: ligada ${mediana(on).toFixed(2)} µs, lista desligada ${mediana(off).toFixed(2)} µs`);
