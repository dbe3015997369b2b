// The sign dialog and its option panels in chromium, with the browser form
// of the certificate section and PKCS#12 files made by openssl: profile
// filtering, the stamp options and hints, folder-name models on a frozen
// clock, the whole road of signing a PDF (checked by pdfsig, qpdf and
// pdftoppm on pages turned every way), the location check, the .p7s roads
// (openssl cms, the report by pdftotext), the failures, and texts from
// certificates shown as text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { criarBancada, documento } from '../fixtures/pades-ferramentas.js';
import { documentoPaginas, linhas, raster72 } from '../carimbo/paginas-de-teste.js';
import { aVista } from '../testes/aVista.js';

const AQUI = dirname(fileURLToPath(import.meta.url));

const ENTRADA = `
import { abrirAssinar } from './assinar.js';
import { painelPerfil, painelCarimbo, painelDestino, CHAVES } from './paineis.js';
import { abrirPfx } from '../assinatura/pfx.js';

const de64 = (d) => Uint8Array.from(atob(d), (c) => c.charCodeAt(0));
let para64 = (u8) => { let s = ''; for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode(...u8.subarray(i, i + 0x8000)); return btoa(s); };
window.proximos = [];
window.salvos = [];
window.showOpenFilePicker = async () => {
  const { name, dados } = window.proximos.shift();
  return [{ name, getFile: async () => new File([de64(dados)], name) }];
};
window.showSaveFilePicker = async ({ suggestedName }) => {
  if (window.cancelarSalvar) throw new DOMException('cancelado', 'AbortError');
  const name = suggestedName;
  return { name, createWritable: async () => ({
    write: async (blob) => { window.salvos.push({ name, dados: para64(new Uint8Array(await blob.arrayBuffer())) }); },
    close: async () => {}, abort: async () => {},
  }) };
};
// A desktop folder tree in memory for the destinations that write beside the original.
window.disco = new Map();
const ambiente = {
  desktop: true, janela: window,
  fs: {
    exists: async (c) => window.disco.has(c),
    mkdir: async () => {},
    writeFile: async (c, b) => {
      if (window.falharRelatorio && /_relatorio_assinatura/.test(c)) throw new Error('disco cheio');
      window.disco.set(c, para64(new Uint8Array(b)));
    },
  },
};
window.teste = {
  limpar() {
    localStorage.clear();
    document.querySelectorAll('.overlay').forEach((o) => o.remove());
    document.body.replaceChildren();
    Object.assign(window, { salvos: [], proximos: [], assinados: [], conferidos: [], avisos: [], toasts: [], aberturas: 0, pedidosLocal: [], proximoLocal: null, disco: new Map(), falharRelatorio: false, cancelarSalvar: false });
  },
  guardar: (chave, valor) => localStorage.setItem(chave, typeof valor === 'string' ? valor : JSON.stringify(valor)),
  ler: (chave) => localStorage.getItem(chave),
  abrir({ arquivo, desktopFalso = false, hora } = {}) {
    const agora = () => (hora ? new Date(hora) : new Date());
    abrirAssinar({
      arquivo: arquivo && { nome: arquivo.nome, bytes: de64(arquivo.dados), path: arquivo.path },
      toast: (t) => window.toasts.push(t),
      posicionar: async (pedido) => { window.pedidosLocal.push(pedido); return window.proximoLocal ?? null; },
      aoAssinar: (r) => window.assinados.push({ nome: r.nome, mime: r.mime, ref: { name: r.ref.name, path: r.ref.path }, perfilId: r.perfilId, dados: para64(r.bytes) }),
      servicos: {
        desktop: false,
        agora,
        ambiente: desktopFalso ? ambiente : undefined,
        mostrarConferencia: (nome, conf) => window.conferidos.push({ nome, tipo: conf.tipo, situacoes: conf.assinaturas.map((a) => a.situacao), integridade: conf.assinaturas.map((a) => a.integridade) }),
        seletor: { abrirPfx: (b, s) => { window.aberturas++; return abrirPfx(b, s); } },
      },
    });
  },
  // the panels on their own
  paineis({ hora, info = null } = {}) {
    document.body.replaceChildren();
    const perfil = painelPerfil();
    const carimbo = painelCarimbo({ documento: async () => null, info: () => info, perfil: () => null, aviso: (t) => window.avisos.push(t) });
    const destino = painelDestino({ agora: () => new Date(hora) });
    document.body.append(perfil.el, carimbo.el, destino.el);
    window.p = { perfil, carimbo, destino };
  },
  opcoesPerfil: () => [...document.querySelectorAll('.sg-perfil-lista option')].map((o) => [o.value, o.disabled, o.textContent]),
  chaves: CHAVES,
};
`;

const b64 = (u8) => Buffer.from(u8).toString('base64');
const de64 = (t) => new Uint8Array(Buffer.from(t, 'base64'));

const oficina = criarOficina();
const bancada = criarBancada();
let modulo;
let p;
let fulano;
before(async () => {
  fulano = b64(oficina.pfx({ outros: ['intermediaria', 'raiz'] }));
  modulo = await abrirModuloDeTeste(ENTRADA, AQUI);
  p = modulo.pagina;
});
after(async () => {
  await modulo?.fechar();
  oficina.fechar();
  bancada.fechar();
});

const limpar = () => p.evaluate(() => window.teste.limpar());
const janela = (nome) => p.evaluate((n) => window[n], nome);

// The message box titled `titulo` (the topmost): its text, markup and buttons.
async function caixa(titulo) {
  await p.waitForFunction((t) => [...document.querySelectorAll('.dialog.msgbox .dh .t')].some((e) => e.textContent === t), titulo);
  return p.evaluate((t) => {
    const d = [...document.querySelectorAll('.dialog.msgbox')].find((e) => e.querySelector('.dh .t').textContent === t);
    return { corpo: d.querySelector('.db').innerText, html: d.querySelector('.db').innerHTML, botoes: [...d.querySelectorAll('[data-escolha]')].map((b) => b.textContent) };
  }, titulo);
}
const apertar = (rotulo) => p.click(`.dialog.msgbox [data-escolha]:text-is("${rotulo}")`);
const botaoPrincipal = () => p.evaluate(() => document.querySelector('.sg-dialog .df .ok').textContent);
const mensagem = () => p.evaluate(() => document.querySelector('.sg-msg')?.innerText ?? '');

// Whether the message element `seletor` is seen with the dialog's body
// scrolled to its top, far from the end of a body taller than its view.
async function mensagemAVista(seletor) {
  const corpoMaisAlto = await p.evaluate(() => {
    const corpo = document.querySelector('.sg-dialog .sg-corpo');
    corpo.scrollTop = 0;
    return corpo.scrollHeight > corpo.clientHeight + 100;
  });
  assert.ok(corpoMaisAlto, 'the body is taller than its view');
  const vista = await p.$eval(seletor, aVista);
  assert.ok(vista.visivel, JSON.stringify(vista));
}

// Picks a certificate file in the section, types its password and presses Enter twice.
async function abrirCertificado(pfx = fulano, senha = 'segredo') {
  await p.evaluate((d) => window.proximos.push({ name: 'fulano.pfx', dados: d }), pfx);
  await p.click('.sg-cp .sg-escolher');
  await p.waitForFunction(() => document.querySelector('.sg-cp .sg-arq').textContent === 'fulano.pfx');
  await p.fill('.sg-senha', senha);
  await p.focus('.sg-senha');
  await p.keyboard.press('Enter');
  await p.keyboard.press('Enter');
  await p.waitForFunction(() => document.querySelector('.sg-dialog .df .ok').textContent === 'Assinar e salvar…'
    || document.querySelector('.sg-msg .sg-erro') != null);
}

test('the profile list follows the document kind; a forced choice is not stored', async () => {
  await limpar();
  await p.evaluate(() => window.teste.guardar(window.teste.chaves.perfil, 'pdf-adobe'));
  await p.evaluate(() => window.teste.paineis({ hora: '2026-12-14T09:41:00' }));
  const estado = () => p.evaluate(() => ({ lista: window.teste.opcoesPerfil(), escolhido: window.p.perfil.perfil().id, guardado: window.teste.ler(window.teste.chaves.perfil) }));
  let e = await estado();
  assert.equal(e.escolhido, 'pdf-adobe');
  assert.ok(e.lista.every(([, desligado]) => !desligado));
  assert.match(e.lista.find(([id]) => id === 'pdf-pades')[2], / — compatível \(a confirmar no sistema\)$/);

  await p.evaluate(() => window.p.perfil.filtrar('p7'));
  e = await estado();
  const desligados = e.lista.filter(([, d]) => d).map(([id, , texto]) => [id, texto.replace(/^.*?( \(só|\ \(não)/, '$1')]);
  assert.deepEqual(desligados, [
    ['serpro-arquivo', ' (não serve para acrescentar assinatura em .p7s)'],
    ['pdf-tjrj', ' (só para PDF)'], ['pdf-serpro', ' (só para PDF)'], ['pdf-adobe', ' (só para PDF)'], ['pdf-pades', ' (só para PDF)'],
  ]);
  assert.deepEqual([e.escolhido, e.guardado], ['pjeoffice', 'pdf-adobe']);

  await p.evaluate(() => window.p.perfil.filtrar('outro'));
  e = await estado();
  assert.deepEqual(e.lista.filter(([, d]) => d).map(([id]) => id), ['pdf-tjrj', 'pdf-serpro', 'pdf-adobe', 'pdf-pades']);
  // a user's choice is stored
  await p.selectOption('.sg-perfil-lista', 'serpro-arquivo');
  assert.equal((await estado()).guardado, 'serpro-arquivo');
});

test('stamp options: a fixed page 0 is the last, empty sizes are none, a stored manual place must be chosen again', async () => {
  await limpar();
  await p.evaluate(() => {
    window.teste.guardar(window.teste.chaves.carimbo, { ativo: true, modo: 'detalhado', pagina: 3, posicao: 'superior-centro', largura: 0, campos: { marca: true, serie: false } });
    window.teste.guardar(window.teste.chaves.lugar, { lugar: 'fixo' });
    window.teste.paineis({ hora: '2026-12-14T09:41:20' });
  });
  let o = await p.evaluate(() => window.p.carimbo.opcoes());
  assert.deepEqual([o.pagina, o.posicao, o.lugar, 'largura' in o, 'altura' in o, o.campos.marca, o.campos.serie, o.campos.titular],
    [3, 'superior-centro', 'fixo', false, false, true, false, true]);
  await p.fill('.sg-pagina', '0');
  await p.fill('.sg-largura', '0');
  o = await p.evaluate(() => window.p.carimbo.opcoes());
  assert.equal(o.pagina, -1);
  assert.equal('largura' in o, false);
  await p.fill('.sg-pagina', '-4');
  await p.evaluate(() => window.p.carimbo.opcoes());
  assert.equal(JSON.parse(await p.evaluate(() => window.teste.ler(window.teste.chaves.carimbo))).pagina, 0);

  // stamp off: no options, the area dimmed and disabled
  await p.uncheck('.sg-carimbo-ativo');
  assert.equal(await p.evaluate(() => window.p.carimbo.opcoes()), null);
  assert.deepEqual(await p.evaluate(() => [document.querySelector('.sg-carimbo-opcoes').style.opacity, document.querySelector('.sg-largura').disabled]), ['0.5', true]);

  await p.evaluate(() => {
    window.teste.guardar(window.teste.chaves.lugar, { lugar: 'manual' });
    window.teste.paineis({ hora: '2026-12-14T09:41:20' });
  });
  assert.deepEqual(await p.evaluate(() => [window.p.carimbo.lugar(), window.p.carimbo.faltaEscolher()]), ['manual', true]);
  assert.equal(await p.evaluate(() => document.querySelector('.sg-local-txt').textContent),
    'Nenhum local escolhido ainda: clique no botão e marque o local sobre a página.');
  // asking for a place without a document leaves the placement as it was
  assert.equal(await p.evaluate(() => window.p.carimbo.escolherLocal()), false);
  assert.deepEqual(await janela('avisos'), ['Escolha primeiro o PDF que será assinado.']);
  assert.equal(await p.evaluate(() => window.p.carimbo.lugar()), 'manual');
});

test('line hints: free text first, then the summarised mode, then what the certificate lacks', async () => {
  await limpar();
  await p.evaluate(() => {
    window.teste.guardar(window.teste.chaves.carimbo, { ativo: true });
    window.teste.paineis({ hora: '2026-12-14T09:41:20', info: { titular: 'FULANO', documento: null, oab: null, tipo: 'e-CPF A1', emissor: 'AC', serie: '1', serieCompleta: '1', validoDe: new Date(), validoAte: new Date() } });
  });
  const dicas = () => p.evaluate(() => Object.fromEntries([...document.querySelectorAll('.sg-campos label')]
    .map((l) => [l.dataset.campo, [l.classList.contains('desligada'), l.title.slice(0, 12), l.querySelector('input').disabled]])));
  let d = await dicas();
  assert.deepEqual(d.oab, [true, 'Este certific', false].map((v, i) => (i === 1 ? 'Este certifi' : v)));
  assert.deepEqual(d.documento.slice(0, 2), [true, 'Este certifi']);
  assert.deepEqual(d.serie, [false, '', false]);

  await p.check('input[value="resumido"]');
  d = await dicas();
  for (const c of ['certificado', 'serie', 'validade', 'oab', 'algoritmo', 'validar']) assert.deepEqual(d[c], [true, 'Não aparece ', true], c);
  assert.deepEqual(d.documento.slice(0, 2), [true, 'Este certifi']);
  assert.deepEqual(d.titular, [false, '', false]);

  await p.fill('.sg-texto-livre', 'Assinado em audiência');
  d = await dicas();
  assert.ok(Object.values(d).every(([g, t]) => g && t === 'Com “Texto l'), JSON.stringify(d));
  await p.fill('.sg-texto-livre', '  ');
  d = await dicas();
  assert.deepEqual(d.oab, [true, 'Não aparece ', true]);
  assert.deepEqual(d.titular, [false, '', false]);
});

test('folder names: a typed suggestion is a model expanded at signing time; one changed letter makes it a name', async () => {
  await limpar();
  await p.evaluate(() => {
    window.teste.guardar(window.teste.chaves.destino, { modo: 'pasta-nova', nome: 'x' });
    window.teste.paineis({ hora: '2026-12-14T09:41:00' });
  });
  const sugestoes = await p.evaluate(() => [...document.querySelectorAll('.sg-destino datalist option')].map((o) => o.value));
  assert.deepEqual(sugestoes, ['Assinados', 'Assinados 2026-12-14', 'Assinados 09h41', 'Assinados 2026-12-14 09h41']);
  await p.fill('.sg-nome-pasta', 'Assinados 09h41');
  await p.press('.sg-nome-pasta', 'Tab');
  const guardado = () => p.evaluate(() => JSON.parse(window.teste.ler(window.teste.chaves.destino)));
  assert.deepEqual(await guardado(), { modo: 'pasta-nova', modelo: 'hora', copiar: false });
  const escolha = await p.evaluate(() => window.p.destino.escolha(new Date('2026-12-14T10:07:00')));
  assert.deepEqual(escolha, { modo: 'pasta-nova', nome: 'Assinados 10h07', copiar: false, pai: null });
  // expanded again for the time of the next dialog
  await p.evaluate(() => window.teste.paineis({ hora: '2026-12-15T16:02:00' }));
  assert.equal(await p.inputValue('.sg-nome-pasta'), 'Assinados 16h02');

  await p.fill('.sg-nome-pasta', 'Assinados 16h03');
  await p.press('.sg-nome-pasta', 'Tab');
  assert.deepEqual(await guardado(), { modo: 'pasta-nova', nome: 'Assinados 16h03', copiar: false });
  await p.fill('.sg-nome-pasta', '<>:|?*');
  await p.press('.sg-nome-pasta', 'Tab');
  assert.equal(await p.inputValue('.sg-nome-pasta'), 'Assinados');
  assert.equal(await p.evaluate(() => document.querySelector('.sg-pai-nome').textContent), '(a pasta do original; sem ela, será pedida ao assinar)');
  await p.evaluate(() => window.p.destino.pastaDoOriginal('/home/ana/Processos'));
  assert.equal(await p.evaluate(() => document.querySelector('.sg-pai-nome').textContent), '/home/ana/Processos (a pasta do original)');
});

// The stamp on the signed page stands where the unsigned page is white, and nothing else changed.
function carimboEmEspacoLivre(antes, depois, rotulo) {
  let x0 = Infinity; let y0 = Infinity; let x1 = -1; let y1 = -1;
  for (let y = 0; y < antes.altura; y++) {
    for (let x = 0; x < antes.largura; x++) {
      if (Math.abs(antes.cinza[y * antes.largura + x] - depois.cinza[y * depois.largura + x]) > 40) {
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
    }
  }
  assert.ok(x1 - x0 > 100 && y1 - y0 > 40, `${rotulo}: a stamp is drawn (${x0},${y0})-(${x1},${y1})`);
  let manchados = 0;
  for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) if (antes.cinza[y * antes.largura + x] < 250) manchados++;
  assert.equal(manchados, 0, `${rotulo}: the stamp covers no content`);
}

test('the road: open, sign a PDF with an automatic stamp, save, verify; pages turned every way', async () => {
  // text over the top half and a block in the unturned page's bottom-right corner
  const conteudo = `${linhas(25)} 0 g 380 30 200 180 re f`;
  for (const giro of [0, 90, 180, 270]) {
    await limpar();
    const pdf = documentoPaginas([conteudo], { dicionario: () => `/Rotate ${giro}` });
    await p.evaluate(([d]) => {
      window.teste.guardar(window.teste.chaves.perfil, 'pdf-pades');
      window.teste.abrir({ arquivo: { nome: 'contrato.pdf', dados: d } });
    }, [b64(pdf)]);
    const antes = await p.evaluate(() => ({
      escolher: document.querySelector('.sg-doc-escolher') != null,
      nota: document.querySelector('.sg-doc-nota').textContent,
      carimbo: !document.querySelector('.sg-carimbo').hidden,
      relatorio: !document.querySelector('.sg-relatorio').hidden,
    }));
    assert.deepEqual(antes, { escolher: false, nota: `Será criado: contrato_assinado.pdf (${Math.max(1, Math.round(pdf.length / 1024))} KB)`, carimbo: true, relatorio: false });
    assert.equal(await botaoPrincipal(), 'Abrir certificado');
    await p.check('.sg-carimbo-ativo');
    await abrirCertificado();
    assert.equal(await janela('aberturas'), 1, 'Enter twice opens the certificate once');
    assert.deepEqual(await janela('salvos'), [], 'the first press only opens');
    assert.match(await p.evaluate(() => document.querySelector('.sg-painel').innerText), /FULANO/);

    await p.click('.sg-dialog .df .ok');
    const pronta = await caixa('Assinatura pronta');
    assert.match(pronta.corpo, /^O documento foi assinado: contrato_assinado\.pdf \(\d+ KB\)\.$/);
    assert.deepEqual(pronta.botoes, ['Salvar como…', 'Cancelar']);
    await apertar('Salvar como…');
    const sucesso = await caixa('Documento assinado');
    assert.match(sucesso.corpo, /Pronto\. Assinado por .+ com o perfil “PDF assinado — PAdES ICP-Brasil”\.\n+contrato_assinado\.pdf$/);
    assert.deepEqual(sucesso.botoes, ['Conferir a assinatura', 'Fechar'], 'no "Abrir pasta" in a browser');
    await apertar('Conferir a assinatura');
    await p.waitForFunction(() => window.assinados.length === 1);
    const [salvo] = await janela('salvos');
    const [assinado] = await janela('assinados');
    assert.equal(salvo.name, 'contrato_assinado.pdf');
    assert.deepEqual([assinado.nome, assinado.mime, assinado.ref.name, assinado.perfilId], ['contrato_assinado.pdf', 'application/pdf', 'contrato_assinado.pdf', 'pdf-pades']);
    assert.equal(assinado.dados, salvo.dados);
    const conf = (await janela('conferidos'))[0];
    assert.deepEqual([conf.tipo, conf.integridade], ['pdf', ['ok']]);
    assert.deepEqual(await janela('toasts'), ['Documento assinado']);
    assert.equal(await p.locator('.sg-dialog').count(), 0, 'the dialog closes before the caller is told');

    const bytes = de64(salvo.dados);
    const sig = bancada.pdfsig(bytes, { dump: false });
    assert.ok(sig.assinaturas.length === 1 && sig.assinaturas[0].valida && sig.assinaturas[0].total, sig.texto);
    assert.ok(bancada.qpdf(bytes).ok, bancada.qpdf(bytes).saida);
    carimboEmEspacoLivre(raster72(pdf), raster72(bytes), `${giro}°`);
  }
});

test('a stamp that covers content: "Escolher outro lugar", then a free place signs on the next pass', async () => {
  await limpar();
  const pdf = documentoPaginas(['0 g 300 20 295 200 re f']);
  await p.evaluate(([d]) => {
    window.teste.guardar(window.teste.chaves.perfil, 'pdf-adobe');
    window.teste.guardar(window.teste.chaves.carimbo, { ativo: true, posicao: 'inferior-direita' });
    window.teste.guardar(window.teste.chaves.lugar, { lugar: 'fixo' });
    window.proximoLocal = { pagina: 1, esquerda: 40, topo: 800, largura: 240, altura: 80 };
    window.teste.abrir({ arquivo: { nome: 'peticao.pdf', dados: d } });
  }, [b64(pdf)]);
  await abrirCertificado();
  await p.click('.sg-dialog .df .ok');
  const cobre = await caixa('O carimbo vai cobrir conteúdo');
  assert.match(cobre.corpo, /^Neste local o carimbo cobre parte do conteúdo da página \(cerca de \d+% da área dele\)\.\n+Fixa: página 1 \(última\), .+\.$/);
  assert.deepEqual(cobre.botoes, ['Assinar mesmo assim', 'Escolher outro lugar']);
  await apertar('Escolher outro lugar');
  await caixa('Assinatura pronta');
  const [pedido] = await janela('pedidosLocal');
  assert.equal(pedido.atual.pagina, 1, 'the decided rectangle is the suggestion');
  await apertar('Salvar como…');
  await caixa('Documento assinado');
  await apertar('Fechar');
  await p.waitForFunction(() => window.assinados.length === 1);
  const bytes = de64((await janela('salvos'))[0].dados);
  assert.ok(bancada.pdfsig(bytes, { dump: false }).assinaturas[0]?.valida);
  const depois = raster72(bytes);
  const antes = raster72(pdf);
  // the stamp is at the chosen place (top-left), nothing changed in the block
  let mudou = 0;
  for (let y = 42; y < 42 + 80; y++) for (let x = 40; x < 280; x++) if (Math.abs(antes.cinza[y * antes.largura + x] - depois.cinza[y * depois.largura + x]) > 40) mudou++;
  assert.ok(mudou > 500, `stamp at the chosen place (${mudou})`);
});

test('manual placement without a place: nothing signed until one is chosen', async () => {
  await limpar();
  await p.evaluate(([d]) => {
    window.teste.guardar(window.teste.chaves.perfil, 'pdf-adobe');
    window.teste.guardar(window.teste.chaves.carimbo, { ativo: true });
    window.teste.guardar(window.teste.chaves.lugar, { lugar: 'manual' });
    window.teste.abrir({ arquivo: { nome: 'peticao.pdf', dados: d } });
  }, [b64(documento())]);
  await abrirCertificado();
  await p.click('.sg-dialog .df .ok');
  await p.waitForFunction(() => document.querySelector('.sg-msg').textContent.startsWith('Escolha o local'));
  assert.equal(await mensagem(), 'Escolha o local do carimbo na página (ou marque “Automática”) para assinar.');
  await mensagemAVista('.sg-msg > .nota');
  assert.equal(await janela('pedidosLocal').then((l) => l.length), 1);
  assert.deepEqual(await janela('salvos'), []);
});

test('.p7s roads: a detached signature of any file, a co-signed .p7s beside its original with its report', async () => {
  await limpar();
  const peticao = new TextEncoder().encode('Petição inicial.\n');
  await p.evaluate(() => {
    window.teste.guardar(window.teste.chaves.perfil, 'serpro-arquivo');
    window.teste.abrir({});
  });
  assert.equal(await p.evaluate(() => document.querySelector('.sg-doc-nome').textContent), 'Nenhum arquivo escolhido');
  await abrirCertificado();
  await p.click('.sg-dialog .df .ok');
  assert.equal(await mensagem(), 'Escolha o documento que será assinado.');
  await p.evaluate((d) => window.proximos.push({ name: 'peticao.txt', dados: d }), b64(peticao));
  await p.click('.sg-doc-escolher');
  await p.waitForFunction(() => document.querySelector('.sg-doc-nome').textContent === 'peticao.txt');
  const estado = await p.evaluate(() => ({
    carimbo: document.querySelector('.sg-carimbo').hidden, relatorio: document.querySelector('.sg-relatorio').hidden,
    nota: document.querySelector('.sg-doc-nota').textContent, perfil: document.querySelector('.sg-perfil-lista').value,
  }));
  assert.deepEqual(estado, { carimbo: true, relatorio: false, nota: 'Será criado: peticao.txt.p7s (1 KB)', perfil: 'serpro-arquivo' });
  await p.click('.sg-dialog .df .ok');
  await caixa('Assinatura pronta');
  await apertar('Salvar como…');
  await caixa('Documento assinado');
  await apertar('Conferir a assinatura');
  await p.waitForFunction(() => window.assinados.length === 1);
  const [salvo] = await janela('salvos');
  assert.equal(salvo.name, 'peticao.txt.p7s');
  const v = bancada.openssl(de64(salvo.dados), peticao);
  assert.ok(v.ok, v.saida);
  const conf = (await janela('conferidos'))[0];
  assert.deepEqual([conf.tipo, conf.integridade], ['p7s', ['ok']], 'verified against the document');

  // an attached .p7s beside its original: same name numbered, report next to it, a failed report keeps the signature
  for (const falhar of [false, true]) {
    await limpar();
    const anexado = (await import('../assinatura/perfis.js')).perfilPorId('pjeoffice');
    const { abrirPfx } = await import('../assinatura/pfx.js');
    const { assinarComPerfil } = await import('../assinatura/perfis.js');
    const a = await abrirPfx(de64(fulano), 'segredo');
    const contrato = (await assinarComPerfil(anexado, { nome: 'contrato.pdf', bytes: documento() }, a)).bytes;
    a.liberar();
    await p.evaluate(([d, f]) => {
      window.teste.guardar(window.teste.chaves.perfil, 'pdf-adobe');
      window.teste.guardar(window.teste.chaves.destino, { modo: 'ao-lado', nome: 'Assinados' });
      window.disco.set('/processos/contrato.p7s', d);
      window.falharRelatorio = f;
      window.teste.abrir({ arquivo: { nome: 'contrato.p7s', dados: d, path: '/processos/contrato.p7s' }, desktopFalso: true });
    }, [b64(contrato), falhar]);
    const lista = await p.evaluate(() => window.teste.opcoesPerfil().filter(([, d]) => !d).map(([id]) => id));
    assert.deepEqual(lista, ['pjeoffice', 'projudi-tjgo', 'serpro-arquivo-anexado']);
    assert.equal(await p.evaluate(() => document.querySelector('.sg-perfil-lista').value), 'pjeoffice');
    assert.deepEqual(await p.evaluate(() => [document.querySelector('.sg-carimbo').hidden, document.querySelector('.sg-relatorio').hidden]), [true, false]);
    await p.check('.sg-relatorio input');
    await abrirCertificado();
    await p.click('.sg-dialog .df .ok');
    const sucesso = await caixa('Documento assinado');
    assert.match(sucesso.corpo, /\/processos\/contrato \(2\)\.p7s$/);
    assert.equal(await mensagem(), falhar ? 'A assinatura foi salva, mas o relatório não: Não foi possível concluir: disco cheio' : '');
    await apertar('Fechar');
    await p.waitForFunction(() => window.assinados.length === 1);
    const disco = new Map(await p.evaluate(() => [...window.disco]));
    assert.deepEqual([...disco.keys()].sort(), falhar
      ? ['/processos/contrato (2).p7s', '/processos/contrato.p7s']
      : ['/processos/contrato (2).p7s', '/processos/contrato.p7s', '/processos/contrato_relatorio_assinatura.pdf']);
    const cms = de64(disco.get('/processos/contrato (2).p7s'));
    const arquivoCms = bancada.arquivo('c.p7s', cms);
    const conteudo = execFileSync('openssl', ['cms', '-verify', '-inform', 'DER', '-binary', '-in', arquivoCms,
      '-CAfile', join(bancada.pasta, 'ancoras.pem'), '-purpose', 'any']);
    assert.deepEqual(new Uint8Array(conteudo), documento(), 'openssl accepts it and gives the document back');
    const impresso = execFileSync('openssl', ['cms', '-cmsout', '-inform', 'DER', '-in', arquivoCms, '-print']).toString();
    const infos = impresso.slice(impresso.indexOf('signerInfos:'));
    assert.equal((infos.match(/^ {8}version: 1$/gm) ?? []).length, 2, 'two signers');
    if (!falhar) {
      const relatorio = bancada.arquivo('r.pdf', de64(disco.get('/processos/contrato_relatorio_assinatura.pdf')));
      const texto = execFileSync('pdftotext', ['-layout', relatorio, '-']).toString();
      assert.match(texto, /Relatório de assinatura/);
      assert.match(texto, /contrato\.p7s/);
      assert.match(texto, /SHA-256 assinado: +[0-9a-f]{64}/);
    }
  }
});

test('failures: an expired certificate asks first, a PDF certified against changes is refused and nothing is written', async () => {
  await limpar();
  const vencido = b64(oficina.pfx({ chave: 'outra', certificado: 'vencido', outros: ['intermediaria', 'raiz'] }));
  await p.evaluate(([d]) => {
    window.teste.guardar(window.teste.chaves.perfil, 'pdf-adobe');
    window.teste.abrir({ arquivo: { nome: 'a.pdf', dados: d } });
  }, [b64(documento())]);
  await abrirCertificado(vencido);
  assert.match(await p.evaluate(() => document.querySelector('.sg-painel .sg-erro').textContent), /VENCEU em 01\/01\/2021/);
  await p.click('.sg-dialog .df .ok');
  const c = await caixa('Certificado vencido');
  assert.match(c.html, /O certificado venceu em <b>01\/01\/2021<\/b>\. Documentos assinados com ele não serão aceitos pelos tribunais\. Assinar mesmo assim\?/);
  assert.deepEqual(c.botoes, ['Assinar mesmo assim', 'Cancelar']);
  await apertar('Cancelar');
  await p.waitForFunction(() => !document.querySelector('.dialog.msgbox'));
  assert.deepEqual(await janela('salvos'), []);

  await limpar();
  const certificado = documento({
    catalogo: '/Perms<</DocMDP 10 0 R>>',
    extras: { 10: '<</Type/Sig/Filter/Adobe.PPKLite/Reference[<</Type/SigRef/TransformMethod/DocMDP/TransformParams<</Type/TransformParams/P 1/V/1.2>>>>]>>' },
  });
  await p.evaluate(([d]) => {
    window.teste.guardar(window.teste.chaves.perfil, 'pdf-adobe');
    window.teste.abrir({ arquivo: { nome: 'certificado.pdf', dados: d } });
  }, [b64(certificado)]);
  await abrirCertificado();
  await p.click('.sg-dialog .df .ok');
  await p.waitForSelector('.sg-msg .sg-erro');
  assert.match(await mensagem(), /^Este PDF foi assinado com certificação que proíbe qualquer alteração \(DocMDP nível 1\)/);
  assert.match(await mensagem(), /Detalhes técnicos \(para o suporte\)/);
  assert.equal(await p.evaluate(() => document.querySelector('.sg-msg details pre').textContent.split('\n')[0]), 'Etapa: assinar com o perfil pdf-adobe');
  await mensagemAVista('.sg-msg > .sg-erro');
  assert.deepEqual([await botaoPrincipal(), await p.evaluate(() => document.querySelector('.sg-dialog .df .ok').disabled)], ['Assinar e salvar…', false]);
  assert.deepEqual(await janela('salvos'), []);
});

test('texts from certificates and files enter the dialogs as text', async () => {
  await limpar();
  const hostil = '<img src=x onerror=window.invadido=1>';
  const pem = join(oficina.pasta, 'hostil.pem');
  execFileSync('openssl', ['req', '-x509', '-new', '-key', oficina.chave('outra'), '-subj', `/CN=${hostil}`, '-days', '3650', '-out', pem]);
  const pfx = b64(oficina.pfx({ chave: 'outra', certificado: pem }));
  const nome = '<b>x</b>.txt';
  await p.evaluate(([d, n]) => {
    window.teste.guardar(window.teste.chaves.perfil, 'pjeoffice');
    window.teste.abrir({ arquivo: { nome: n, dados: d } });
  }, [b64(new TextEncoder().encode('x')), nome]);
  await abrirCertificado(pfx);
  await p.click('.sg-dialog .df .ok');
  const pronta = await caixa('Assinatura pronta');
  assert.equal(pronta.corpo, 'O documento foi assinado: <b>x</b>.txt.p7s (1 KB).');
  await apertar('Salvar como…');
  const sucesso = await caixa('Documento assinado');
  assert.ok(sucesso.corpo.includes(`Assinado por ${hostil} com o perfil`), sucesso.corpo);
  assert.ok(sucesso.corpo.includes('<b>x</b>.txt.p7s'));
  await apertar('Fechar');
  assert.equal(await p.evaluate(() => window.invadido), undefined);
  assert.equal(await p.evaluate(() => document.querySelectorAll('img').length), 0);
  assert.deepEqual(p.erros, []);
});

test('in the dialog, what does not apply stays hidden and the stamp lines left out are grey', async () => {
  await limpar();
  await p.evaluate(() => window.teste.guardar(window.teste.chaves.carimbo, { ativo: true }));
  await p.evaluate(() => window.teste.abrir());
  const relatorioVisivel = () => p.evaluate(() => document.querySelector('.sg-dialog .sg-relatorio').checkVisibility());
  // the report box only for the .p7s profiles
  for (const [id, visivel] of [['pdf-tjrj', false], ['pdf-serpro', false], ['pdf-adobe', false], ['pdf-pades', false], ['pjeoffice', true]]) {
    await p.selectOption('.sg-dialog .sg-perfil-lista', id);
    assert.equal(await relatorioVisivel(), visivel, id);
  }
  await p.selectOption('.sg-dialog .sg-perfil-lista', 'pdf-pades');
  await p.check('.sg-dialog input[value="resumido"]');
  const cores = await p.evaluate(() => [...document.querySelectorAll('.sg-dialog .sg-campos label')]
    .map((l) => [l.classList.contains('desligada'), getComputedStyle(l).color]));
  assert.ok(cores.some(([desligada]) => desligada) && cores.some(([desligada]) => !desligada), JSON.stringify(cores));
  for (const [desligada, cor] of cores) assert.equal(cor === 'rgb(154, 154, 154)', desligada, JSON.stringify(cores));
});
