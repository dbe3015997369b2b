import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { abrirPaginaTeste } from '../../../tests/apoio/paginaTeste.js';

const ENTRADA = `
import './estilo.css';
import './recuperacao/recuperacao.css';
import { montarDemo } from '../../tests/apoio/recuperacao/demo.js';
import { ArmazemNavegador, PECA_NAVEGADOR } from './recuperacao/armazens.js';
import { novoIdRecuperacao } from './recuperacao/motor.js';
import { ganchoRecuperacao } from './recuperacao/interface.js';
window.rec = { ArmazemNavegador, PECA_NAVEGADOR, novoIdRecuperacao, ganchoRecuperacao };
window.demo = montarDemo();
window.pronto = true;
`;

const DIA = 86400000;
let ctx, p;

before(async () => {
  ctx = await abrirPaginaTeste(ENTRADA);
  p = ctx.pagina;
});
after(async () => { await ctx?.fechar(); });

/** Replaces every copy in the browser store by `copias` [{nome, idade (ms), produto, texto}]. */
function semear(copias) {
  return p.evaluate(async (copias) => {
    // The page being left would copy its own document on the way out.
    demo.estado.alterado = false;
    const zevud = new rec.ArmazemNavegador('zevud');
    const req = indexedDB.open('corvalindo-recuperacao', 1);
    await new Promise((ok) => { req.onsuccess = ok; req.onupgradeneeded = () => { req.result.createObjectStore('meta', { keyPath: 'id' }); req.result.createObjectStore('dados'); }; });
    const db = req.result;
    const tx = db.transaction(['meta', 'dados'], 'readwrite');
    tx.objectStore('meta').clear();
    tx.objectStore('dados').clear();
    await new Promise((ok) => { tx.oncomplete = ok; });
    db.close();
    const ids = [];
    for (const c of copias) {
      const agora = Date.now();
      const id = rec.novoIdRecuperacao(agora - c.idade);
      ids.push(id);
      await new rec.ArmazemNavegador(c.produto ?? 'zevud').gravar({
        v: 1, id, produto: c.produto ?? 'zevud', nome: c.nome, criadoEm: agora - c.idade, gravadoEm: agora - c.idade,
        tamanho: c.tamanho ?? 20, versao: '',
      }, c.texto ?? JSON.stringify({ texto: c.nome }));
    }
    localStorage.removeItem('recuperacao.vivos.zevud');
    return { ids, listados: (await zevud.listar()).metas.length };
  }, copias);
}

async function recarregar() {
  await p.reload();
  await p.waitForFunction(() => window.pronto === true);
}

test('loja do navegador: grava, lista só o produto, conta registros ruins, lê e remove', async () => {
  const r = await p.evaluate(async () => {
    const a = new rec.ArmazemNavegador('vadevira');
    const id = rec.novoIdRecuperacao(Date.now());
    await a.gravar({ v: 1, id, produto: 'vadevira', nome: 'Planilha de custas', gravadoEm: 5 }, '{"celulas":[]}');
    await new rec.ArmazemNavegador('slide').gravar({ v: 1, id: rec.novoIdRecuperacao(1), produto: 'slide', gravadoEm: 5 }, '{}');
    const req = indexedDB.open('corvalindo-recuperacao', 1);
    await new Promise((ok) => { req.onsuccess = ok; });
    const tx = req.result.transaction('meta', 'readwrite');
    tx.objectStore('meta').put({ id: 'quebrado', v: 7 });
    await new Promise((ok) => { tx.oncomplete = ok; });
    req.result.close();
    const lista = await a.listar();
    const lido = await a.ler(id);
    await a.remover(id);
    return { lista, lido, depois: await a.ler(id), vazio: (await a.listar()).metas.length, desc: a.descricao() };
  });
  assert.deepEqual(r.lista.metas.map((m) => [m.nome, m.criadoEm, m.tamanho]), [['Planilha de custas', 5, 0]]);
  assert.equal(r.lista.invalidos, 1);
  assert.equal(r.lido, '{"celulas":[]}');
  assert.equal(r.depois, null);
  assert.equal(r.vazio, 0);
  assert.equal(r.desc, 'Armazenamento do navegador (IndexedDB)');
});

test('loja do navegador: um texto longo, ou uma lista de textos, vai em pedaços e volta inteiro; regravado mais curto ou removido, nenhum pedaço fica', async () => {
  const r = await p.evaluate(async () => {
    const a = new rec.ArmazemNavegador('zevud');
    const outra = rec.novoIdRecuperacao(Date.now() - 1000);
    const id = rec.novoIdRecuperacao(Date.now());
    const meta = (i) => ({ v: 1, id: i, produto: 'zevud', nome: 'Tabela longa', gravadoEm: 5 });
    // A pair of surrogates across the first cut, accents throughout.
    const longo = `${'a'.repeat(rec.PECA_NAVEGADOR - 1)}😀${'ação '.repeat(rec.PECA_NAVEGADOR / 2)}fim`;
    const chaves = async () => {
      const req = indexedDB.open('corvalindo-recuperacao', 1);
      await new Promise((ok) => { req.onsuccess = ok; });
      const leitura = req.result.transaction('dados').objectStore('dados').getAllKeys();
      await new Promise((ok) => { leitura.onsuccess = ok; });
      req.result.close();
      return leitura.result.filter((k) => k.startsWith(id) || k.startsWith(outra)).map((k) => k.replace(id, 'id').replace(outra, 'outra'));
    };
    await a.gravar(meta(outra), '{"outra":true}');
    await a.gravar(meta(id), longo);
    const r = { longo: (await a.ler(id)) === longo, chavesLongo: await chaves() };
    await a.gravar(meta(id), '{"curto":true}');
    Object.assign(r, { curto: await a.ler(id), chavesCurto: await chaves() });
    // A list of texts, one after another the copy's text.
    await a.gravar(meta(id), [longo.slice(0, 1000), longo.slice(1000, rec.PECA_NAVEGADOR * 2), longo.slice(rec.PECA_NAVEGADOR * 2)]);
    Object.assign(r, { lista: (await a.ler(id)) === longo, chavesLista: (await chaves()).length });
    await a.remover(id);
    Object.assign(r, { removido: await a.ler(id), chavesRemovido: await chaves(), outra: await a.ler(outra) });
    await a.remover(outra);
    return r;
  });
  assert.equal(r.longo, true);
  assert.deepEqual(r.chavesLongo.sort(), ['id', 'id:000001', 'id:000002', 'id:000003', 'outra']);
  assert.equal(r.curto, '{"curto":true}');
  assert.deepEqual(r.chavesCurto.sort(), ['id', 'outra']);
  assert.deepEqual([r.lista, r.chavesLista], [true, 6]);
  assert.equal(r.removido, null);
  assert.deepEqual(r.chavesRemovido, ['outra']);
  assert.equal(r.outra, '{"outra":true}');
});

test('a digitação vira cópia ao perder o foco; salvar apaga a cópia', async () => {
  await semear([]);
  await recarregar();
  await p.fill('#doc', 'Excelentíssimo Senhor Doutor Juiz');
  await p.evaluate(() => window.dispatchEvent(new Event('blur')));
  const copia = async () => p.evaluate(async () => {
    await demo.servico.contexto.controlador.ocioso();
    const a = new rec.ArmazemNavegador('zevud');
    const { metas } = await a.listar();
    return Promise.all(metas.map(async (m) => ({ id: m.id, nome: m.nome, texto: await a.ler(m.id) })));
  });
  const antes = await copia();
  assert.equal(antes.length, 1);
  assert.equal(antes[0].id, await p.evaluate(() => rec.ganchoRecuperacao.idSessao()));
  assert.deepEqual(JSON.parse(antes[0].texto), { texto: 'Excelentíssimo Senhor Doutor Juiz' });
  await p.evaluate(() => { demo.estado.alterado = false; rec.ganchoRecuperacao.salvou(); });
  assert.deepEqual(await copia(), []);
});

test('barra de partida: três nomes e "e mais 2", escapados; ids vivos ficam de fora', async () => {
  const { ids } = await semear([
    { nome: 'Contestação <img src=x onerror="window.invadido=1">', idade: 60000 },
    { nome: 'Recurso', idade: 2 * 60000 },
    { nome: 'Procuração', idade: 3 * 60000 },
    { nome: 'Agravo', idade: 4 * 60000 },
    { nome: 'Embargos', idade: 5 * 60000 },
    { nome: 'Aberto em outra janela', idade: 30000 },
    { nome: 'Planilha', idade: 1000, produto: 'vadevira' },
  ]);
  await p.evaluate((vivo) => localStorage.setItem('recuperacao.vivos.zevud', JSON.stringify({ [vivo]: Date.now() })), ids[5]);
  await p.reload();
  const barra = await p.waitForSelector('#recBar', { timeout: 8000 });
  const r = await p.evaluate(() => {
    const b = document.getElementById('recBar');
    return {
      texto: b.querySelector('.mt').textContent,
      depoisDe: b.previousElementSibling.id,
      classes: b.className,
      invadido: window.invadido ?? null,
      dica: b.querySelector('.mx').title,
    };
  });
  assert.equal(r.texto, 'Foram encontrados documentos não salvos de uma sessão anterior: “Contestação <img src=x onerror="window.invadido=1">”, “Recurso”, “Procuração” e mais 2.');
  assert.equal(r.depoisDe, 'updBar');
  assert.equal(r.classes, 'msgbar warn');
  assert.equal(r.invadido, null);
  assert.equal(r.dica, 'Dispensar (os documentos continuam em Arquivo → Recuperar documentos não salvos)');
  await barra.$eval('.mx', (b) => b.click());
  assert.equal(await p.$('#recBar'), null);
});

test('janela de recuperação: linhas com data, idade, tamanho, origem e prazo; abrir restaura e fecha', async () => {
  await semear([
    { nome: 'Petição inicial', idade: 80 * DIA, tamanho: 5000 },
    { nome: 'Réplica', idade: 89 * DIA + 3600000, tamanho: 600 },
    { nome: 'Memorial', idade: 60 * DIA, tamanho: 20000000 },
    { nome: 'Quebrado', idade: 1000, texto: '{quebrado' },
  ]);
  await recarregar();
  await p.waitForSelector('#recBar');
  await p.click('#recBar [data-recbar=recuperar]');
  await p.waitForSelector('.rec-janela .rec-item');
  const linhas = await p.$$eval('.rec-janela .rec-item', (els) => els.map((e) => ({
    nome: e.querySelector('.rec-nome').textContent,
    info: e.querySelector('.rec-info').textContent,
    prazo: e.querySelector('.rec-prazo')?.textContent ?? '',
    cor: e.querySelector('.rec-prazo') ? getComputedStyle(e.querySelector('.rec-prazo')).color : '',
  })));
  assert.deepEqual(linhas.map((l) => l.nome), ['Quebrado', 'Memorial', 'Petição inicial', 'Réplica']);
  assert.match(linhas[1].info, /^\d\d\/\d\d\/\d{4},? \d\d:\d\d · há 60 dias · 19 MB · Este computador$/);
  assert.match(linhas[2].info, / · há 80 dias · 4,9 KB · Este computador · será apagado em 10 dias$/);
  assert.equal(linhas[3].prazo, ' · será apagado em 1 dia');
  assert.equal(linhas[3].cor, 'rgb(164, 38, 44)');
  assert.equal(await p.$$eval('.rec-janela [data-rec=pasta]', (e) => e.length), 0, 'sem botão de pasta no navegador');

  // A damaged copy is offered for deletion and not opened.
  await p.click('.rec-janela .rec-item:nth-child(1) [data-rec=abrir]');
  const aviso = await p.waitForSelector('.msgbox');
  assert.equal(await aviso.$eval('.db', (e) => e.textContent),
    'A cópia de “Quebrado” está danificada (arquivo corrompido) e foi ignorada.Deseja excluí-la da lista?');
  await aviso.$eval('[data-escolha=excluir]', (b) => b.click());
  await p.waitForFunction(() => document.querySelectorAll('.rec-janela .rec-item').length === 3);

  await p.click('.rec-janela .rec-item:nth-child(3) [data-rec=abrir]');
  await p.waitForFunction(() => !document.querySelector('.rec-janela'));
  const r = await p.evaluate(async () => {
    await demo.servico.contexto.controlador.ocioso();
    return { texto: document.getElementById('doc').value, toast: demo.toasts.at(-1), id: rec.ganchoRecuperacao.idSessao() };
  });
  assert.equal(r.texto, 'Réplica');
  assert.equal(r.toast, 'Documento recuperado: Réplica. Use Salvar como para gravar em arquivo.');
  const meta = await p.evaluate(async () => (await new rec.ArmazemNavegador('zevud').listar()).metas.find((m) => m.nome === 'Réplica'));
  assert.equal(r.id, meta.id, 'a cópia restaurada continua sob o seu id');
});

test('abrir com alterações não salvas pergunta antes e guarda o documento atual', async () => {
  await semear([{ nome: 'Apelação', idade: 3 * DIA }]);
  await recarregar();
  await p.fill('#doc', 'rascunho atual');
  await p.evaluate(() => demo.servico.abrirJanela());
  await p.waitForSelector('.rec-janela .rec-item');
  await p.click('.rec-janela [data-rec=abrir]');
  const caixa = await p.waitForSelector('.msgbox');
  assert.match(await caixa.$eval('.db', (e) => e.textContent), /Ao abrir “Apelação”, as alterações atuais continuam guardadas/);
  await caixa.$eval('[data-escolha=cancelar]', (b) => b.click());
  assert.equal(await p.$eval('#doc', (e) => e.value), 'rascunho atual');
  await p.click('.rec-janela [data-rec=abrir]');
  await (await p.waitForSelector('.msgbox')).$eval('[data-escolha=abrir]', (b) => b.click());
  await p.waitForFunction(() => document.getElementById('doc').value === 'Apelação');
  const nomes = await p.evaluate(async () => {
    await demo.servico.contexto.controlador.ocioso();
    const a = new rec.ArmazemNavegador('zevud');
    return Promise.all((await a.listar()).metas.map(async (m) => JSON.parse(await a.ler(m.id)).texto)).then((t) => t.sort());
  });
  assert.deepEqual(nomes, ['Apelação', 'rascunho atual']);
});

test('excluir uma, excluir todas e descartar pela barra pedem confirmação', async () => {
  await semear([{ nome: 'A', idade: 1000 }, { nome: 'B', idade: 2000 }, { nome: 'C', idade: 3000 }]);
  await recarregar();
  await p.waitForSelector('#recBar');
  await p.evaluate(() => { document.getElementById('backstage').classList.add('open'); demo.servico.preencherMenu('recover'); });
  await p.waitForSelector('#backstage .rec-item');
  assert.equal(await p.$eval('#backstage .bs-main h1', (e) => e.textContent), 'Recuperar documentos não salvos');
  await p.click('#backstage .rec-item:nth-child(1) [data-rec=excluir]');
  let caixa = await p.waitForSelector('.msgbox');
  assert.equal(await caixa.$eval('.db', (e) => e.textContent), 'Excluir a cópia de recuperação de “A”? Isso não afeta nenhum arquivo salvo.');
  await caixa.$eval('[data-escolha=excluir]', (b) => b.click());
  await p.waitForFunction(() => document.querySelectorAll('#backstage .rec-item').length === 2);
  await p.click('#backstage [data-rec=excluir-todos]');
  caixa = await p.waitForSelector('.msgbox');
  assert.match(await caixa.$eval('.db', (e) => e.textContent), /^Excluir 2 cópias de recuperação\?/);
  await caixa.$eval('[data-escolha=cancelar]', (b) => b.click());
  assert.equal(await p.$$eval('#backstage .rec-item', (e) => e.length), 2);

  await p.click('#recBar [data-recbar=descartar]');
  caixa = await p.waitForSelector('.msgbox');
  assert.equal(await caixa.$eval('.db', (e) => e.textContent), 'Descartar 3 documentos não salvos? Eles não poderão mais ser recuperados.');
  await caixa.$eval('[data-escolha=descartar]', (b) => b.click());
  await p.waitForFunction(() => !document.getElementById('recBar'));
  assert.equal(await p.evaluate(async () => (await new rec.ArmazemNavegador('zevud').listar()).metas.length), 0);
  await p.evaluate(() => demo.servico.preencherMenu('recover'));
  await p.waitForSelector('#backstage .rec-vazio');
  assert.equal(await p.$eval('#backstage .rec-vazio', (e) => e.textContent), 'Nenhum documento não salvo para recuperar.');
  assert.equal(await p.$$eval('#backstage [data-rec=excluir-todos]', (e) => e.length), 0);
  await p.evaluate(() => document.getElementById('backstage').classList.remove('open'));
});

test('bloco de configurações no navegador: intervalo fora da lista, sem nuvem, grava a escolha', async () => {
  await semear([]);
  await p.evaluate(() => localStorage.setItem('recuperacao.config.v1', JSON.stringify({ local: { segundos: 45 } })));
  await recarregar();
  await p.evaluate(async () => {
    await demo.servico.iniciado;
    document.querySelector('#backstage .bs-main').replaceChildren();
    demo.servico.preencherMenu('options');
  });
  const r = await p.evaluate(() => {
    const b = document.querySelector('.rec-config');
    return {
      titulo: b.querySelector('h2').textContent,
      opcoes: [...b.querySelectorAll('select option')].map((o) => `${o.textContent}${o.selected ? '*' : ''}`),
      onde: b.querySelectorAll('.rec-linha')[1].textContent,
      nuvem: b.querySelectorAll('[data-cfg=nuvem]').length,
    };
  });
  assert.equal(r.titulo, 'Salvamento automático e recuperação');
  assert.deepEqual(r.opcoes, ['10 segundos', '20 segundos', '30 segundos', '45 segundos*', '1 minuto', '2 minutos', '5 minutos']);
  assert.equal(r.onde, 'Onde ficam: no armazenamento do navegador (modo de desenvolvimento)');
  assert.equal(r.nuvem, 0);
  await p.selectOption('.rec-config select', '120');
  await p.click('.rec-config [data-cfg=local]');
  await p.waitForFunction(() => JSON.parse(localStorage.getItem('recuperacao.config.v1')).local.ativo === false);
  assert.deepEqual(JSON.parse(await p.evaluate(() => localStorage.getItem('recuperacao.config.v1'))).local, { ativo: false, segundos: 120 });
  await p.evaluate(() => localStorage.removeItem('recuperacao.config.v1'));
});
