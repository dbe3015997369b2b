import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';

// Each page load picks its setting from the address: ?desktop (scripted
// host), ?pickers=1 (scripted File System Access pickers) or ?pickers=0 (none).
const ENTRADA = `
import './estilo.css';
import { instalarShell, instalarPickers, semPickers } from '../../tests/apoio/shellRoteirizado.js';
const q = new URLSearchParams(location.search);
if (q.has('desktop')) instalarShell();
if (q.get('pickers') === '1') instalarPickers();
if (q.get('pickers') === '0') semPickers();
window.io = await import('./io.js');
window.outro = await import('./outroPrograma.js');
window.abertos = [];
window.open = (...a) => { window.abertos.push(a); return null; };
window.pronto = true;
`;

let ctx, p;
before(async () => { ctx = await abrirPaginaTeste(ENTRADA); p = ctx.pagina; });
after(async () => { await ctx?.fechar(); });

async function abrir(busca) {
  await p.goto(`${ctx.url}/index.html?${busca}`);
  await p.waitForFunction(() => window.pronto === true);
}

const FILTROS = [{ name: 'Documento do Word', ext: ['docx', 'dotx'] }, { name: 'Texto', ext: ['txt'] }];

test('readPath no programa instalado: dados próprios ou texto de falha com caminho e detalhe', async () => {
  await abrir('desktop');
  const r = await p.evaluate(async () => {
    disco.set('/mnt/pen/ata.docx', new TextEncoder().encode('conteúdo'));
    disco.set('/mnt/pen/vazio.docx', { erro: '' });
    disco.set('E:\\removido.docx', { erro: 'O dispositivo não está pronto. (os error 21)' });
    const casos = {};
    for (const caminho of ['/mnt/pen/ata.docx', 'E:\\removido.docx', '/mnt/pen/vazio.docx']) {
      const avisos = [];
      const ref = await io.readPath(caminho, (t) => avisos.push(t));
      casos[caminho] = {
        ref: ref && { name: ref.name, path: ref.path, texto: new TextDecoder().decode(ref.data), buffer: ref.data instanceof ArrayBuffer },
        avisos,
      };
    }
    casos.semAviso = await io.readPath('/nao/existe.docx');
    return casos;
  });
  assert.deepEqual(r['/mnt/pen/ata.docx'], { ref: { name: 'ata.docx', path: '/mnt/pen/ata.docx', texto: 'conteúdo', buffer: true }, avisos: [] });
  const inicio = (nome) => `O arquivo “${nome}” não pôde ser lido. Confira se ele ainda está no lugar (pen drive, pasta de rede ou nuvem conectados) e tente de novo.\n\n`;
  assert.deepEqual(r['E:\\removido.docx'], {
    ref: null,
    avisos: [`${inicio('removido.docx')}Caminho: E:\\removido.docx\nDetalhe: O dispositivo não está pronto. (os error 21)`],
  });
  assert.deepEqual(r['/mnt/pen/vazio.docx'], { ref: null, avisos: [`${inicio('vazio.docx')}Caminho: /mnt/pen/vazio.docx`] });
  assert.equal(r.semAviso, null);
});

test('openFile no programa instalado: filtros do diálogo, cancelamento e lista dão null', async () => {
  await abrir('desktop');
  const r = await p.evaluate(async (filtros) => {
    disco.set('/docs/peticao.docx', new Uint8Array([1, 2, 3]));
    const resultados = [];
    for (const resposta of [null, ['/docs/peticao.docx'], '/docs/peticao.docx']) {
      roteiro['plugin:dialog|open'] = resposta;
      const ref = await io.openFile(filtros);
      resultados.push(ref && { ...ref, data: [...new Uint8Array(ref.data)] });
    }
    return { resultados, chamadas: chamadas.map((c) => c.cmd), args: chamadas[0].args };
  }, FILTROS);
  assert.deepEqual(r.resultados, [null, null, { name: 'peticao.docx', path: '/docs/peticao.docx', data: [1, 2, 3] }]);
  assert.deepEqual(r.chamadas, ['plugin:dialog|open', 'plugin:dialog|open', 'plugin:dialog|open', 'plugin:fs|read_file']);
  assert.equal(r.args.multiple, false);
  assert.deepEqual(r.args.filters, [{ name: 'Documento do Word', extensions: ['docx', 'dotx'] }, { name: 'Texto', extensions: ['txt'] }]);
});

test('saveFile no programa instalado: caminho anterior sem diálogo, diálogo sem referência, erro de gravação rejeita', async () => {
  await abrir('desktop');
  const r = await p.evaluate(async (filtros) => {
    const blob = (t) => new Blob([t]);
    const out = {};
    out.mesmoCaminho = await io.saveFile(blob('v2'), 'Outro nome.docx', filtros, { name: 'a.docx', path: 'C:\\Docs\\a.docx' });
    out.cmdsMesmo = chamadas.map((c) => c.cmd);
    chamadas.length = 0;
    roteiro['plugin:dialog|save'] = null;
    out.cancelado = await io.saveFile(blob('x'), 'Novo.docx', filtros, null);
    out.cmdsCancelado = chamadas.map((c) => c.cmd);
    out.argsDialogo = chamadas[0].args;
    roteiro['plugin:dialog|save'] = '/home/ana/Novo.docx';
    out.novo = await io.saveFile(blob('novo'), 'Novo.docx', filtros, { name: 'Novo.docx' });
    disco.set('/somente-leitura/x.docx', { erro: 'Permissão negada' });
    try {
      await io.saveFile(blob('x'), 'x.docx', filtros, { name: 'x.docx', path: '/somente-leitura/x.docx' });
      out.erro = 'não rejeitou';
    } catch (e) {
      out.erro = e.message;
    }
    // The bytes a writer holds go as they are: a view into a larger buffer, a buffer.
    const maior = new TextEncoder().encode('[vista]');
    await io.saveFile(maior.subarray(1, 6), 'v.pdf', filtros, { name: 'v.pdf', path: '/docs/v.pdf' });
    await io.saveFile(new TextEncoder().encode('buffer').buffer, 'b.pdf', filtros, { name: 'b.pdf', path: '/docs/b.pdf' });
    const texto = (c) => new TextDecoder().decode(disco.get(c));
    out.disco = { a: texto('C:\\Docs\\a.docx'), novo: texto('/home/ana/Novo.docx'), vista: texto('/docs/v.pdf'), buffer: texto('/docs/b.pdf') };
    return out;
  }, FILTROS);
  assert.deepEqual(r.mesmoCaminho, { name: 'a.docx', path: 'C:\\Docs\\a.docx' });
  assert.deepEqual(r.cmdsMesmo, ['plugin:fs|write_file']);
  assert.equal(r.cancelado, null);
  assert.deepEqual(r.cmdsCancelado, ['plugin:dialog|save']);
  assert.equal(r.argsDialogo.defaultPath, 'Novo.docx');
  assert.deepEqual(r.argsDialogo.filters[0], { name: 'Documento do Word', extensions: ['docx', 'dotx'] });
  assert.deepEqual(r.novo, { name: 'Novo.docx', path: '/home/ana/Novo.docx' });
  assert.equal(r.erro, 'Permissão negada');
  assert.deepEqual(r.disco, { a: 'v2', novo: 'novo', vista: 'vista', buffer: 'buffer' });
});

test('navegador com seletores: tipos do seletor, referência por handle, handle que falha pede de novo', async () => {
  await abrir('pickers=1');
  const r = await p.evaluate(async (filtros) => {
    const out = {};
    pickers.abrir = { name: 'contrato.docx', texto: 'abc' };
    const ref = await io.openFile(filtros);
    out.aberto = { name: ref.name, handle: !!ref.handle, texto: new TextDecoder().decode(ref.data) };
    out.tiposAbrir = chamadasPicker[0].opcoes.types;
    pickers.abrir = { erro: 'cancelado' };
    out.abrirCancelado = await io.openFile(filtros);

    out.mesmoHandle = (await io.saveFile(new Blob(['v2']), 'x.docx', filtros, ref)) === ref;
    out.gravadoNoHandle = ref.handle.gravado;

    const quebrado = { name: 'velho.docx', handle: criarHandle('velho.docx', undefined, { falhar: true }) };
    pickers.salvar = { name: 'escolhido.docx' };
    const novo = await io.saveFile(new Blob(['v3']), 'Sugestão.docx', filtros, quebrado);
    out.novo = { chaves: Object.keys(novo).sort(), name: novo.name, gravado: novo.handle.gravado };
    out.opcoesSalvar = chamadasPicker.at(-1).opcoes;
    // Bytes reach a handle as a Blob of their own.
    out.bytesNoHandle = (await io.saveFile(new TextEncoder().encode('[v4]').subarray(1, 3), 'x.docx', filtros, ref)) === ref
      && ref.handle.gravado;
    pickers.salvar = { erro: 'cancelado' };
    out.salvarCancelado = await io.saveFile(new Blob(['x']), 'x.docx', filtros, null);
    return out;
  }, FILTROS);
  assert.deepEqual(r.aberto, { name: 'contrato.docx', handle: true, texto: 'abc' });
  assert.deepEqual(r.tiposAbrir, [
    { description: 'Documento do Word', accept: { 'application/octet-stream': ['.docx', '.dotx'] } },
    { description: 'Texto', accept: { 'application/octet-stream': ['.txt'] } },
  ]);
  assert.equal(r.abrirCancelado, null);
  assert.equal(r.mesmoHandle, true);
  assert.equal(r.gravadoNoHandle, 'v2');
  assert.deepEqual(r.novo, { chaves: ['handle', 'name'], name: 'escolhido.docx', gravado: 'v3' });
  assert.equal(r.opcoesSalvar.suggestedName, 'Sugestão.docx');
  assert.equal(r.bytesNoHandle, 'v4');
  assert.equal(r.salvarCancelado, null);
});

test('navegador sem seletores: entrada de arquivo com as extensões e download com o nome sugerido, de novo a cada vez', async () => {
  await abrir('pickers=0');
  const [escolha] = await Promise.all([
    p.waitForEvent('filechooser'),
    p.evaluate((filtros) => { window.aberto = io.openFile(filtros); }, FILTROS),
  ]);
  const aceita = await escolha.element().evaluate((el) => el.accept);
  assert.equal(aceita, '.docx,.dotx,.txt');
  await escolha.setFiles({ name: 'nota.txt', mimeType: 'text/plain', buffer: Buffer.from('olá') });
  const aberto = await p.evaluate(async () => {
    const ref = await window.aberto;
    return { chaves: Object.keys(ref).sort(), name: ref.name, texto: new TextDecoder().decode(ref.data) };
  });
  assert.deepEqual(aberto, { chaves: ['data', 'name'], name: 'nota.txt', texto: 'olá' });

  for (let vez = 0; vez < 2; vez++) {
    const [download, ref] = await Promise.all([
      p.waitForEvent('download'),
      // A Blob the first time, the bytes themselves the second.
      p.evaluate(async (comBytes) => {
        const dados = new TextEncoder().encode('conteúdo');
        window.refAnterior = await io.saveFile(comBytes ? dados : new Blob([dados]), 'Parecer.docx', [], window.refAnterior ?? null);
        return window.refAnterior;
      }, vez === 1),
    ]);
    assert.deepEqual(ref, { name: 'Parecer.docx' });
    assert.equal(download.suggestedFilename(), 'Parecer.docx');
    assert.equal(readFileSync(await download.path(), 'utf8'), 'conteúdo');
  }
  assert.equal(await p.evaluate(() => document.querySelectorAll('a[download]').length), 0);
});

test('abrirNoNavegador: no programa instalado só pelo navegador do sistema; na página, nova aba', async () => {
  await abrir('desktop');
  const instalado = await p.evaluate(async () => {
    roteiro['plugin:opener|open_url'] = null;
    const ok = await io.abrirNoNavegador('https://corvalindo.com.br/');
    roteiro['plugin:opener|open_url'] = { erro: 'endereço não permitido' };
    const falhou = await io.abrirNoNavegador('https://corvalindo.com.br/');
    return { ok, falhou, abertos: window.abertos, args: chamadas.map((c) => c.args.url) };
  });
  assert.deepEqual(instalado, { ok: true, falhou: false, abertos: [], args: ['https://corvalindo.com.br/', 'https://corvalindo.com.br/'] });
  await abrir('pickers=0');
  const pagina = await p.evaluate(async () => ({ ok: await io.abrirNoNavegador('https://corvalindo.com.br/'), abertos: window.abertos }));
  assert.deepEqual(pagina, { ok: true, abertos: [['https://corvalindo.com.br/', '_blank', 'noopener']] });
});

test('abrirSelarium: inicia o programa de PDF, ou explica sem marcação do erro', async () => {
  await abrir('desktop');
  const r = await p.evaluate(async () => {
    roteiro.abrir_programa = null;
    const ok = await outro.abrirSelarium({ arquivo: '/docs/a.pdf', acao: 'assinar' });
    const argsOk = chamadas.at(-1).args;
    roteiro.abrir_programa = { erro: 'O programa <b>não</b> está & instalado' };
    const pendente = outro.abrirSelarium();
    await new Promise((r) => setTimeout(r, 0));
    const caixa = document.querySelector('.overlay .dialog');
    const visto = { titulo: caixa.querySelector('.dh .t').textContent, corpo: caixa.querySelector('.db').innerHTML, args: chamadas.at(-1).args };
    caixa.querySelector('.df .ok').click();
    return { ok, argsOk, visto, falhou: await pendente, restantes: document.querySelectorAll('.overlay').length };
  });
  assert.equal(r.ok, true);
  assert.deepEqual(r.argsOk, { produto: 'pdf', arquivo: '/docs/a.pdf', acao: 'assinar' });
  assert.deepEqual(r.visto.args, { produto: 'pdf', arquivo: null, acao: null });
  assert.equal(r.visto.titulo, 'Não foi possível abrir o assinador');
  assert.match(r.visto.corpo, /^<p>Não consegui abrir o <b>Corvalindo PDF e Selarium<\/b>: O programa bnão\/b está  instalado\.<\/p><p>Ele vem no mesmo instalador/);
  assert.equal(r.falhou, false);
  assert.equal(r.restantes, 0);

  await abrir('pickers=0');
  const navegador = await p.evaluate(async () => {
    const pendente = outro.abrirSelarium({ acao: 'assinar' });
    const caixa = document.querySelector('.overlay .dialog');
    const visto = { titulo: caixa.querySelector('.dh .t').textContent, botoes: caixa.querySelectorAll('.df button').length, codigo: caixa.querySelector('code')?.textContent };
    caixa.querySelector('.dh .x').click();
    return { visto, resultado: await pendente };
  });
  assert.deepEqual(navegador, { visto: { titulo: 'Corvalindo PDF e Selarium', botoes: 1, codigo: 'pdf.html' }, resultado: false });
});
