import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ABREVIACOES, TOTAL_PADRAO, ativarEntrada, compilarRegras, configPadrao, decidirCorrecao, excluirEntrada,
  gravarEntrada, inicioDeFrase, listaEfetiva, listaPadrao, normalizarAutoCorrecao, restaurarPadrao,
} from './autocorrecao.js';
import { PARES_FIXOS } from './autocorrecaoLista.js';

const regras = compilarRegras(configPadrao());
/** The block text after typing `ch` after `ctx` ("\n" for Enter, which adds nothing). */
function digitar(ctx, ch, { depois = '', r = regras } = {}) {
  const d = decidirCorrecao(ctx, ch, depois, r);
  const texto = ctx + (ch === '\n' ? '' : ch);
  if (!d) return texto;
  return texto.slice(0, d.inicio) + d.novo + texto.slice(d.fim);
}
const com = (geral) => compilarRegras({ ...configPadrao(), geral: { ...configPadrao().geral, ...geral } });

test('as 117 expansões fixas, uma a uma', () => {
  // Every pair of the fixed list, as typed into petitions.
  const esperado = `art.=artigo|arts.=artigos|parág.=parágrafo|p.u.=parágrafo único|inc.=inciso|incs.=incisos|alín.=alínea
fl.=folha|fls.=folhas|pág.=página|págs.=páginas|ss.=seguintes|proc.=processo|procs.=processos|req.=requerimento
reqte.=requerente|reqdo.=requerido|reqda.=requerida|recte.=recorrente|recdo.=recorrido|recda.=recorrida
agte.=agravante|agdo.=agravado|apte.=apelante|apdo.=apelado|embte.=embargante|embdo.=embargado|exeqte.=exequente
exectdo.=executado|adv.=advogado|advs.=advogados|rec.=recurso|apel.=apelação|agr.=agravo|emb.=embargos|pet.=petição
contest.=contestação|sent.=sentença|acórd.=acórdão|decr.=decreto|jur.=jurisprudência|dout.=doutrina|hon.=honorários
dt.=data|obs.=observação|vs.=versus|c/c=combinado com|p. ex.=por exemplo|p.ex.=por exemplo|d.v.=data venia
smj=salvo melhor juízo|v.exa.=Vossa Excelência|v.sa.=Vossa Senhoria|exmo.=Excelentíssimo Senhor|ilmo.=Ilustríssimo Senhor
ptp=Pede deferimento.|n.t.p.d.=Nestes termos, pede deferimento.|ntpd=Nestes termos, pede deferimento.
stf=Supremo Tribunal Federal|stj=Superior Tribunal de Justiça|tst=Tribunal Superior do Trabalho|tse=Tribunal Superior Eleitoral
stm=Superior Tribunal Militar|tcu=Tribunal de Contas da União|cnj=Conselho Nacional de Justiça
cnmp=Conselho Nacional do Ministério Público|cjf=Conselho da Justiça Federal|carf=Conselho Administrativo de Recursos Fiscais
cade=Conselho Administrativo de Defesa Econômica|trt=Tribunal Regional do Trabalho|jec=Juizado Especial Cível
jef=Juizado Especial Federal|dje=Diário da Justiça Eletrônico|cpc=Código de Processo Civil|cpp=Código de Processo Penal
clt=Consolidação das Leis do Trabalho|cdc=Código de Defesa do Consumidor|ctn=Código Tributário Nacional
ctb=Código de Trânsito Brasileiro|cpm=Código Penal Militar|cppm=Código de Processo Penal Militar
crfb=Constituição da República Federativa do Brasil|eca=Estatuto da Criança e do Adolescente
eoab=Estatuto da Advocacia e da Ordem dos Advogados do Brasil|lindb=Lei de Introdução às Normas do Direito Brasileiro
lgpd=Lei Geral de Proteção de Dados Pessoais|lef=Lei de Execução Fiscal|lep=Lei de Execução Penal
lrf=Lei de Responsabilidade Fiscal|adct=Ato das Disposições Constitucionais Transitórias
adpf=Arguição de Descumprimento de Preceito Fundamental|;cc=Código Civil|;cp=Código Penal|;cf=Constituição Federal
;lia=Lei de Improbidade Administrativa|;adi=Ação Direta de Inconstitucionalidade|;adc=Ação Declaratória de Constitucionalidade
;hc=habeas corpus|;ms=mandado de segurança|oab=Ordem dos Advogados do Brasil|mpf=Ministério Público Federal
mpt=Ministério Público do Trabalho|;mp=Ministério Público|inss=Instituto Nacional do Seguro Social
fgts=Fundo de Garantia do Tempo de Serviço|pgfn=Procuradoria-Geral da Fazenda Nacional|pgr=Procuradoria-Geral da República
agu=Advocacia-Geral da União|rfb=Receita Federal do Brasil|dpu=Defensoria Pública da União|bcb=Banco Central do Brasil
cef=Caixa Econômica Federal|ibge=Instituto Brasileiro de Geografia e Estatística|ctps=Carteira de Trabalho e Previdência Social
cnis=Cadastro Nacional de Informações Sociais|ppp=Perfil Profissiográfico Previdenciário|rpv=Requisição de Pequeno Valor`
    .split(/[|\n]/).map((par) => par.split('='));
  assert.equal(esperado.length, 117);
  assert.deepEqual(PARES_FIXOS.map((p) => [...p]), esperado);
});

test('lista padrão: 174 entradas em ordem, sem gatilho repetido, tribunais gerados', () => {
  assert.equal(listaPadrao.length, 174);
  assert.equal(TOTAL_PADRAO, 174);
  assert.equal(new Set(listaPadrao.map((e) => e.de)).size, 174);
  assert.equal(ABREVIACOES.size, 72);
  const tj = listaPadrao.slice(117, 144);
  assert.deepEqual(tj.map((e) => e.de), ['ac', 'al', 'am', 'ap', 'ba', 'ce', 'dft', 'es', 'go', 'ma', 'mg', 'ms', 'mt', 'pa',
    'pb', 'pe', 'pi', 'pr', 'rj', 'rn', 'ro', 'rr', 'rs', 'sc', 'se', 'sp', 'to'].map((c) => `tj${c}`));
  assert.ok(tj.every((e) => /^Tribunal de Justiça do (Estado d[aeo] \S|Distrito Federal)/.test(e.por)));
  const mapa = new Map(listaPadrao.map((e) => [e.de, e.por]));
  assert.equal(mapa.get('tjsp'), 'Tribunal de Justiça do Estado de São Paulo');
  assert.equal(mapa.get('tjdft'), 'Tribunal de Justiça do Distrito Federal e dos Territórios');
  assert.equal(mapa.get('tjpi'), 'Tribunal de Justiça do Estado do Piauí');
  assert.deepEqual(listaPadrao.slice(144, 150).map((e) => [e.de, e.por]),
    [1, 2, 3, 4, 5, 6].map((n) => [`trf${n}`, `Tribunal Regional Federal da ${n}ª Região`]));
  assert.deepEqual(listaPadrao.slice(150).map((e) => [e.de, e.por]),
    Array.from({ length: 24 }, (_, i) => [`trt${i + 1}`, `Tribunal Regional do Trabalho da ${i + 1}ª Região`]));
  assert.ok(regras.abrev.has('exectdo') && regras.abrev.has('p. ex'), 'gatilhos com ponto entram nas abreviações');
});

test('decisão ao digitar: lista, aspas, travessão e regras de palavra', () => {
  const casos = [
    // [texto antes, caractere, resultado, opções]
    ['Veja o art', '.', 'Veja o artigo'],
    ['Veja o Art', '.', 'Veja o Artigo'],
    ['Veja o ART', '.', 'Veja o ART.'],
    ['o stf', ' ', 'o Supremo Tribunal Federal '],
    ['o STF', ' ', 'o STF '],
    ['o stf', ',', 'o Supremo Tribunal Federal,'],
    ['o stf.', ' ', 'o Supremo Tribunal Federal. '],
    ['o stf', '\n', 'o Supremo Tribunal Federal'],
    ['o stf', ' ', 'o stf ', { depois: 'x' }],
    ['o ;cc', ' ', 'o Código Civil '],
    ['o cc', ' ', 'o cc '],
    ['o ;hc', ' ', 'o habeas corpus '],
    ['n.t.p.d', '.', 'Nestes termos, pede deferimento.'],
    ['x p. ex', '.', 'x por exemplo'],
    ['ptp', ' ', 'Pede deferimento. '],
    ['Isto é, smj', ' ', 'Isto é, salvo melhor juízo '],
    ['Fim. smj', ' ', 'Fim. Salvo melhor juízo '],
    ['o tjsp', ' ', 'o Tribunal de Justiça do Estado de São Paulo '],
    ['(stf', ')', '(Supremo Tribunal Federal)'],
    ['o xstf', ' ', 'o xstf '],
    ['o c/c', ' ', 'o combinado com '],
    ['conforme', ' ', 'Conforme '],
    ['Conforme art', '.', 'Conforme artigo'],
    ['Conforme artigo 5o', ' ', 'Conforme artigo 5º '],
    ['a 2a', ',', 'a 2ª,'],
    ['o n°', ' ', 'o nº '],
    ['o CApital', ' ', 'o Capital '],
    ['o ÉTica', ' ', 'o Ética '],
    ['o PJe', ' ', 'o PJe '],
    ['o DJes', ' ', 'o DJes '],
    ['em 10 de Janeiro', ' ', 'em 10 de janeiro '],
    ['em 1º de Março', ',', 'em 1º de março,'],
    ['Janeiro', ' ', 'Janeiro '],
    ['na Segunda-feira', ' ', 'na segunda-feira '],
    ['Segunda-feira', ' ', 'Segunda-feira '],
    ['1/2', ' ', '1/2 '],
    ['1/2', ' ', '½ ', { r: com({ fracoes: true }) }],
    ['x (c', ')', 'x (c)'],
    ['x (c', ')', 'x ©', { r: com({ simbolos: true }) }],
    ['x (TM', ')', 'x ™', { r: com({ simbolos: true }) }],
    ['x-', '-', 'x–'],
    ['', '"', '“'],
    ['a', '"', 'a”'],
    ['(', "'", '(‘'],
    ['d', "'", 'd’'],
    ['“', "'", '“‘'],
    ['veja http://x', '"', 'veja http://x"'],
    ['www.site.com', ' ', 'www.site.com '],
    ['a.b', ' ', 'a.b '],
    ['fls. palavra', ' ', 'fls. palavra '],
    ['Fim. palavra', ' ', 'Fim. Palavra '],
    ['1. palavra', ' ', '1. palavra '],
    ['A. palavra', ' ', 'A. palavra '],
    ['Fim. a', ',', 'Fim. a,'],
    ['Fim. a', ' ', 'Fim. A '],
    ['conforme', ' ', 'conforme ', { r: com({ inicioFrase: false }) }],
    ['o "stf', ' ', 'o "Supremo Tribunal Federal '],
    ['o «stf', ' ', 'o «Supremo Tribunal Federal '],
    ['x', 'a', 'xa'],
  ];
  for (const [ctx, ch, esperado, op] of casos) {
    assert.equal(digitar(ctx, ch, op), esperado, JSON.stringify([ctx, ch]));
  }
  const desligado = compilarRegras({ ...configPadrao(), ativo: false });
  assert.equal(digitar('o stf', ' ', { r: desligado }), 'o stf ', 'lista desligada');
  assert.equal(digitar('o 1o', ' ', { r: desligado }), 'o 1º ', 'regras de palavra continuam');
});

test('início de frase', () => {
  const casos = [
    ['', true], ['  ', true], ['\ufffc', true], ['Fim. ', true], ['Fim! ', true], ['Fim? ', true], ['Fim… ', true],
    ['Fim.” ', true], ['Fim.) ', true], ['Fim.» ', true], ['fls. ', false], ['Fls. ', false], ['art. ', false],
    ['1. ', false], ['A. ', false], ['Fim... ', false], ['a.b. ', false], ['Isto é, ', false], ['Fim.', false],
    ['“Fim. ', true], ['(Dr. ', false], ['exectdo. ', true],
  ];
  for (const [antes, esperado] of casos) assert.equal(inicioDeFrase(antes), esperado, JSON.stringify(antes));
  assert.equal(inicioDeFrase('exectdo. ', regras.abrev), false, 'gatilho com ponto não encerra frase');
});

test('normalizar configurações estranhas', () => {
  assert.deepEqual(normalizarAutoCorrecao(null), configPadrao());
  assert.deepEqual(normalizarAutoCorrecao(42), configPadrao());
  assert.deepEqual(normalizarAutoCorrecao([1, 2]), configPadrao());
  const c = normalizarAutoCorrecao({
    ativo: 'sim', usarPadrao: false,
    geral: { fracoes: true, ordinais: 1, inventado: true, inicioFrase: { a: 1 } },
    desligados: ['STF', ' stf ', 5, {}, 'x'.repeat(61), 'art.'],
    excluidos: 'cpc',
    alterados: { 'Art.': 'Artigo', stf: 'Supremo Tribunal Federal', xyz: 'abc', cpc: 'x'.repeat(3000), clt: '  ', cdc: 7 },
    extras: [
      { de: 'ABC', por: 'primeiro' }, { de: 'abc', por: 'segundo' }, { de: 'y'.repeat(61), por: 'longo' },
      { de: 'vazio', por: '' }, { de: 'num', por: 5 }, { de: 'ok', por: 'sim', off: 'true' }, { de: 'off', por: 'não', off: true },
      null, 'texto', { de: { a: 1 }, por: 'x' },
    ],
  });
  assert.equal(c.ativo, true);
  assert.equal(c.usarPadrao, false);
  assert.deepEqual(c.geral, { ...configPadrao().geral, fracoes: true });
  assert.deepEqual(c.desligados, ['stf', 'art.']);
  assert.deepEqual(c.excluidos, []);
  assert.deepEqual(Object.keys(c.alterados), ['art.', 'cpc']);
  assert.equal(c.alterados['art.'], 'Artigo');
  assert.equal(c.alterados.cpc.length, 2000);
  assert.deepEqual(c.extras, [{ de: 'abc', por: 'primeiro' }, { de: 'ok', por: 'sim' }, { de: 'off', por: 'não', off: true }]);
});

test('edições devolvem objetos novos e não mexem na entrada', () => {
  const base = normalizarAutoCorrecao({ extras: [{ de: 'meu', por: 'Meu texto' }], desligados: ['cpc'] });
  const copia = structuredClone(base);
  const passos = [
    ['gravar art.', gravarEntrada(base, 'Art.', 'Artigo\r\nnovo'), (c) => assert.equal(c.alterados['art.'], 'Artigo\nnovo')],
    ['gravar padrão de volta', gravarEntrada(gravarEntrada(base, 'art.', 'X'), 'art.', 'artigo'), (c) => assert.deepEqual(c.alterados, {})],
    ['gravar novo', gravarEntrada(base, ' ;TJ ', 'Tribunal de Justiça'), (c) => assert.deepEqual(c.extras.at(-1), { de: ';tj', por: 'Tribunal de Justiça' })],
    ['gravar desligado continua desligado', gravarEntrada(base, 'cpc', 'CPC'), (c) => assert.deepEqual(c.desligados, ['cpc'])],
    ['excluir padrão', excluirEntrada(base, 'cpc'), (c) => { assert.deepEqual(c.excluidos, ['cpc']); assert.deepEqual(c.desligados, []); }],
    ['excluir meu', excluirEntrada(base, 'meu'), (c) => assert.deepEqual(c.extras, [])],
    ['desligar meu', ativarEntrada(base, 'meu', false), (c) => assert.equal(c.extras[0].off, true)],
    ['ligar padrão', ativarEntrada(base, 'cpc', true), (c) => assert.deepEqual(c.desligados, [])],
    ['desligar padrão', ativarEntrada(base, 'stf', false), (c) => assert.deepEqual(c.desligados, ['cpc', 'stf'])],
    ['restaurar', restaurarPadrao({ ...base, ativo: false }), (c) => {
      assert.equal(c.ativo, false);
      assert.deepEqual([c.desligados, c.excluidos, c.alterados, c.extras], [[], [], {}, []]);
    }],
  ];
  for (const [nome, resultado, verificar] of passos) {
    assert.notEqual(resultado, base, nome);
    verificar(resultado);
    assert.deepEqual(base, copia, `${nome}: entrada intacta`);
  }
  // Nothing stored for an empty or too long trigger or a blank replacement.
  for (const [de, por] of [['', 'x'], ['  ', 'x'], ['z'.repeat(61), 'x'], ['abc', '  \n ']]) {
    assert.equal(gravarEntrada(base, de, por), base, JSON.stringify(de));
  }
  assert.equal(gravarEntrada(base, 'a', 'x'.repeat(3000)).extras.at(-1).por.length, 2000);
});

test('lista efetiva: entrada do usuário no lugar de um gatilho padrão', () => {
  const c = normalizarAutoCorrecao({
    extras: [{ de: 'stf', por: 'Excelso Pretório' }, { de: 'meu', por: 'Meu', off: true }],
    desligados: ['stj'], excluidos: ['tst'], alterados: { cpc: 'CPC/2015' },
  });
  const lista = listaEfetiva(c);
  assert.equal(lista.length, 174 - 2 + 2);
  assert.equal(lista.filter((e) => e.de === 'stf').length, 1);
  assert.deepEqual(lista.find((e) => e.de === 'stf'), { de: 'stf', por: 'Excelso Pretório', padrao: false, ativo: true, alterado: false });
  assert.deepEqual(lista.find((e) => e.de === 'cpc'), { de: 'cpc', por: 'CPC/2015', padrao: true, ativo: true, alterado: true });
  assert.equal(lista.find((e) => e.de === 'stj').ativo, false);
  assert.equal(lista.find((e) => e.de === 'tst'), undefined);
  const r = compilarRegras(c);
  assert.equal(r.mapa.get('stf'), 'Excelso Pretório');
  assert.equal(r.mapa.has('stj'), false);
  assert.equal(r.mapa.has('meu'), false);
  assert.deepEqual(listaEfetiva({ ...c, usarPadrao: false }).map((e) => e.de), ['stf', 'meu']);
});
