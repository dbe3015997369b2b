// Templates in the real word processor under Xvfb, with a throw-away home
// folder: a letterhead document saved as a template from Arquivo › Salvar
// como, listed in Arquivo › Novo with its thumbnail, made the default of
// Ctrl+O, found again (with its thumbnail and the default) after a new
// start, then deleted so that Ctrl+O gives a blank page. The page reports
// each step and where its rows are on its console; clicks go to those
// points. Screenshots go to test-results/.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { iniciarZevudEm, RAIZ, removerPasta } from './programa.js';
import { bastidoresZevud, digitar, janelaDe, teclas, xdotool } from './xdotool.js';
import { capturarTela } from './captura.js';
import { exportDocx } from '../../web/zevud/escritorDocx.js';
import { defaultHeaderFooter, defaultPageSetup } from '../../web/zevud/modelo.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-modelos-'));
after(() => removerPasta(raiz));

const clicar = (janela, [x, y]) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1');
const p = (texto) => ({ type: 'paragraph', content: [{ type: 'text', text: texto }] });

async function timbrado() {
  const png = readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'timbre.png')).toString('base64');
  const hf = { ...defaultHeaderFooter(), header: [p('SILVA & ASSOCIADOS ADVOGADOS')], footer: [p('Rua do Ouvidor, 50 - Rio de Janeiro')] };
  hf.bg = [{ src: `data:image/png;base64,${png}`, fit: 'fill', pages: 'all' }];
  const { blob } = await exportDocx({ doc: { type: 'doc', content: [p('Texto do papel timbrado')] }, page: defaultPageSetup(), hf }, 'Timbre');
  const docs = join(raiz, 'docs');
  mkdirSync(docs, { recursive: true });
  const caminho = join(docs, 'Timbre.dotx');
  writeFileSync(caminho, Buffer.from(await blob.arrayBuffer()));
  return caminho;
}

async function salvarComoModelo(pr, janela, nome) {
  const pagina = await bastidoresZevud(pr, janela, 'saveas');
  await clicar(janela, pagina.alvos['saveas-tpl']);
  const dialogo = await pr.linha('modelo-dialogo');
  await esperarMs(500);
  if (nome) {
    await clicar(janela, dialogo.alvos.campo);
    await teclas('ctrl+a');
    await digitar(nome);
  }
  return { dialogo, confirmar: () => clicar(janela, dialogo.alvos.ok) };
}

/** Ctrl+O; a question about the document on screen is answered with its first button. */
async function ctrlO(pr, marca) {
  await teclas('ctrl+o');
  try {
    return await pr.linha(marca, 8000);
  } catch {
    await teclas('Return');
    return pr.linha(marca);
  }
}

async function pronto(pr) {
  await pr.linha('aberto');
  const janela = await janelaDe(pr);
  // The default-program bar comes in below the ribbon once its check answers.
  await pr.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {});
  await esperarMs(1000);
  return janela;
}

test('programa: salvar o timbrado como modelo, usá-lo como padrão do Ctrl+O, reencontrá-lo depois de reiniciar e excluí-lo', { timeout: 420000 }, async () => {
  const dotx = await timbrado();
  const pasta = join(raiz, 'casa', '.corvalindo', 'modelos');
  let pr = iniciarZevudEm(raiz, dotx);
  try {
    const janela = await pronto(pr);
    const primeiro = await salvarComoModelo(pr, janela);
    assert.equal(primeiro.dialogo.nome, 'Papel timbrado');
    capturarTela('zevud-modelos-salvar-dialogo.png');
    await primeiro.confirmar();
    assert.deepEqual(await pr.linha('modelo-salvo'), { nome: 'Papel timbrado', miniatura: true });
    const segundo = await salvarComoModelo(pr, janela, 'Contrato de honorários');
    await segundo.confirmar();
    assert.deepEqual(await pr.linha('modelo-salvo'), { nome: 'Contrato de honorários', miniatura: true });
    assert.deepEqual(readdirSync(pasta).sort(), ['Contrato de honorários.docx', 'Contrato de honorários.png', 'Papel timbrado.docx', 'Papel timbrado.png']);

    await bastidoresZevud(pr, janela, 'new');
    let modelos = await pr.linha('modelos');
    assert.deepEqual(modelos.lista, [
      { nome: 'Contrato de honorários', padrao: false, miniatura: true },
      { nome: 'Papel timbrado', padrao: false, miniatura: true },
    ]);
    await clicar(janela, modelos.alvos['tplmenu:Papel timbrado']);
    const menu = await pr.linha('modelo-menu');
    assert.deepEqual(Object.keys(menu.alvos), ['Criar documento a partir deste modelo', 'Usar como modelo padrão dos documentos novos', 'Excluir']);
    await esperarMs(400);
    capturarTela('zevud-modelos-menu.png');
    await clicar(janela, menu.alvos['Usar como modelo padrão dos documentos novos']);
    modelos = await pr.linha('modelos');
    assert.equal(modelos.lista[1].padrao, true);
    assert.equal(readFileSync(join(pasta, 'padrao.txt'), 'utf8'), 'Papel timbrado\n');
    await esperarMs(500);
    capturarTela('zevud-modelos-novo.png');
    await teclas('Escape');

    const novo = await ctrlO(pr, 'aberto');
    assert.equal(novo.titulo, 'Documento1');
    assert.match(novo.texto, /Texto do papel timbrado/);
    await esperarMs(800);
    capturarTela('zevud-modelos-ctrl-o.png');
  } catch (e) {
    capturarTela('zevud-modelos-falha.png');
    throw e;
  } finally {
    pr.encerrar();
    await pr.fim;
  }

  // A new start: the templates, their thumbnails and the default are still there.
  pr = iniciarZevudEm(raiz, dotx);
  try {
    const janela = await pronto(pr);
    await bastidoresZevud(pr, janela, 'new');
    let modelos = await pr.linha('modelos');
    assert.deepEqual(modelos.lista, [
      { nome: 'Contrato de honorários', padrao: false, miniatura: true },
      { nome: 'Papel timbrado', padrao: true, miniatura: true },
    ]);
    await esperarMs(500);
    capturarTela('zevud-modelos-novo-reiniciado.png');
    await clicar(janela, modelos.alvos['tplmenu:Papel timbrado']);
    const menu = await pr.linha('modelo-menu');
    assert.ok(menu.alvos['Não usar como modelo padrão']);
    await clicar(janela, menu.alvos.Excluir);
    await esperarMs(800);
    capturarTela('zevud-modelos-excluir.png');
    await teclas('Return');
    modelos = await pr.linha('modelos');
    assert.deepEqual(modelos.lista, [{ nome: 'Contrato de honorários', padrao: false, miniatura: true }]);
    assert.equal(existsSync(join(pasta, 'padrao.txt')), false);
    assert.equal(existsSync(join(pasta, 'Papel timbrado.docx')), false);
    await teclas('Escape');
    const branco = await ctrlO(pr, 'novo');
    assert.equal(branco.titulo, 'Documento1');
    assert.equal(branco.texto, '');
  } finally {
    pr.encerrar();
    await pr.fim;
  }
});
