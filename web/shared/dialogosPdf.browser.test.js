import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';

const ENTRADA = `
import * as pdf from './dialogosPdf.js';
import * as ui from './uiComum.js';
import './estilo.css';
window.pdf = pdf;
window.ui = ui;
window.pronto = true;
`;

let ctx, p;
before(async () => {
  ctx = await abrirPaginaTeste(ENTRADA);
  p = ctx.pagina;
  await p.setViewportSize({ width: 1000, height: 800 });
});
after(async () => { await ctx?.fechar(); });

// Opens the export dialog; `agir` runs in the page with the overlay and
// returns what it saw, the dialog's answer lands in window.resposta.
async function exportar(agir) {
  await p.evaluate(() => {
    window.resposta = undefined;
    pdf.dialogoExportarPdf({ total: 10, atual: 4 }, 'Contestação').then((r) => { window.resposta = r; });
  });
  const visto = await agir();
  await p.waitForFunction(() => window.resposta !== undefined);
  return { visto, resposta: await p.evaluate(() => window.resposta) };
}

const estadoDoDialogo = () => p.evaluate(() => {
  const camada = document.querySelector('.overlay.pdf-overlay');
  const caixa = camada.querySelector('.dialog');
  const cinza = caixa.querySelector('input[type=checkbox]');
  return {
    titulo: caixa.querySelector('.dh .t').textContent,
    nivel: getComputedStyle(camada).zIndex,
    largura: caixa.getBoundingClientRect().width,
    foco: document.activeElement.textContent,
    qualidade: caixa.querySelector('input[value=padrao]').checked ? 'padrao' : 'reduzido',
    cinzaMarcado: cinza.checked,
    cinzaLigado: !cinza.disabled,
    limite: caixa.querySelector('input[inputmode=decimal]').value,
    textos: caixa.querySelector('.db').innerText,
    legenda: getComputedStyle(caixa.querySelector('legend')).color,
  };
});

test('exportar: padrões, textos e confirmação com o botão', async () => {
  await p.evaluate(() => localStorage.clear());
  const { visto, resposta } = await exportar(async () => {
    const estado = await estadoDoDialogo();
    await p.click('.pdf-overlay .df .ok');
    return estado;
  });
  assert.equal(visto.titulo, 'Exportar como PDF');
  assert.equal(visto.nivel, '2400');
  assert.equal(visto.largura, 480);
  assert.equal(visto.foco, 'Exportar');
  assert.equal(visto.legenda, 'rgb(43, 87, 154)', 'títulos dos grupos na cor de destaque');
  assert.deepEqual([visto.qualidade, visto.cinzaMarcado, visto.cinzaLigado, visto.limite], ['padrao', false, false, '0']);
  for (const t of ['Qualidade', 'Padrão (impressão)', 'Reduzido (para protocolo no tribunal)', 'Imagens e cores em escala de cinza',
    'Páginas', 'Todas (10)', 'Página atual (4)', 'Limite de tamanho para o protocolo (MB):', '0 = sem limite', 'pesquisável e copiável']) {
    assert.ok(visto.textos.includes(t), t);
  }
  assert.deepEqual(resposta, { qualidade: 'padrao', cinza: false, intervalo: { modo: 'todas' }, limiteMB: 0, titulo: 'Contestação', autor: '' });
  assert.equal(await p.evaluate(() => document.querySelector('.overlay')), null);
});

test('exportar: reduzido em cinza, intervalo invertido e Enter; as escolhas ficam lembradas', async () => {
  const { resposta } = await exportar(async () => {
    await p.check('.pdf-overlay input[value=reduzido]');
    await p.check('.pdf-overlay input[type=checkbox]');
    await p.fill('.pdf-overlay input[aria-label="Da página"]', '9');
    await p.fill('.pdf-overlay input[aria-label="Até a página"]', '3');
    await p.fill('.pdf-overlay input[inputmode=decimal]', '2.5');
    await p.press('.pdf-overlay input[inputmode=decimal]', 'Enter');
  });
  assert.deepEqual(resposta, {
    qualidade: 'reduzido', cinza: true, intervalo: { modo: 'de-ate', de: 3, ate: 9 }, limiteMB: 2.5, titulo: 'Contestação', autor: '',
  });
  assert.deepEqual(JSON.parse(await p.evaluate(() => localStorage.getItem('corvalindo.pdf.opcoes'))),
    { qualidade: 'reduzido', cinza: true, limiteMB: 2.5 });

  // Reopened: the remembered choices come back, the range does not.
  const volta = await exportar(async () => {
    const estado = await estadoDoDialogo();
    const todas = await p.isChecked('.pdf-overlay input[value=todas]');
    await p.check('.pdf-overlay input[value=padrao]');
    const desligado = await p.isDisabled('.pdf-overlay input[type=checkbox]');
    await p.click('.pdf-overlay .df .ok');
    return { ...estado, todas, desligado };
  });
  assert.deepEqual([volta.visto.qualidade, volta.visto.cinzaMarcado, volta.visto.cinzaLigado, volta.visto.limite, volta.visto.todas],
    ['reduzido', true, true, '2,5', true]);
  assert.equal(volta.visto.desligado, true, 'a caixa de cinza desliga com Padrão');
  assert.equal(volta.resposta.cinza, false, 'cinza só vale no modo Reduzido');
  assert.equal(JSON.parse(await p.evaluate(() => localStorage.getItem('corvalindo.pdf.opcoes'))).cinza, true, 'guarda o estado da caixa');
});

test('exportar: Escape, Cancelar e ✕ devolvem null', async () => {
  for (const fechar of [
    () => p.keyboard.press('Escape'),
    () => p.click('.pdf-overlay .df button:not(.ok)'),
    () => p.click('.pdf-overlay .dh .x'),
  ]) {
    const { resposta } = await exportar(fechar);
    assert.equal(resposta, null);
  }
});

test('exportar: escolhas lembradas inválidas são ignoradas', async () => {
  const casos = [ // [valor guardado, {qualidade, cinza, limite} mostrados]
    ['{não é json', ['padrao', false, '0']],
    ['"texto"', ['padrao', false, '0']],
    ['{"qualidade":"maxima","cinza":"sim","limiteMB":-3}', ['padrao', false, '0']],
    ['{"qualidade":"reduzido","limiteMB":10}', ['reduzido', false, '10']],
  ];
  for (const [valor, esperado] of casos) {
    await p.evaluate((v) => localStorage.setItem('corvalindo.pdf.opcoes', v), valor);
    const { visto } = await exportar(async () => {
      const e = await estadoDoDialogo();
      await p.keyboard.press('Escape');
      return e;
    });
    assert.deepEqual([visto.qualidade, visto.cinzaMarcado, visto.limite], esperado, valor);
  }
});

test('intervalo de páginas e limite de tamanho digitados', async () => {
  const intervalos = [ // [de, até, total, esperado]
    ['', '', 10, { de: 1, ate: 10 }],
    ['0', '0', 10, { de: 1, ate: 10 }],
    ['9', '3', 10, { de: 3, ate: 9 }],
    ['2.6', '40', 10, { de: 3, ate: 10 }],
    ['-5', 'abc', 10, { de: 1, ate: 10 }],
    ['4', '4', 1, { de: 1, ate: 1 }],
  ];
  const limites = [['2,5', 2.5], ['0.3', 0.3], [' 10 ', 10], [',5', 0.5], ['', 0], ['-1', null], ['muito', null], ['1,2,3', null], ['1e3', null], ['.', null]];
  const r = await p.evaluate(({ intervalos, limites }) => ({
    intervalos: intervalos.map(([de, ate, total]) => pdf.normalizarIntervalo(de, ate, total)),
    limites: limites.map(([t]) => pdf.lerLimiteMB(t)),
  }), { intervalos, limites });
  assert.deepEqual(r.intervalos, intervalos.map((c) => c[3]));
  assert.deepEqual(r.limites, limites.map((c) => c[1]));
});

test('progresso: barra, texto e cancelamento', async () => {
  const r = await p.evaluate(async () => {
    const quadro = () => new Promise((ok) => requestAnimationFrame(ok));
    const prog = pdf.dialogoProgresso();
    const camada = document.querySelector('.pdf-overlay');
    const caixa = camada.querySelector('.dialog');
    const texto = () => caixa.querySelector('.db p').textContent;
    const barra = () => caixa.querySelector('.pdf-barra > div').style.width;
    const visto = { titulo: caixa.querySelector('.dh .t').textContent, inicial: texto(), nivel: getComputedStyle(camada).zIndex,
      largura: caixa.getBoundingClientRect().width, alturaBarra: caixa.querySelector('.pdf-barra').getBoundingClientRect().height };
    prog.atualizar(0.001, 'Lendo as páginas do documento…');
    visto.passo1 = [barra(), texto(), prog.cancelado()];
    prog.atualizar(0.5);
    visto.passo2 = [barra(), texto()];
    caixa.querySelector('.df button').click();
    await quadro();
    visto.cancelou = [prog.cancelado(), texto()];
    prog.atualizar(1.7, 'Montando o PDF: página 3 de 3');
    visto.depois = [barra(), texto()];
    prog.fechar();
    visto.fechou = document.querySelector('.pdf-overlay') === null;
    return visto;
  });
  assert.equal(r.titulo, 'Criando o PDF…');
  assert.equal(r.inicial, 'Preparando…');
  assert.equal(r.nivel, '2400');
  assert.equal(r.largura, 420);
  assert.equal(r.alturaBarra, 10);
  assert.deepEqual(r.passo1, ['2%', 'Lendo as páginas do documento…', false]);
  assert.deepEqual(r.passo2, ['50%', 'Lendo as páginas do documento…']);
  assert.deepEqual(r.cancelou, [true, 'Cancelando…']);
  assert.deepEqual(r.depois, ['100%', 'Cancelando…']);
  assert.equal(r.fechou, true);
});

test('choose no estilo do módulo fica acima dos diálogos comuns', async () => {
  await p.evaluate(() => {
    window.resposta = undefined;
    ui.dialog({ title: 'Comum' });
    pdf.choose('PDF salvo', '<p><b>PDF salvo: 1 KB, 1 página(s).</b></p><div class="pdf-aviso">Atenção: o arquivo passou do limite de 1,0 MB.</div>', [
      { id: 'abrir', label: 'Abrir arquivo', primary: true }, { id: 'fechar', label: 'Fechar' },
    ]).then((r) => { window.resposta = r; });
  });
  const visto = await p.evaluate(() => {
    const [comum, modulo] = document.querySelectorAll('.overlay');
    const aviso = modulo.querySelector('.pdf-aviso');
    return {
      niveis: [getComputedStyle(comum).zIndex, getComputedStyle(modulo).zIndex],
      largura: modulo.querySelector('.dialog').getBoundingClientRect().width,
      classes: modulo.querySelector('.dialog').className,
      foco: document.activeElement.textContent,
      aviso: getComputedStyle(aviso).backgroundColor,
    };
  });
  assert.deepEqual(visto.niveis, ['2000', '2400']);
  assert.equal(visto.largura, 480);
  assert.match(visto.classes, /\bdialog\b.*\bpdf-dialog\b/);
  assert.equal(visto.foco, 'Abrir arquivo');
  assert.equal(visto.aviso, 'rgb(255, 244, 206)', 'avisos nas cores da barra de aviso');
  await p.click('.pdf-overlay .df button:not(.ok)');
  await p.waitForFunction(() => window.resposta !== undefined);
  assert.equal(await p.evaluate(() => window.resposta), 'fechar');
  await p.click('.overlay .dh .x');
  assert.equal(await p.evaluate(() => document.querySelectorAll('.overlay').length), 0);
  assert.deepEqual(p.erros, []);
});

test('limite digitado com vírgula ou ponto; texto inválido avisa ao lado e segura Exportar', async () => {
  await p.evaluate(() => localStorage.clear());
  const CAMPO = '.pdf-overlay input[inputmode=decimal]';
  const aviso = () => p.evaluate(() => {
    const erro = document.querySelector('.pdf-overlay .pdf-erro');
    return {
      visivel: !erro.hidden && erro.getBoundingClientRect().height > 0,
      texto: erro.textContent,
      invalido: document.querySelector('.pdf-overlay input[inputmode=decimal]').getAttribute('aria-invalid'),
      exportarDesligado: document.querySelector('.pdf-overlay .df .ok').disabled,
    };
  });
  for (const [digitado, esperado] of [['1,5', 1.5], ['1.5', 1.5], ['12', 12]]) {
    const { resposta } = await exportar(async () => {
      await p.click(CAMPO, { clickCount: 3 });
      await p.keyboard.type(digitado);
      await p.click('.pdf-overlay .df .ok');
    });
    assert.equal(resposta.limiteMB, esperado, digitado);
  }

  const { visto, resposta } = await exportar(async () => {
    const passos = {};
    for (const errado of ['-2', 'abc', '1,5,0']) {
      await p.click(CAMPO, { clickCount: 3 });
      await p.keyboard.type(errado);
      passos[errado] = await aviso();
      // Neither Enter in the field nor the button exports while the text is wrong.
      await p.keyboard.press('Enter');
      await p.click('.pdf-overlay .df .ok', { force: true });
      passos[`${errado} aberto`] = await p.locator('.pdf-overlay').count();
    }
    await p.click(CAMPO, { clickCount: 3 });
    await p.keyboard.type('0,8');
    passos.corrigido = await aviso();
    await p.keyboard.press('Enter');
    return passos;
  });
  for (const errado of ['-2', 'abc', '1,5,0']) {
    assert.deepEqual(visto[errado], { visivel: true, texto: 'Informe um número, por exemplo 1,5.', invalido: 'true', exportarDesligado: true }, errado);
    assert.equal(visto[`${errado} aberto`], 1, errado);
  }
  assert.deepEqual(visto.corrigido, { visivel: false, texto: 'Informe um número, por exemplo 1,5.', invalido: 'false', exportarDesligado: false });
  assert.equal(resposta.limiteMB, 0.8);
  assert.equal(JSON.parse(await p.evaluate(() => localStorage.getItem('corvalindo.pdf.opcoes'))).limiteMB, 0.8);
});
