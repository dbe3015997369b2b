// The recovery pages as the desktop host shows them, over a scripted host
// whose file system lives in the page's memory.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { abrirPaginaTeste } from '../../../tests/apoio/paginaTeste.js';

const ENTRADA = `
import './estilo.css';
import './recuperacao/recuperacao.css';
import { montarDemo } from '../../tests/apoio/recuperacao/demo.js';

const HOME = '/home/ana';
const pai = (c) => c.slice(0, c.lastIndexOf('/')) || '/';
const arquivos = new Map();
const pastas = new Set();
const compartilhados = new Map();
const pedidos = [];
const host = {
  fs: {
    exists: async (c) => pastas.has(c) || arquivos.has(c),
    async mkdir(c) { for (let x = c; x !== '/'; x = pai(x)) pastas.add(x); },
    async readDir(c) {
      if (!pastas.has(c)) throw new Error('pasta inexistente: ' + c);
      const r = [];
      for (const p of pastas) if (p !== c && pai(p) === c) r.push({ name: p.slice(c.length + 1), isDirectory: true, isFile: false });
      for (const p of arquivos.keys()) if (pai(p) === c) r.push({ name: p.slice(c.length + 1), isDirectory: false, isFile: true });
      return r;
    },
    async readTextFile(c) {
      if (!arquivos.has(c)) throw new Error('arquivo inexistente: ' + c);
      return arquivos.get(c).texto;
    },
    async writeTextFile(c, t, { append = false } = {}) {
      if (!pastas.has(pai(c))) throw new Error('pasta inexistente: ' + pai(c));
      arquivos.set(c, { texto: (append ? arquivos.get(c)?.texto ?? '' : '') + t, mtime: Date.now() });
    },
    async rename(a, b) {
      if (!arquivos.has(a)) throw new Error('arquivo inexistente: ' + a);
      arquivos.set(b, arquivos.get(a));
      arquivos.delete(a);
    },
    async remove(c) { if (!arquivos.delete(c)) pastas.delete(c); },
    stat: async (c) => ({ mtime: arquivos.get(c)?.mtime ?? null }),
  },
  caminho: { pastaPessoal: async () => HOME },
  dialogo: { async pasta(o) { pedidos.push(['pasta', o.titulo]); return window.proximaPasta ?? null; } },
  opener: { async abrirCaminho(c) { pedidos.push(['abrir', c]); if (window.falharAbrir) throw new Error('sem gerenciador'); } },
};

/** Fills the scripted host and starts the demo editor in desktop mode. */
window.iniciar = ({ pastasIniciais = [], arquivosIniciais = {}, config = null } = {}) => {
  for (const p of [HOME, ...pastasIniciais]) host.fs.mkdir(p);
  for (const [c, t] of Object.entries(arquivosIniciais)) {
    host.fs.mkdir(pai(c));
    arquivos.set(c, { texto: typeof t === 'string' ? t : t.texto, mtime: Date.now() });
  }
  if (config) compartilhados.set('recuperacao.json', JSON.stringify(config));
  localStorage.clear();
  window.demo = montarDemo({ ambiente: {
    desktop: true,
    carregarHost: async () => host,
    lerCompartilhado: async (n) => compartilhados.get(n)?.trim() ?? null,
    gravarCompartilhado: async (n, t) => { compartilhados.set(n, t + '\\n'); return true; },
  } });
};
Object.assign(window, { arquivos, pastas, pedidos, compartilhados });
window.pronto = true;
`;

const LOCAL = '/home/ana/.corvalindo/recuperacao/zevud';
const NUVEM = '/home/ana/Dropbox/Corvalindo/Recuperacao/zevud';
let ctx, p;

before(async () => {
  ctx = await abrirPaginaTeste(ENTRADA);
  p = ctx.pagina;
});
after(async () => { await ctx?.fechar(); });

async function iniciar(opcoes) {
  await p.reload();
  await p.waitForFunction(() => window.pronto === true);
  await p.evaluate(async (o) => { iniciar(o); await demo.servico.contexto.localPronto(); }, opcoes);
}

const copia = (pasta, id, nome, gravadoEm, extra = {}) => ({
  [`${pasta}/${id}.json`]: JSON.stringify({ texto: nome }),
  [`${pasta}/${id}.meta.json`]: JSON.stringify({ v: 1, id, produto: 'zevud', nome, criadoEm: gravadoEm, gravadoEm, tamanho: 10, versao: '', ...extra }),
});

async function abrirOpcoes() {
  await p.evaluate(() => {
    document.getElementById('backstage').classList.add('open');
    document.querySelector('#backstage .bs-main').replaceChildren();
    demo.servico.preencherMenu('options');
  });
  await p.waitForFunction(() => document.querySelector('.rec-config .rec-caminho')?.textContent);
}

async function responder(escolha) {
  const caixa = await p.waitForSelector('.msgbox');
  const corpo = await caixa.$eval('.db', (e) => e.textContent);
  await caixa.$eval(`[data-escolha=${escolha}]`, (b) => b.click());
  await p.waitForFunction(() => !document.querySelector('.msgbox'));
  return corpo;
}

test('cópia local em arquivos: dados, registro e batida na pasta do produto, sem temporários', async () => {
  await iniciar();
  await p.fill('#doc', 'Contrato de honorários');
  const nomes = await p.evaluate(async (pasta) => {
    await demo.servico.guardarAgora();
    await demo.servico.contexto.controlador.batidaAgora();
    return [...arquivos.keys()].filter((c) => c.startsWith(pasta)).map((c) => c.slice(pasta.length + 1)
      .replace(demo.servico.contexto.controlador.id, 'ID')).sort();
  }, LOCAL);
  assert.deepEqual(nomes, ['ID.json', 'ID.meta.json', 'vivos/ID.txt']);
});

test('partida: cópia só na nuvem e recente, ou de um arquivo salvo depois dela, fica fora da barra mas aparece na lista', async () => {
  const agora = Date.now();
  await iniciar({
    pastasIniciais: ['/home/ana/Dropbox'],
    config: { nuvem: { ativo: true, pasta: '/home/ana/Dropbox', servico: 'Dropbox' } },
    arquivosIniciais: {
      ...copia(LOCAL, 'aaaaaaaa-00000001', 'Local antiga', agora - 3600000),
      ...copia(NUVEM, 'aaaaaaaa-00000002', 'Nuvem recente', agora - 5 * 60000),
      ...copia(NUVEM, 'aaaaaaaa-00000003', 'Nuvem antiga', agora - 2 * 3600000),
      // Its file was written (now) after the copy; the other's file is gone.
      ...copia(LOCAL, 'aaaaaaaa-00000004', 'Contrato salvo depois', agora - 4 * 3600000, { caminho: '/home/ana/Contrato.docx' }),
      '/home/ana/Contrato.docx': 'PK',
      ...copia(LOCAL, 'aaaaaaaa-00000005', 'Parecer sem arquivo', agora - 5 * 3600000, { caminho: '/home/ana/Parecer.docx' }),
    },
  });
  await p.waitForSelector('#recBar', { timeout: 8000 });
  assert.match(await p.$eval('#recBar .mt', (e) => e.textContent), /anterior: “Local antiga”, “Nuvem antiga”, “Parecer sem arquivo”\.$/);
  await p.click('#recBar [data-recbar=recuperar]');
  await p.waitForSelector('.rec-janela .rec-item');
  const linhas = await p.$$eval('.rec-janela .rec-item', (els) => els.map((e) =>
    `${e.querySelector('.rec-nome').textContent} | ${e.querySelector('.rec-info').textContent.split(' · ').at(-1)}`));
  assert.deepEqual(linhas, ['Nuvem recente | Pasta de nuvem', 'Local antiga | Este computador', 'Nuvem antiga | Pasta de nuvem',
    'Contrato salvo depois | Este computador', 'Parecer sem arquivo | Este computador']);
  assert.deepEqual(await p.$$eval('.rec-janela .rec-acoes button', (b) => b.map((x) => x.textContent)),
    ['Excluir todos', 'Abrir pasta', 'Abrir pasta da nuvem']);
  await p.click('.rec-janela [data-rec=pasta-nuvem]');
  await p.evaluate(() => { window.falharAbrir = true; });
  await p.click('.rec-janela [data-rec=pasta]');
  await p.waitForFunction(() => demo.toasts.length > 0);
  assert.deepEqual(await p.evaluate(() => [pedidos.filter((x) => x[0] === 'abrir'), demo.toasts]), [
    [['abrir', NUVEM], ['abrir', LOCAL]], ['Não foi possível abrir a pasta.'],
  ]);
  await p.evaluate(() => { window.falharAbrir = false; });

  // Deleting a copy that is also in the cloud says so, and removes both files.
  await p.click('.rec-janela .rec-item:nth-child(1) [data-rec=excluir]');
  assert.match(await responder('excluir'), /nenhum arquivo salvo\. A cópia na pasta de nuvem também será apagada\.$/);
  await p.waitForFunction(() => document.querySelectorAll('.rec-janela .rec-item').length === 4);
  assert.equal(await p.evaluate((c) => arquivos.has(c), `${NUVEM}/aaaaaaaa-00000002.json`), false);
  await p.keyboard.press('Escape');
  await p.waitForFunction(() => !document.querySelector('.rec-janela'));
});

test('descrição danificada: a cópia aparece como "Documento recuperado" e abre; cópia grande demais é recusada', async () => {
  const agora = Date.now();
  await iniciar({
    arquivosIniciais: {
      [`${LOCAL}/aaaaaaaa-00000007.json`]: JSON.stringify({ texto: 'Petição salva pela metade' }),
      [`${LOCAL}/aaaaaaaa-00000007.meta.json`]: '{"v":1,"id":"aaaa',
      ...copia(LOCAL, 'aaaaaaaa-00000008', 'Enorme', agora - 60000),
    },
  });
  // The big one is written in the page: the text only has to pass the limit.
  await p.evaluate((c) => { arquivos.get(c).texto = `{"texto":"${'x'.repeat(80 * 1048576)}"}`; }, `${LOCAL}/aaaaaaaa-00000008.json`);
  await p.evaluate(() => demo.servico.abrirJanela());
  await p.waitForSelector('.rec-janela .rec-item');
  const lista = await p.evaluate(() => ({
    nomes: [...document.querySelectorAll('.rec-janela .rec-nome')].map((e) => e.textContent),
    nota: document.querySelector('.rec-janela .rec-nota')?.textContent,
  }));
  assert.deepEqual(lista.nomes.sort(), ['Documento recuperado', 'Enorme']);
  assert.equal(lista.nota, '1 arquivo de recuperação danificado foi ignorado.');

  await p.click('.rec-janela .rec-item:has-text("Enorme") [data-rec=abrir]');
  assert.equal(await responder('ok'), 'A cópia de recuperação é grande demais para ser aberta.');
  assert.equal(await p.inputValue('#doc'), '', 'nada foi carregado');

  await p.click('.rec-janela .rec-item:has-text("Documento recuperado") [data-rec=abrir]');
  await p.waitForFunction(() => document.getElementById('doc').value !== '');
  assert.equal(await p.inputValue('#doc'), 'Petição salva pela metade');
});

test('nuvem nas configurações: confirmação, detecção, pasta escolhida e pasta lembrada sem nova detecção', async () => {
  await iniciar({ pastasIniciais: ['/home/ana/Dropbox', '/home/ana/OneDrive - Silva Advogados', '/home/ana/Downloads'] });
  await abrirOpcoes();
  assert.equal(await p.$eval('.rec-config .rec-caminho', (e) => e.textContent), LOCAL);

  await p.click('.rec-config [data-cfg=nuvem]');
  assert.match(await responder('cancelar'), /^Os documentos não salvos serão copiados/);
  assert.equal(await p.$eval('.rec-config [data-cfg=nuvem]', (e) => e.checked), false);
  assert.equal(await p.$$eval('.rec-config [data-cfg=detectar]', (e) => e.length), 0);

  await p.click('.rec-config [data-cfg=nuvem]');
  await responder('continuar');
  await p.waitForSelector('.rec-config .rec-achado');
  const achados = await p.$$eval('.rec-config .rec-achado', (els) => els.map((e) => e.querySelector('.rec-rotulo').textContent));
  assert.deepEqual(achados.sort(), ['Dropbox', 'OneDrive (OneDrive - Silva Advogados)']);
  await p.click('.rec-config .rec-achado:has-text("Dropbox") [data-cfg=usar]');
  await p.waitForSelector('.rec-config .rec-status');
  const r = await p.evaluate(() => ({
    status: document.querySelector('.rec-config .rec-status').textContent,
    caixa: document.querySelector('.rec-config .rec-caixa').innerText.replace(/\s+/g, ' ').trim(),
    arquivo: JSON.parse(compartilhados.get('recuperacao.json')).nuvem,
  }));
  assert.equal(r.status, 'Pasta de nuvem configurada. As cópias começam na próxima gravação.');
  assert.equal(r.caixa, `Dropbox /home/ana/Dropbox As cópias vão para: ${NUVEM}`);
  assert.deepEqual(r.arquivo, { ativo: true, pasta: '/home/ana/Dropbox', servico: 'Dropbox' });

  // A copy now goes to both folders.
  await p.fill('#doc', 'Notificação extrajudicial');
  const destinos = await p.evaluate(async () => {
    await demo.servico.guardarAgora();
    const id = demo.servico.contexto.controlador.id;
    return [...arquivos.keys()].filter((c) => c.endsWith(`${id}.json`)).sort();
  });
  assert.equal(destinos.length, 2);
  assert.ok(destinos.some((c) => c.startsWith(NUVEM)));

  // Off keeps the folder; on again asks and uses it without detecting
  // (drawn afresh, so no rows of the first detection are left).
  await abrirOpcoes();
  await p.click('.rec-config [data-cfg=nuvem]');
  await p.waitForFunction(() => JSON.parse(compartilhados.get('recuperacao.json')).nuvem.ativo === false);
  assert.equal(await p.evaluate(() => JSON.parse(compartilhados.get('recuperacao.json')).nuvem.pasta), '/home/ana/Dropbox');
  await p.click('.rec-config [data-cfg=nuvem]');
  await responder('continuar');
  await p.waitForFunction(() => JSON.parse(compartilhados.get('recuperacao.json')).nuvem.ativo === true);
  assert.equal(await p.$$eval('.rec-config .rec-achado', (e) => e.length), 0, 'sem nova detecção');

  // A folder picked by hand that is not there now.
  await p.evaluate(() => { window.proximaPasta = '/mnt/pendrive'; });
  await p.click('.rec-config [data-cfg=escolher]');
  await p.waitForFunction(() => /não está disponível/.test(document.querySelector('.rec-config .rec-status')?.textContent ?? ''));
  assert.deepEqual(await p.evaluate(() => [pedidos.at(-1), JSON.parse(compartilhados.get('recuperacao.json')).nuvem.servico]),
    [['pasta', 'Escolha a pasta sincronizada com a nuvem'], 'Pasta escolhida']);
  assert.equal(await p.$eval('.rec-config .rec-status', (e) => e.textContent), 'A pasta escolhida não está disponível agora.');
});

test('partida logo depois de uma queda: a cópia da janela morta é oferecida quando a batida dela vence; a da janela viva não', async () => {
  const agora = Date.now();
  await iniciar({
    arquivosIniciais: {
      ...copia(LOCAL, 'bbbbbbbb-00000001', 'Da janela que caiu', agora - 30000),
      [`${LOCAL}/vivos/bbbbbbbb-00000001.txt`]: String(agora - 20000),
      ...copia(LOCAL, 'bbbbbbbb-00000002', 'Em outra janela aberta', agora - 30000),
      [`${LOCAL}/vivos/bbbbbbbb-00000002.txt`]: String(agora - 20000),
    },
  });
  // The other window keeps beating.
  await p.evaluate((c) => setInterval(() => arquivos.set(c, { texto: String(Date.now()), mtime: Date.now() }), 1000),
    `${LOCAL}/vivos/bbbbbbbb-00000002.txt`);
  await p.waitForTimeout(3000);
  assert.equal(await p.$('#recBar'), null, 'ainda não: a batida da janela que caiu tem menos de 30 s');
  await p.waitForSelector('#recBar', { timeout: 20000 });
  assert.match(await p.$eval('#recBar .mt', (e) => e.textContent), /anterior: “Da janela que caiu”\.$/);
  await p.evaluate(() => demo.servico.abrirJanela());
  await p.waitForSelector('.rec-janela .rec-item');
  assert.deepEqual(await p.$$eval('.rec-janela .rec-nome', (e) => e.map((x) => x.textContent)), ['Da janela que caiu']);
  await p.click('.rec-janela [data-rec-fechar]');
});

test('partida logo depois de uma queda, com o rascunho da janela que caiu: o id dele é tomado quando a batida vence, uma cópia e nenhuma oferta', async () => {
  const agora = Date.now();
  const morto = 'bbbbbbbb-00000004';
  await iniciar({
    config: { local: { segundos: 5 } },
    arquivosIniciais: {
      ...copia(LOCAL, morto, 'Documento1', agora - 25000),
      [`${LOCAL}/vivos/${morto}.txt`]: String(agora - 20000),
    },
  });
  await p.waitForFunction(() => demo.servico.contexto.cfg.local.segundos === 5);
  // The editor restores its draft and asks for the draft's id, then goes on typing.
  const proprio = await p.evaluate((id) => {
    const ctl = demo.servico.contexto.controlador;
    window.tomou = ctl.usarSessao(id);
    return ctl.id;
  }, morto);
  await p.fill('#doc', 'Texto do rascunho, revisto');
  // While the dead window's heartbeat is live this window's heartbeat names
  // the id it waits for, and nothing is copied under another id.
  await p.waitForFunction(([c, id]) => arquivos.get(c)?.texto.endsWith(` ${id}`), [`${LOCAL}/vivos/${proprio}.txt`, morto], { timeout: 15000 });
  assert.equal(await p.evaluate(() => demo.servico.contexto.controlador.idSessao()), morto);
  await p.waitForTimeout(6000);
  assert.equal(await p.evaluate((c) => arquivos.has(c), `${LOCAL}/${proprio}.meta.json`), false, 'cópia com o id próprio durante a espera');
  assert.equal(await p.evaluate(() => window.tomou), true);
  await p.evaluate(() => demo.servico.iniciado);
  assert.equal(await p.$('#recBar'), null, 'a barra ofereceu o documento que está na tela');
  const copias = await p.evaluate((pasta) => [...arquivos.keys()].filter((c) => c.startsWith(`${pasta}/`) && c.endsWith('.json'))
    .map((c) => c.slice(pasta.length + 1)).sort(), LOCAL);
  assert.deepEqual(copias, [`${morto}.json`, `${morto}.meta.json`]);
  assert.deepEqual(JSON.parse(await p.evaluate((c) => arquivos.get(c).texto, `${LOCAL}/${morto}.json`)), { texto: 'Texto do rascunho, revisto' });
});
