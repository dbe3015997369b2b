import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';

// Each page load picks its setting from the address: ?desktop (scripted
// host), ua=windows|linux|mac, respondido (default-program answer stored),
// semRibbon. Timers run on a fake clock (relogio.avancar).
const ENTRADA = `
import './estilo.css';
import './servicos.css';
import { instalarShell, instalarRelogio } from '../../tests/apoio/shellRoteirizado.js';
const q = new URLSearchParams(location.search);
const UAS = {
  windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/605.1.15',
  linux: 'Mozilla/5.0 (X11; Ubuntu; Linux x86_64) AppleWebKit/605.1.15',
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15',
};
if (q.get('ua')) Object.defineProperty(Navigator.prototype, 'userAgent', { get: () => UAS[q.get('ua')], configurable: true });
if (q.has('desktop')) instalarShell();
instalarRelogio();
if (q.has('semRibbon')) document.getElementById('ribbon').remove();
localStorage.clear();
if (q.has('respondido')) localStorage.setItem('crvl.padrao.zevud', '2026-01-02');
window.sp = await import('./servicosPrograma.js');
window.toasts = [];
window.criar = (produto = 'zevud') => { window.ctrl = new sp.ControladorConta({ produto, toast: (t) => toasts.push(t) }); };
window.conta = () => { document.getElementById('conta').innerHTML = ctrl.painelConta(); };
window.clicar = (seletor) => document.querySelector(seletor).click();
window.barra = (id) => { const el = document.getElementById(id); return el.hidden ? null : el.textContent; };
window.contar = (cmd) => chamadas.filter((c) => c.cmd === cmd).length;
window.pronto = true;
`;

const CORPO = '<div id="titulo"></div><div id="ribbon"></div><div id="area"></div><div id="conta"></div>';
const HORAS4 = 14400000;

let ctx, p;
before(async () => { ctx = await abrirPaginaTeste(ENTRADA, { corpo: CORPO }); p = ctx.pagina; });
after(async () => { await ctx?.fechar(); });

async function abrir(busca) {
  await p.goto(`${ctx.url}/index.html?${busca}`);
  await p.waitForFunction(() => window.pronto === true);
}
const avancar = (ms) => p.evaluate((ms) => relogio.avancar(ms), ms);

test('barras logo abaixo da faixa de opções, ou no topo da página sem ela', async () => {
  await abrir('');
  const comRibbon = await p.evaluate(() => {
    criar();
    const r = document.getElementById('ribbon');
    return [r.nextElementSibling.id, r.nextElementSibling.nextElementSibling.id, barra('updBar'), barra('padraoBar')];
  });
  assert.deepEqual(comRibbon, ['updBar', 'padraoBar', null, null]);
  await abrir('semRibbon');
  const semRibbon = await p.evaluate(() => { criar(); return [document.body.children[0].id, document.body.children[1].id]; });
  assert.deepEqual(semRibbon, ['updBar', 'padraoBar']);
});

test('Windows: barra de atualização, dispensada até aparecer versão mais nova', async () => {
  await abrir('desktop&ua=windows');
  const r = await p.evaluate(async (HORAS4) => {
    roteiro['plugin:app|version'] = '0.4.20';
    roteiro['plugin:updater|check'] = { version: '0.4.21' };
    roteiro['ext_padrao'] = 'Documento do Word';
    criar();
    const out = {};
    await relogio.avancar(9999);
    out.antes = contar('plugin:updater|check');
    await relogio.avancar(1);
    out.depois = contar('plugin:updater|check');
    out.argsCheck = chamadas.find((c) => c.cmd === 'plugin:updater|check').args;
    out.barra = barra('updBar');
    out.botoes = [...document.querySelectorAll('#updBar button')].map((b) => [b.dataset.upd, b.textContent, b.title]);
    out.versao = sp.versaoPrograma();
    conta();
    out.botaoConta = document.querySelector('#conta [data-upd="install"]')?.textContent;
    out.statusConta = document.getElementById('updStatus').textContent;
    clicar('#updBar [data-upd="dismiss"]');
    out.dispensada = barra('updBar');
    await relogio.avancar(HORAS4);
    out.mesmaVersao = [contar('plugin:updater|check'), barra('updBar')];
    roteiro['plugin:updater|check'] = { version: '0.4.22' };
    await relogio.avancar(HORAS4);
    out.novaVersao = [contar('plugin:updater|check'), barra('updBar')];
    return out;
  }, HORAS4);
  assert.deepEqual([r.antes, r.depois], [0, 1]);
  assert.equal(r.argsCheck.timeout, 15000);
  assert.equal(r.barra, '⬆Há uma nova versão do Corvalindo Zevud (0.4.21). Baixe o instalador no site, salve seus documentos, feche os programas Corvalindo e abra o arquivo baixado.Baixar a nova versão✕');
  assert.deepEqual(r.botoes, [['install', 'Baixar a nova versão', ''], ['dismiss', '✕', 'Lembrar mais tarde']]);
  assert.equal(r.versao, '0.4.20');
  assert.equal(r.botaoConta, 'Baixar a nova versão');
  assert.equal(r.statusConta, 'Nova versão disponível: 0.4.21');
  assert.equal(r.dispensada, null);
  assert.deepEqual(r.mesmaVersao, [2, null]);
  assert.equal(r.novaVersao[0], 3);
  assert.match(r.novaVersao[1], /\(0\.4\.22\)/);
});

test('encerrar para verificações, pergunta e cliques, e tira as barras', async () => {
  await abrir('desktop&ua=windows');
  const r = await p.evaluate(async (HORAS4) => {
    roteiro['plugin:updater|check'] = { version: '0.4.21' };
    roteiro.ext_padrao = null;
    criar();
    await relogio.avancar(10000);
    const antes = [contar('plugin:updater|check'), barra('updBar') !== null, barra('padraoBar') !== null];
    ctrl.encerrar();
    const barras = [document.getElementById('updBar'), document.getElementById('padraoBar')];
    // A control the controller used to answer, still on the page.
    document.getElementById('area').innerHTML = '<button data-acct="avisos">Avisos</button>';
    clicar('#area [data-acct="avisos"]');
    await relogio.avancar(3 * HORAS4);
    return { antes, barras, checks: contar('plugin:updater|check') };
  }, HORAS4);
  assert.deepEqual(r.antes, [1, true, true]);
  assert.deepEqual(r.barras, [null, null]);
  assert.equal(r.checks, 1, 'nenhuma verificação depois de encerrar');
  await p.waitForTimeout(300);
  assert.equal(await p.locator('.overlay').count(), 0, 'o clique não abre os avisos');

  // Stopped before its timers ran: no check and no question at all.
  await abrir('desktop&ua=windows');
  const cedo = await p.evaluate(async (HORAS4) => {
    roteiro['plugin:updater|check'] = { version: '0.4.21' };
    roteiro.ext_padrao = null;
    criar();
    ctrl.encerrar();
    await relogio.avancar(HORAS4);
    return [contar('plugin:updater|check'), contar('ext_padrao'), document.getElementById('padraoBar')];
  }, HORAS4);
  assert.deepEqual(cedo, [0, 0, null]);
});

test('Windows: instalar abre a página de download no navegador do sistema, e diz quando não conseguiu', async () => {
  await abrir('desktop&ua=windows');
  const r = await p.evaluate(async () => {
    roteiro['plugin:updater|check'] = { version: '0.4.21' };
    roteiro['plugin:opener|open_url'] = null;
    criar();
    await relogio.avancar(10000);
    clicar('#updBar [data-upd="install"]');
    await esperar(); await esperar();
    roteiro['plugin:opener|open_url'] = { erro: 'nenhum navegador configurado' };
    clicar('#updBar [data-upd="install"]');
    await esperar(); await esperar();
    return { url: chamadas.find((c) => c.cmd === 'plugin:opener|open_url')?.args.url, toasts, baixou: contar('plugin:updater|download_and_install'), dialogo: !!document.querySelector('.overlay') };
  });
  assert.equal(r.url, 'https://corvalindo.com.br/baixar/');
  assert.deepEqual(r.toasts, [
    'Abrimos a página de download no navegador. Baixe o instalador, salve seus documentos, feche os programas Corvalindo e abra o arquivo baixado.',
    'Não foi possível abrir o navegador. Baixe o instalador em https://corvalindo.com.br/baixar/, salve seus documentos, feche os programas Corvalindo e abra o arquivo baixado.',
  ]);
  assert.equal(r.baixou, 0);
  assert.equal(r.dialogo, false);
});

test('Linux: nenhuma verificação de atualização; a conta mostra o gerenciador de pacotes', async () => {
  await abrir('desktop&ua=linux');
  const r = await p.evaluate(async (HORAS4) => {
    roteiro['plugin:app|version'] = '0.4.20';
    roteiro['plugin:updater|check'] = { version: '9.9.9' };
    roteiro['ext_padrao'] = 'quorvane.zevud.desktop';
    criar();
    await relogio.avancar(HORAS4 * 2);
    conta();
    return {
      checks: contar('plugin:updater|check'),
      barra: barra('updBar'),
      linhas: [...document.querySelectorAll('#conta .acct-row')].map((l) => [l.querySelector('.k').textContent, l.querySelector('.v').textContent]),
      botoesUpd: document.querySelectorAll('#conta [data-upd]').length,
    };
  }, HORAS4);
  assert.equal(r.checks, 0);
  assert.equal(r.barra, null);
  assert.deepEqual(r.linhas.slice(0, 3), [
    ['Programa', 'Corvalindo Zevud'],
    ['Versão do programa', '0.4.20'],
    ['Atualizações', 'As atualizações chegam pelo gerenciador de pacotes do sistema.'],
  ]);
  assert.equal(r.linhas[3][0], 'Programa padrão');
  assert.equal(r.botoesUpd, 0);
});

test('macOS: instala no lugar com progresso e reabre; falha vira aviso com detalhe de 120 caracteres', async () => {
  await abrir('desktop&ua=mac');
  const r = await p.evaluate(async () => {
    roteiro['plugin:updater|check'] = { version: '0.5.0' };
    roteiro['plugin:process|restart'] = null;
    const larguras = [];
    roteiro['plugin:updater|download_and_install'] = async ({ onEvent, version }) => {
      const fill = () => document.getElementById('updFill').style.width;
      larguras.push(['inicio', fill(), document.getElementById('updTxt').textContent, version]);
      for (const [ev, data] of [['Started', { contentLength: 1000 }], ['Progress', { chunkLength: 250 }], ['Progress', { chunkLength: 504 }],
        ['Progress', { chunkLength: 400 }], ['Finished', {}]]) {
        emitirEvento(onEvent, { event: ev, data });
        larguras.push([ev, fill()]);
      }
      larguras.push(['texto', document.getElementById('updTxt').textContent]);
      return null;
    };
    criar();
    await relogio.avancar(10000);
    const out = { barra: barra('updBar'), rotulo: document.querySelector('#updBar [data-upd="install"]').textContent };
    clicar('#updBar [data-upd="install"]');
    for (let i = 0; i < 10; i++) await esperar();
    const caixa = document.querySelector('.overlay .dialog');
    out.caixa = { rotulo: caixa.getAttribute('aria-label'), titulo: caixa.querySelector('.dh').textContent, fechar: !!caixa.querySelector('.x'), texto: document.getElementById('updTxt').textContent, nota: caixa.querySelector('.pt').textContent };
    out.larguras = larguras;
    out.reiniciou = contar('plugin:process|restart');
    out.ouvintes = contar('plugin:event|listen') - contar('plugin:event|unlisten');

    roteiro['plugin:updater|download_and_install'] = { erro: 'x'.repeat(100) + 'y'.repeat(100) };
    caixa.closest('.overlay').remove();
    clicar('#updBar [data-upd="install"]');
    for (let i = 0; i < 10; i++) await esperar();
    out.depoisFalha = { caixas: document.querySelectorAll('.overlay').length, toast: toasts.at(-1) };
    return out;
  });
  assert.match(r.barra, /Salve seus documentos e clique em Atualizar: o programa reabre sozinho em instantes\.Atualizar agora/);
  assert.equal(r.rotulo, 'Atualizar agora');
  assert.deepEqual(r.caixa, { rotulo: 'Atualização', titulo: 'Atualizando o Corvalindo Zevud', fechar: false, texto: 'Reabrindo o programa…', nota: 'Não feche o programa. Ele será reaberto sozinho ao terminar.' });
  assert.deepEqual(r.larguras, [
    ['inicio', '3%', 'Baixando a versão 0.5.0…', '0.5.0'],
    ['Started', '3%'], ['Progress', '25%'], ['Progress', '75%'], ['Progress', '100%'], ['Finished', '100%'],
    ['texto', 'Instalando a atualização…'],
  ]);
  assert.equal(r.reiniciou, 1);
  assert.equal(r.ouvintes, 0);
  assert.deepEqual(r.depoisFalha, {
    caixas: 0,
    toast: `Não foi possível instalar a atualização agora (${'x'.repeat(100)}${'y'.repeat(20)}). Tente de novo mais tarde ou chame o suporte.`,
  });
});

test('"Verificar atualizações agora" durante verificação silenciosa não começa outra; depois, avisa o resultado', async () => {
  await abrir('desktop&ua=windows');
  const r = await p.evaluate(async () => {
    roteiro['plugin:updater|check'] = () => new Promise((r) => { window.soltar = r; });
    criar();
    await relogio.avancar(10000);
    conta();
    const out = {};
    clicar('#conta [data-upd="check"]');
    await esperar();
    out.durante = { checks: contar('plugin:updater|check'), toasts: [...toasts], status: document.getElementById('updStatus').textContent };
    soltar({ version: '0.4.21' });
    await esperar();
    out.silenciosa = { toasts: [...toasts], barra: !!barra('updBar') };
    roteiro['plugin:updater|check'] = null;
    clicar('#conta [data-upd="check"]');
    await esperar(); await esperar();
    out.pedida = { checks: contar('plugin:updater|check'), toasts: [...toasts], status: document.getElementById('updStatus').textContent, barra: barra('updBar') };
    roteiro['plugin:updater|check'] = { version: '0.4.23' };
    clicar('#conta [data-upd="check"]');
    await esperar(); await esperar();
    out.achou = [toasts.at(-1), document.getElementById('updStatus').textContent];
    roteiro['plugin:updater|check'] = { erro: 'tempo esgotado' };
    clicar('#conta [data-upd="check"]');
    await esperar(); await esperar();
    out.falhou = [toasts.at(-1), document.getElementById('updStatus').textContent, !!barra('updBar')];
    return out;
  });
  assert.deepEqual(r.durante, { checks: 1, toasts: [], status: 'Você está com a versão mais recente.' });
  assert.deepEqual(r.silenciosa, { toasts: [], barra: true });
  assert.deepEqual(r.pedida, { checks: 2, toasts: ['Você já está com a versão mais recente.'], status: 'Você está com a versão mais recente.', barra: null });
  assert.deepEqual(r.achou, ['Há uma nova versão: 0.4.23.', 'Nova versão disponível: 0.4.23']);
  assert.deepEqual(r.falhou, ['Não foi possível verificar agora. Confira a conexão com a internet e tente de novo.', 'Nova versão disponível: 0.4.23', true]);
});

test('pergunta do programa padrão aos 9 s, conforme sistema, resposta guardada e ext_padrao', async () => {
  const ERRO = { erro: 'falha ao consultar' };
  const casos = [
    // [nome, busca, resposta de ext_padrao, pergunta?, consulta ext_padrao?]
    ['Windows sem escolha registrada', 'desktop&ua=windows', null, true, true],
    ['Windows com outro programa', 'desktop&ua=windows', 'Word.Document.12', true, true],
    ['Windows já padrão pelo executável', 'desktop&ua=windows', 'Applications\\corvalindo-zevud.exe', false, true],
    ['Windows já padrão pela classe', 'desktop&ua=windows', 'DOCUMENTO do word', false, true],
    ['consulta que falha nunca pergunta', 'desktop&ua=windows', ERRO, false, true],
    ['resposta guardada nunca pergunta', 'desktop&ua=windows&respondido', null, false, false],
    ['Linux já padrão', 'desktop&ua=linux', 'quorvane.zevud.desktop', false, true],
    ['Linux com outro programa', 'desktop&ua=linux', 'libreoffice-writer.desktop', true, true],
    ['macOS não tem programa padrão', 'desktop&ua=mac', null, false, false],
    ['navegador não tem programa padrão', 'ua=windows', null, false, false],
  ];
  for (const [nome, busca, resposta, pergunta, consulta] of casos) {
    await abrir(busca);
    const r = await p.evaluate(async (resposta) => {
      if (window.roteiro) roteiro.ext_padrao = resposta;
      criar();
      await relogio.avancar(8999);
      const antes = barra('padraoBar');
      await relogio.avancar(1);
      return { antes, depois: barra('padraoBar'), consultas: window.chamadas ? chamadas.filter((c) => c.cmd === 'ext_padrao').map((c) => c.args) : [] };
    }, resposta);
    assert.equal(r.antes, null, nome);
    assert.equal(r.depois !== null, pergunta, nome);
    assert.deepEqual(r.consultas, consulta ? [{ ext: 'docx' }] : [], nome);
  }
});

test('textos da pergunta e respostas "Agora não" e "Escolher agora"', async () => {
  const hoje = new Date().toISOString().slice(0, 10);
  await abrir('desktop&ua=windows');
  const windows = await p.evaluate(async () => {
    roteiro.ext_padrao = null;
    roteiro.escolher_padrao = null;
    criar();
    await relogio.avancar(9000);
    const texto = barra('padraoBar');
    // The sign is drawn by the page, not left to a font that may lack "ⓘ".
    const icone = document.querySelector('#padraoBar .mi-ic');
    const sinal = { antes: getComputedStyle(icone, '::before').content, tamanho: getComputedStyle(icone).fontSize, largura: icone.getBoundingClientRect().width };
    const botoes = [...document.querySelectorAll('#padraoBar button')].map((b) => [b.dataset.pad, b.textContent]);
    clicar('#padraoBar [data-pad="escolher"]');
    await esperar(); await esperar();
    return { texto, sinal, botoes, oculta: barra('padraoBar'), guardado: localStorage.getItem('crvl.padrao.zevud'), escolha: chamadas.find((c) => c.cmd === 'escolher_padrao')?.args, toasts };
  });
  assert.equal(windows.texto, 'ⓘAbrir seus documentos .docx (Word) com o Corvalindo Zevud? Assim eles ganham o ícone do Corvalindo e abrem aqui com duplo clique. O Windows pede a sua confirmação, só uma vez.Escolher agoraAgora não');
  assert.deepEqual(windows.sinal, { antes: '"i"', tamanho: '0px', largura: 15 });
  assert.deepEqual(windows.botoes, [['escolher', 'Escolher agora'], ['depois', 'Agora não']]);
  assert.equal(windows.oculta, null);
  assert.equal(windows.guardado, hoje);
  assert.deepEqual(windows.escolha, { ext: 'docx' });
  assert.deepEqual(windows.toasts, ['Nas Configurações do Windows, procure por ".docx" (no Windows 10: "Escolher aplicativos padrão por tipo de arquivo"), clique no programa atual e escolha "Corvalindo Zevud".']);

  await abrir('desktop&ua=linux');
  const linux = await p.evaluate(async () => {
    roteiro.ext_padrao = 'outro.desktop';
    roteiro.escolher_padrao = { erro: 'sem permissão' };
    criar('vadevira');
    await relogio.avancar(9000);
    const texto = barra('padraoBar');
    clicar('#padraoBar [data-pad="depois"]');
    const depois = { oculta: barra('padraoBar'), guardado: localStorage.getItem('crvl.padrao.vadevira'), escolhas: contar('escolher_padrao') };
    conta();
    clicar('#conta [data-pad="escolher"]');
    await esperar(); await esperar();
    return { texto, depois, escolha: chamadas.find((c) => c.cmd === 'escolher_padrao')?.args, toasts };
  });
  assert.equal(linux.texto, 'ⓘAbrir suas planilhas .xlsx (Excel) com o Corvalindo Vadevira? Assim elas ganham o ícone do Corvalindo e abrem aqui com duplo clique.Escolher agoraAgora não');
  assert.deepEqual(linux.depois, { oculta: null, guardado: hoje, escolhas: 0 });
  assert.deepEqual(linux.escolha, { ext: 'xlsx' });
  assert.deepEqual(linux.toasts, ['Não foi possível trocar o programa padrão. Clique com o botão direito em um arquivo e escolha Abrir com → Escolher outro aplicativo.']);
});

test('página Conta no navegador e no macOS: sem linha de programa padrão', async () => {
  const casos = [
    ['ua=windows', ['Programa'], false],
    ['desktop&ua=mac', ['Programa', 'Versão do programa', 'Atualizações'], true],
  ];
  for (const [busca, chaves, verificar] of casos) {
    await abrir(busca);
    const r = await p.evaluate(() => {
      if (window.roteiro) roteiro['plugin:app|version'] = '<0.4.20>';
      criar('pdf');
      conta();
      return {
        titulo: document.querySelector('#conta h1').textContent,
        chaves: [...document.querySelectorAll('#conta .acct-row .k')].map((k) => k.textContent),
        programa: document.querySelector('#conta .acct-row .v').textContent,
        verificar: !!document.querySelector('#conta [data-upd="check"]'),
        avisos: document.querySelector('#conta .acct-btn:last-child [data-acct="avisos"]')?.textContent,
        padrao: !!document.querySelector('#conta [data-pad]'),
      };
    });
    assert.deepEqual(r, { titulo: 'Conta', chaves, programa: 'Corvalindo PDF e Selarium', verificar, avisos: 'Avisos legais de terceiros', padrao: false }, busca);
  }
});

test('avisos legais: texto escapado num pre, fecha com Fechar, ✕ e Escape; arquivo ausente dá a frase de reserva', async () => {
  await abrir('');
  const semArquivo = await p.evaluate(async () => {
    criar();
    conta();
    clicar('#conta [data-acct="avisos"]');
    // The box opens after the file's fetch fails, which takes longer on a
    // busy machine. Frames, not timers: this page's clock is a fake one.
    for (let i = 0; i < 600 && !document.querySelector('.avisos-txt'); i++) await new Promise((r) => requestAnimationFrame(r));
    const texto = document.querySelector('.avisos-txt').textContent;
    document.querySelector('.dialog.avisos .df .ok').click();
    return { texto, abertos: document.querySelectorAll('.overlay').length };
  });
  assert.deepEqual(semArquivo, { texto: 'Não foi possível carregar o arquivo de avisos legais.', abertos: 0 });

  await p.route('**/avisos-terceiros.txt', (rota) => rota.fulfill({ contentType: 'text/plain; charset=utf-8', body: 'pako 1.0.11 <MIT> & zlib' }));
  const r = await p.evaluate(async () => {
    const abrirAvisos = async () => {
      await sp.mostrarAvisosLegais();
      return document.querySelector('.dialog.avisos');
    };
    const caixa = await abrirAvisos();
    const visto = {
      rotulo: caixa.getAttribute('aria-label'),
      titulo: caixa.querySelector('.dh .t').textContent,
      pre: caixa.querySelector('pre.avisos-txt').innerHTML,
      // Nothing inside is focused on opening; the box itself holds the keys.
      foco: document.activeElement === caixa,
    };
    caixa.querySelector('.dh .x').click();
    const depoisX = document.querySelectorAll('.overlay').length;
    const outra = await abrirAvisos();
    outra.querySelector('.df .ok').focus();
    outra.querySelector('.df .ok').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    return { visto, depoisX, depoisEsc: document.querySelectorAll('.overlay').length };
  });
  await p.unroute('**/avisos-terceiros.txt');
  assert.deepEqual(r, {
    visto: { rotulo: 'Avisos legais', titulo: 'Avisos legais de bibliotecas de terceiros', pre: 'pako 1.0.11 &lt;MIT&gt; &amp; zlib', foco: true },
    depoisX: 0,
    depoisEsc: 0,
  });
});

test('valores compartilhados: resposta do programa, e leitura direta só quando o comando não existe', async () => {
  await abrir('desktop&ua=linux');
  const r = await p.evaluate(async () => {
    const DESCONHECIDO = (cmd) => ({ erro: `comando desconhecido: ${cmd}` });
    roteiro['plugin:path|resolve_directory'] = '/home/ana';
    roteiro['plugin:path|join'] = ({ paths }) => paths.join('/');
    const casos = [];
    const ler = async (nome, respostaHost, arquivo) => {
      roteiro.ler_compartilhado = respostaHost;
      roteiro['plugin:fs|exists'] = arquivo !== undefined;
      roteiro['plugin:fs|read_text_file'] = arquivo;
      chamadas.length = 0;
      const valor = await sp.lerCompartilhado(nome);
      casos.push([nome, valor, chamadas.map((c) => c.cmd).filter((c) => c.startsWith('plugin:fs')), chamadas.find((c) => c.cmd === 'plugin:fs|read_text_file')?.args.path]);
    };
    await ler('recuperacao.json', '  {"a":1}\n', 'ignorado');
    await ler('recuperacao.json', null, '{"a":2}');
    await ler('recuperacao.json', { erro: 'sem pasta pessoal' }, '{"a":3}');
    await ler('recuperacao.json', DESCONHECIDO('ler_compartilhado'), '\n{"a":4}\n');
    await ler('recuperacao.json', DESCONHECIDO('ler_compartilhado'), undefined);
    await ler('../.ssh/id_rsa', DESCONHECIDO('ler_compartilhado'), 'segredo');

    const gravacoes = [];
    const gravar = async (nome, respostaHost, falhaFs) => {
      roteiro.gravar_compartilhado = respostaHost;
      roteiro['plugin:fs|mkdir'] = falhaFs ? { erro: 'disco cheio' } : null;
      roteiro['plugin:fs|write_text_file'] = null;
      chamadas.length = 0;
      const ok = await sp.gravarCompartilhado(nome, 'palavra');
      gravacoes.push([nome, ok, chamadas.map((c) => [c.cmd, c.args])]);
    };
    await gravar('certificados.json', null);
    await gravar('certificados.json', { erro: 'nome não permitido' });
    await gravar('certificados.json', DESCONHECIDO('gravar_compartilhado'));
    await gravar('certificados.json', DESCONHECIDO('gravar_compartilhado'), true);
    await gravar('/etc/passwd', DESCONHECIDO('gravar_compartilhado'));
    return { casos, gravacoes };
  });
  assert.deepEqual(r.casos, [
    ['recuperacao.json', '{"a":1}', [], undefined],
    ['recuperacao.json', null, [], undefined],
    ['recuperacao.json', null, [], undefined],
    ['recuperacao.json', '{"a":4}', ['plugin:fs|exists', 'plugin:fs|read_text_file'], '/home/ana/.corvalindo/recuperacao.json'],
    ['recuperacao.json', null, ['plugin:fs|exists'], undefined],
    ['../.ssh/id_rsa', null, [], undefined],
  ]);
  const cmds = (g) => g[2].map(([c]) => c);
  assert.deepEqual(r.gravacoes.map((g) => [g[0], g[1], cmds(g)]), [
    ['certificados.json', true, ['gravar_compartilhado']],
    ['certificados.json', false, ['gravar_compartilhado']],
    ['certificados.json', true, ['gravar_compartilhado', 'plugin:path|resolve_directory', 'plugin:path|join', 'plugin:path|join', 'plugin:fs|mkdir', 'plugin:fs|write_text_file']],
    ['certificados.json', false, ['gravar_compartilhado', 'plugin:path|resolve_directory', 'plugin:path|join', 'plugin:path|join', 'plugin:fs|mkdir']],
    ['/etc/passwd', false, ['gravar_compartilhado']],
  ]);
  assert.deepEqual(r.gravacoes[0][2][0][1], { nome: 'certificados.json', texto: 'palavra\n' });
  const direta = r.gravacoes[2][2];
  assert.deepEqual(direta[4][1], { path: '/home/ana/.corvalindo', options: { recursive: true } });
  assert.deepEqual(direta[5][1], { path: '/home/ana/.corvalindo/certificados.json', contents: 'palavra\n', options: { append: false } });
});
