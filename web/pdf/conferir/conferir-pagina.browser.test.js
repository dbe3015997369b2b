// Verification in the PDF page as built (dist/web), in chromium: the pane
// and the status-bar indicator on every opening, the option that keeps the
// pane, .p7s files from the open dialog and from drops, and the handed-over
// action "conferir" in the desktop mode. (The program does not know the
// test PKI's root: its signatures come out "atencao", never "ok".)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servirPaginaPdf } from '../testes/paginaPdfTeste.js';
import { gerarAssinados } from '../testes/assinados.js';

let servidor;
let desktop;
let arquivos;
before(async () => {
  arquivos = await gerarAssinados();
  // A PDF the viewer opens but the engine reads as a CMS (it starts with "0"): its check fails.
  arquivos['comeca-com-zero.pdf'] = Buffer.concat([Buffer.from('0'), arquivos['sem-assinatura.pdf']]);
  servidor = await servirPaginaPdf(arquivos);
  desktop = await servirPaginaPdf(arquivos, {
    desktop: {
      disco: { '/d/destacado.p7s': 'destacado.p7s', '/d/assinado.pdf': 'assinado.pdf' },
      inicio: { fila: ['/d/destacado.p7s'], arquivo: '/d/destacado.p7s', acao: 'conferir' },
    },
  });
});
after(async () => {
  await servidor?.fechar();
  await desktop?.fechar();
});

const texto = (p, seletor) => p.evaluate((s) => document.querySelector(s)?.textContent ?? null, seletor);
const chip = (p) => p.evaluate(() => {
  const c = document.getElementById('stSig');
  return [c.textContent, ['ruim', 'sem'].filter((k) => c.classList.contains(k)).join(' ')];
});
const painelAberto = (p) => p.evaluate(() => document.getElementById('sigpane').classList.contains('open'));

async function abrir(p, nome) {
  await p.evaluate((n) => { window.proximo = n; }, nome);
  await p.click('#ribbon [data-cmd=open]');
  await p.waitForFunction((n) => document.title.startsWith(n), nome, { timeout: 20000 });
}
const esperarChip = (p, t) => p.waitForFunction((x) => document.getElementById('stSig').textContent === x, t, { timeout: 20000 });

test('o indicador e o painel acompanham cada documento: sem documento, sem assinaturas, uma com problema, todas boas, não conferidas', async () => {
  const p = await servidor.abrir();
  try {
    assert.deepEqual(await chip(p), ['Assinaturas', '']);
    assert.equal(await painelAberto(p), false);

    await abrir(p, 'sem-assinatura.pdf');
    await esperarChip(p, 'Sem assinaturas');
    assert.deepEqual(await chip(p), ['Sem assinaturas', 'sem']);
    assert.equal(await painelAberto(p), false);

    await abrir(p, 'duas-uma-ruim.pdf');
    await esperarChip(p, '2 assinaturas: 1 com problema');
    assert.deepEqual(await chip(p), ['2 assinaturas: 1 com problema', 'ruim']);
    assert.equal(await painelAberto(p), true);
    assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('#sigpane .sp-card')].map((c) => c.className)),
      ['sp-card invalida', 'sp-card atencao']);
    assert.equal(await texto(p, '#sigpane .sp-total'), '2 assinaturas neste PDF.');
    assert.equal(await texto(p, '#sigpane [data-sp=assinar]'), 'Acrescentar minha assinatura…');
    assert.equal(await p.evaluate(() => document.querySelector('[data-chk=sigpane]').checked), true);

    // The full detail, always masked.
    await p.click('#sigpane .sp-card:nth-of-type(1) .sp-olho');
    assert.match(await texto(p, '#sigpane .sp-card'), /CPF 123\.456\.789-01/);
    await p.click('#sigpane [data-sp=detalhes]');
    await p.waitForSelector('.overlay .sg-res');
    assert.equal(await texto(p, '.overlay .dh .t'), 'Conferência: duas-uma-ruim.pdf');
    assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('.overlay .sg-doc')].map((d) => d.textContent)),
      ['CPF ***.456.789-**', 'CNPJ **.345.678/0001-**']);
    await p.click('.overlay [data-escolha=ok]');

    await abrir(p, 'assinado.pdf');
    await esperarChip(p, '1 assinatura conferida');
    assert.deepEqual(await chip(p), ['1 assinatura conferida', '']);
    assert.equal(await texto(p, '#sigpane .sp-total'), '1 assinatura neste PDF.');

    // A check that fails: not verified; the pane shows why and stays as it was.
    await abrir(p, 'comeca-com-zero.pdf');
    await p.waitForSelector('#sigpane .sp-erro', { timeout: 20000 });
    assert.deepEqual(await chip(p), ['Assinaturas: não conferidas', '']);
    assert.equal(await painelAberto(p), true);

    // The status-bar chip and the pane's "✕" hide and show it.
    await p.click('#sigpane [data-fechar-painel]');
    assert.equal(await painelAberto(p), false);
    await p.click('#stSig');
    assert.equal(await painelAberto(p), true);

    // Switching tabs verifies again; closing them all empties the pane and closes it.
    await p.click('#docTabs .dt:nth-of-type(1)');
    await esperarChip(p, 'Sem assinaturas');
    assert.equal(await painelAberto(p), false);
    while (await p.locator('#docTabs .dt').count()) await p.click('#docTabs .dt.on .x');
    await p.waitForFunction(() => document.getElementById('stPag').textContent === 'Nenhum PDF aberto');
    assert.deepEqual(await chip(p), ['Assinaturas', '']);
    assert.equal(await texto(p, '#sigpane .sp-corpo'), 'Abra um PDF para ver as assinaturas dele aqui.');
    assert.deepEqual(p.erros, []);
  } finally {
    await p.contexto.close();
  }
});

test('"Sempre mostrar o painel Assinaturas" mantém o painel aberto num PDF sem assinaturas', async () => {
  const p = await servidor.abrir();
  try {
    await p.click('#tabs [data-tab=file]');
    await p.click('#backstage .bs-nav [data-bs=options]');
    await p.click('#backstage .opt:has([data-opt=painelSempre])');
    await p.click('#backstage .back');
    await abrir(p, 'sem-assinatura.pdf');
    await esperarChip(p, 'Sem assinaturas');
    assert.equal(await painelAberto(p), true);
    assert.equal(await texto(p, '#sigpane .sp-corpo'), 'Este PDF não tem assinatura digital.Assinar este PDF…');
    // The pane's button opens the sign dialog on the document shown.
    await p.click('#sigpane [data-sp=assinar]');
    await p.waitForSelector('.sg-dialog');
    assert.equal(await texto(p, '.sg-dialog .sg-doc-nome'), 'sem-assinatura.pdf');
    await p.click('.sg-dialog .df button:not(.ok)');
    await p.click('#tabs [data-tab=file]');
    assert.match(await texto(p, '#backstage .bs-info'), /Assinaturas nenhuma$/);
  } finally {
    await p.contexto.close();
  }
});

test('um .p7s aberto ou solto vai ao diálogo, não a uma aba; Conferir usa o documento aberto', async () => {
  const p = await servidor.abrir();
  try {
    await abrir(p, 'sem-assinatura.pdf');
    await p.evaluate(() => { window.proximo = 'destacado.p7s'; });
    await p.click('#ribbon [data-cmd=open]');
    await p.waitForSelector('.sg-conferir .sg-res');
    assert.equal(await texto(p, '.sg-conferir [data-campo=arquivo]'), 'destacado.p7s');
    assert.equal(await p.isVisible('.sg-conferir [data-linha=documento]'), true);
    assert.equal(await p.locator('#docTabs .dt').count(), 1);
    await p.keyboard.press('Escape');

    await p.evaluate(async () => {
      const dt = new DataTransfer();
      dt.items.add(new File([await (await fetch('destacado.p7s')).arrayBuffer()], 'DESTACADO.P7S'));
      document.getElementById('stage').dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt }));
    });
    await p.waitForSelector('.sg-conferir .sg-res');
    assert.equal(await texto(p, '.sg-conferir [data-campo=arquivo]'), 'DESTACADO.P7S');
    await p.click('.sg-conferir .df button');

    // The Assinar tab's button: the open document, at once.
    await p.click('#tabs [data-tab=sign]');
    await p.click('#ribbon [data-panel=sign] [data-cmd=verify]');
    await p.waitForSelector('.sg-conferir .sg-aviso');
    assert.equal(await texto(p, '.sg-conferir [data-campo=arquivo]'), 'sem-assinatura.pdf');
    assert.equal(await p.locator('#docTabs .dt').count(), 1);
    assert.deepEqual(p.erros, []);
  } finally {
    await p.contexto.close();
  }
});

test('no programa: a ação "conferir" com um .p7s na fila abre um só diálogo, nele; com um PDF, o diálogo no PDF', async () => {
  const p = await desktop.abrir();
  try {
    await p.waitForSelector('.sg-conferir .sg-res', { timeout: 20000 });
    // The .p7s opened the dialog; the action, with no document open, does not cover it with an empty one.
    await p.waitForFunction(() => window.chamadas.some((c) => c.cmd === 'take_pending_acao'));
    await new Promise((ok) => { setTimeout(ok, 300); });
    const dialogos = await p.evaluate(() => [...document.querySelectorAll('.sg-conferir [data-campo=arquivo]')].map((c) => c.textContent));
    assert.deepEqual(dialogos, ['destacado.p7s']);
    await p.keyboard.press('Escape');
    assert.equal(await p.locator('.overlay').count(), 0);

    // A second start with a PDF and the action: the PDF opens, then the dialog on it.
    await p.evaluate(() => window.pendentes({ fila: ['/d/assinado.pdf'], acao: ' Conferir ' }, true));
    await p.waitForSelector('.sg-conferir .sg-res', { timeout: 20000 });
    assert.equal(await texto(p, '.sg-conferir [data-campo=arquivo]'), 'assinado.pdf');
    assert.equal(await p.title(), 'assinado.pdf - Corvalindo PDF e Selarium');
  } finally {
    await p.contexto.close();
  }
});
