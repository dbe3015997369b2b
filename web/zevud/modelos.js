// "Meus modelos": the user's templates. A template is an ordinary .docx
// written by the DOCX writer, with a small PNG drawing of its first page
// beside it. Inside the desktop host they are files in the folder
// "modelos" of the shared folder (~/.corvalindo/modelos); in a plain
// browser they are records of an IndexedDB database. Also here: the
// schematic thumbnail, the dialogs of saving as a template, new documents
// from a template or a file, and the grid and menu of the page "Novo".
import { choose, dialog, esc, icon, openMenu } from '../shared/uiComum.js';
import { detalheErro, extensao, hospedeiro } from '../shared/io.js';
import { PX_PER_CM, backgroundOnPage, contentWidthPx, pageSizePx, placeBackground } from './modelo.js';

export const PASTA_MODELOS = 'modelos';
export const ARQUIVO_PADRAO = 'padrao.txt';
export const BANCO_MODELOS = 'corvalindo-modelos';
export const LOJA_MODELOS = 'modelos';
export const CHAVE_PADRAO_NAVEGADOR = 'crvl.modelo.padrao';
const PASTA_COMPARTILHADA = '.corvalindo';

/** Longest template name, in characters. */
export const TAMANHO_NOME = 80;
/** A template file above this many bytes is not read. */
export const LIMITE_MODELO = 200 * 1024 * 1024;
/** A thumbnail above this many bytes is left out. */
export const LIMITE_MINIATURA = 2 * 1024 * 1024;
/** At most this many templates are listed. */
export const MAXIMO_MODELOS = 1000;
const LIMITE_PADRAO = 4096;
const PEDACO_BASE64 = 32768;

export const ERROS_BANCO = Object.freeze({
  semBanco: 'Este navegador não permite guardar modelos.',
  abrir: 'Não foi possível abrir o armazenamento de modelos.',
  transacao: 'Erro ao acessar os modelos.',
});

/**
 * A name fit to be a file name in the template folder: the characters
 * \ / : * ? " < > | and control characters become blanks, runs of white
 * space one blank, trimmed, trailing dots and blanks removed, at most 80
 * characters. '' when nothing is left.
 */
export function cleanTemplateName(nome) {
  let t = String(nome ?? '')
    .replace(/[\\/:*?"<>|\u0000-\u001f\u007f]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .replace(/[.\s]+$/, '');
  t = Array.from(t).slice(0, TAMANHO_NOME).join('');
  return t.replace(/[.\s]+$/, '');
}

/** True when `nome` is a stored template's name as it stands (nothing to clean). */
export function nomeValido(nome) {
  return typeof nome === 'string' && nome !== '' && cleanTemplateName(nome) === nome;
}

/** The name proposed when saving a document as a template. */
export function nomeProposto(tituloDocumento) {
  const t = String(tituloDocumento ?? '').trim();
  return /^Documento\d*$/.test(t) || t === '' ? 'Papel timbrado' : t;
}

const colacao = new Intl.Collator('pt-BR');
const mesmoNome = (a, b) => a.localeCompare(b, 'pt-BR', { sensitivity: 'accent' }) === 0
  || a.toLocaleLowerCase('pt-BR') === b.toLocaleLowerCase('pt-BR');

/** Bytes as a PNG data URL, Base64 made in chunks. */
export function pngDataUrl(bytes) {
  let bin = '';
  for (let i = 0; i < bytes.length; i += PEDACO_BASE64) {
    bin += String.fromCharCode.apply(null, bytes.subarray(i, i + PEDACO_BASE64));
  }
  return `data:image/png;base64,${btoa(bin)}`;
}

function bytesDeDataUrl(url) {
  const m = /^data:image\/png;base64,([A-Za-z0-9+/=]*)$/.exec(String(url ?? ''));
  if (!m) return null;
  const bin = atob(m[1]);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return bytes;
}

async function paraBytes(dados) {
  if (dados instanceof Uint8Array) return dados;
  if (dados instanceof ArrayBuffer) return new Uint8Array(dados);
  return new Uint8Array(await dados.arrayBuffer());
}

function ordenar(lista, padrao) {
  lista.sort((a, b) => colacao.compare(a.name, b.name));
  for (const m of lista) m.isDefault = padrao != null && m.name === padrao;
  return lista;
}

/**
 * Templates as files of `<home>/.corvalindo/modelos` through the host's
 * plugins (`h`: {fs, caminho}; the shell module by default).
 */
export function armazemDesktop(h = null) {
  const plugins = async () => h ?? hospedeiro();
  async function pasta() {
    const { fs, caminho } = await plugins();
    const dir = await caminho.join(await caminho.pastaPessoal(), PASTA_COMPARTILHADA, PASTA_MODELOS);
    await fs.mkdir(dir, { recursive: true });
    return dir;
  }
  // Names reach the disk only once they are checked: nothing leaves the folder.
  async function arquivo(dir, nome, ext) {
    if (!nomeValido(nome)) throw new Error('Nome de modelo inválido.');
    const { caminho } = await plugins();
    return caminho.join(dir, `${nome}${ext}`);
  }
  async function lerLimitado(caminho, limite) {
    const { fs } = await plugins();
    const info = await fs.stat(caminho);
    if (!info?.isFile || !(info.size <= limite)) return null;
    return fs.readFile(caminho);
  }

  async function nomesGuardados(dir) {
    const { fs } = await plugins();
    const entradas = await fs.readDir(dir);
    const nomes = [];
    for (const e of entradas ?? []) {
      if (nomes.length >= MAXIMO_MODELOS) break;
      if (e?.isDirectory || typeof e?.name !== 'string' || extensao(e.name) !== 'docx') continue;
      const nome = e.name.slice(0, -5);
      if (nomeValido(nome)) nomes.push(nome);
    }
    return nomes;
  }

  const armazem = {
    async getDefaultTemplate() {
      try {
        const { fs, caminho } = await plugins();
        const alvo = await caminho.join(await pasta(), ARQUIVO_PADRAO);
        if (!(await fs.exists(alvo))) return null;
        const info = await fs.stat(alvo);
        if (!(info?.size <= LIMITE_PADRAO)) return null;
        const nome = (await fs.readTextFile(alvo)).trim();
        return nomeValido(nome) ? nome : null;
      } catch {
        return null;
      }
    },
    async setDefaultTemplate(nome) {
      const { fs, caminho } = await plugins();
      const alvo = await caminho.join(await pasta(), ARQUIVO_PADRAO);
      if (nome == null) {
        if (await fs.exists(alvo)) await fs.remove(alvo);
        return;
      }
      if (!nomeValido(nome)) throw new Error('Nome de modelo inválido.');
      await fs.writeTextFile(alvo, `${nome}\n`);
    },
    async listTemplates() {
      try {
        const padrao = await armazem.getDefaultTemplate();
        const dir = await pasta();
        const { fs } = await plugins();
        const nomes = await nomesGuardados(dir);
        const lista = await Promise.all(nomes.map(async (name) => {
          let thumb = null;
          try {
            const png = await arquivo(dir, name, '.png');
            if (await fs.exists(png)) {
              const bytes = await lerLimitado(png, LIMITE_MINIATURA);
              if (bytes) thumb = pngDataUrl(bytes);
            }
          } catch { /* listed without its picture */ }
          return { name, thumb, isDefault: false };
        }));
        return ordenar(lista, padrao);
      } catch {
        return [];
      }
    },
    async acharModelo(nome) {
      const limpo = cleanTemplateName(nome);
      if (!limpo) return null;
      try {
        const nomes = await nomesGuardados(await pasta());
        return nomes.find((n) => n === limpo) ?? nomes.find((n) => mesmoNome(n, limpo)) ?? null;
      } catch {
        return null;
      }
    },
    async templateExists(nome) {
      return (await armazem.acharModelo(nome)) != null;
    },
    async readTemplate(nome) {
      try {
        const dir = await pasta();
        return await lerLimitado(await arquivo(dir, nome, '.docx'), LIMITE_MODELO);
      } catch {
        return null;
      }
    },
    async saveTemplate(nome, docx, miniatura, { substitui = null } = {}) {
      const limpo = cleanTemplateName(nome);
      if (!limpo) throw new Error('Dê um nome ao modelo.');
      const { fs } = await plugins();
      const dir = await pasta();
      await fs.writeFile(await arquivo(dir, limpo, '.docx'), await paraBytes(docx));
      const png = await arquivo(dir, limpo, '.png');
      const bytes = miniatura ? bytesDeDataUrl(miniatura) : null;
      try {
        if (bytes) await fs.writeFile(png, bytes);
        else if (await fs.exists(png)) await fs.remove(png);
      } catch { /* a template without a picture is still a template */ }
      // The one replaced differs only in case: on a folder that tells
      // the two apart it is still there, and goes now.
      if (substitui && substitui !== limpo && nomeValido(substitui)) {
        const nomes = await nomesGuardados(dir);
        if (nomes.includes(substitui) && nomes.includes(limpo)) await removerArquivos(dir, substitui);
        if ((await armazem.getDefaultTemplate()) === substitui) await armazem.setDefaultTemplate(limpo);
      }
      return limpo;
    },
    async deleteTemplate(nome) {
      const dir = await pasta();
      await removerArquivos(dir, nome);
      if ((await armazem.getDefaultTemplate()) === nome) await armazem.setDefaultTemplate(null);
    },
  };

  async function removerArquivos(dir, nome) {
    const { fs } = await plugins();
    for (const ext of ['.docx', '.png']) {
      const alvo = await arquivo(dir, nome, ext);
      if (await fs.exists(alvo)) await fs.remove(alvo);
    }
  }

  return armazem;
}

/**
 * Templates as records {name, data, thumb, at} of the IndexedDB database
 * "corvalindo-modelos"; the default's name in local storage.
 */
export function armazemNavegador({ idb = globalThis.indexedDB, armazenamento = globalThis.localStorage } = {}) {
  function abrir() {
    return new Promise((ok, falha) => {
      if (!idb) {
        falha(new Error(ERROS_BANCO.semBanco));
        return;
      }
      let pedido;
      try {
        pedido = idb.open(BANCO_MODELOS, 1);
      } catch {
        falha(new Error(ERROS_BANCO.abrir));
        return;
      }
      pedido.onupgradeneeded = () => {
        const banco = pedido.result;
        if (!banco.objectStoreNames.contains(LOJA_MODELOS)) banco.createObjectStore(LOJA_MODELOS, { keyPath: 'name' });
      };
      pedido.onsuccess = () => ok(pedido.result);
      pedido.onerror = () => falha(new Error(ERROS_BANCO.abrir));
      pedido.onblocked = () => falha(new Error(ERROS_BANCO.abrir));
    });
  }

  // One transaction on a freshly opened database, closed when it completes.
  async function transacao(modo, trabalho) {
    const banco = await abrir();
    return new Promise((ok, falha) => {
      let resultado;
      let tx;
      try {
        tx = banco.transaction(LOJA_MODELOS, modo);
        const loja = tx.objectStore(LOJA_MODELOS);
        trabalho(loja, (r) => { resultado = r; });
      } catch {
        banco.close();
        falha(new Error(ERROS_BANCO.transacao));
        return;
      }
      tx.oncomplete = () => { banco.close(); ok(resultado); };
      tx.onerror = () => { banco.close(); falha(new Error(ERROS_BANCO.transacao)); };
      tx.onabort = () => { banco.close(); falha(new Error(ERROS_BANCO.transacao)); };
    });
  }

  const pedir = (req, guardar, transformar = (x) => x) => { req.onsuccess = () => guardar(transformar(req.result)); };

  const armazem = {
    async getDefaultTemplate() {
      try {
        const nome = armazenamento?.getItem(CHAVE_PADRAO_NAVEGADOR);
        return nomeValido(nome) ? nome : null;
      } catch {
        return null;
      }
    },
    async setDefaultTemplate(nome) {
      if (nome == null) armazenamento?.removeItem(CHAVE_PADRAO_NAVEGADOR);
      else armazenamento?.setItem(CHAVE_PADRAO_NAVEGADOR, nome);
    },
    async listTemplates() {
      try {
        const padrao = await armazem.getDefaultTemplate();
        const registros = await transacao('readonly', (loja, guardar) => pedir(loja.getAll(undefined, MAXIMO_MODELOS), guardar));
        const lista = (registros ?? []).filter((r) => nomeValido(r?.name)).map((r) => ({
          name: r.name,
          thumb: typeof r.thumb === 'string' && r.thumb.startsWith('data:image/png') && r.thumb.length <= LIMITE_MINIATURA * 1.4 ? r.thumb : null,
          isDefault: false,
        }));
        return ordenar(lista, padrao);
      } catch {
        return [];
      }
    },
    async nomes() {
      return transacao('readonly', (loja, guardar) => pedir(loja.getAllKeys(undefined, MAXIMO_MODELOS), guardar));
    },
    async acharModelo(nome) {
      const limpo = cleanTemplateName(nome);
      if (!limpo) return null;
      try {
        const nomes = (await armazem.nomes()).filter((n) => typeof n === 'string');
        return nomes.find((n) => n === limpo) ?? nomes.find((n) => mesmoNome(n, limpo)) ?? null;
      } catch {
        return null;
      }
    },
    async templateExists(nome) {
      return (await armazem.acharModelo(nome)) != null;
    },
    async readTemplate(nome) {
      try {
        const r = await transacao('readonly', (loja, guardar) => pedir(loja.get(String(nome)), guardar));
        if (!r?.data) return null;
        const bytes = await paraBytes(r.data);
        return bytes.byteLength <= LIMITE_MODELO ? bytes : null;
      } catch {
        return null;
      }
    },
    async saveTemplate(nome, docx, miniatura, { substitui = null } = {}) {
      const limpo = cleanTemplateName(nome);
      if (!limpo) throw new Error('Dê um nome ao modelo.');
      const data = await paraBytes(docx);
      const registro = { name: limpo, data, at: Date.now() };
      if (miniatura) registro.thumb = miniatura;
      await transacao('readwrite', (loja) => {
        loja.put(registro);
        if (substitui && substitui !== limpo) loja.delete(substitui);
      });
      if (substitui && substitui !== limpo && (await armazem.getDefaultTemplate()) === substitui) {
        await armazem.setDefaultTemplate(limpo);
      }
      return limpo;
    },
    async deleteTemplate(nome) {
      await transacao('readwrite', (loja) => loja.delete(String(nome)));
      if ((await armazem.getDefaultTemplate()) === nome) await armazem.setDefaultTemplate(null);
    },
  };
  return armazem;
}

// ---- Thumbnail -----------------------------------------------------------

const CM = PX_PER_CM;

function textoDoBloco(no, contarOutros) {
  let n = 0;
  const visitar = (x) => {
    if (!x || typeof x !== 'object') return;
    if (x.type === 'text') {
      n += typeof x.text === 'string' ? x.text.length : 0;
      return;
    }
    if (Array.isArray(x.content)) {
      for (const c of x.content) visitar(c);
    } else if (contarOutros && x !== no) {
      n += 3;
    }
  };
  visitar(no);
  return n;
}

function imagensDe(blocos, fontes) {
  const visitar = (x, fundo) => {
    if (fundo > 64 || !x || typeof x !== 'object') return;
    if (x.type === 'image' && typeof x.attrs?.src === 'string') fontes.add(x.attrs.src);
    if (Array.isArray(x.content)) for (const c of x.content) visitar(c, fundo + 1);
  };
  for (const b of Array.isArray(blocos) ? blocos : []) visitar(b, 0);
}

function carregarImagem(src) {
  return new Promise((ok) => {
    const img = new Image();
    img.onload = () => ok(img);
    img.onerror = () => ok(null);
    img.src = src;
  });
}

/** x of something `w` wide in a column at `x0`, `largura` wide, by its alignment. */
function alinhar(alinhamento, x0, largura, w) {
  if (alinhamento === 'center') return x0 + (largura - w) / 2;
  if (alinhamento === 'right') return x0 + largura - w;
  return x0;
}

function blocosDaCelula(celula) {
  return Array.isArray(celula?.content) ? celula.content : [];
}

/**
 * Lays out header or footer blocks in the column at x0, `largura` wide,
 * from `topo`; draws them when `ctx` is given. Returns the height used.
 */
function desenharBlocos(ctx, blocos, x0, largura, topo, s, imagens, fundo = 0) {
  let y = topo;
  if (fundo > 16) return 0;
  for (const b of Array.isArray(blocos) ? blocos : []) {
    if (!b || typeof b !== 'object') continue;
    if (b.type === 'image') {
      const wAttr = Number(b.attrs?.width) > 0 ? Number(b.attrs.width) : 120;
      const hAttr = Number(b.attrs?.height) > 0 ? Number(b.attrs.height) : 60;
      const w = Math.min(wAttr * s, largura);
      const h = w * (hAttr / wAttr);
      const img = imagens.get(b.attrs?.src);
      if (ctx && img) ctx.drawImage(img, alinhar(b.attrs?.align, x0, largura, w), y, w, h);
      y += h + 2;
    } else if (b.type === 'table') {
      const linha = Array.isArray(b.content) ? b.content[0] : null;
      const celulas = Array.isArray(linha?.content) ? linha.content : [];
      const larguras = celulas.map((c) => {
        const cw = Array.isArray(c?.attrs?.colwidth) ? c.attrs.colwidth.reduce((a, v) => a + (Number(v) || 0), 0) : 0;
        return cw > 0 ? cw : 0;
      });
      const todas = larguras.every((v) => v > 0);
      const soma = larguras.reduce((a, v) => a + v, 0);
      let x = x0;
      let alto = 0;
      celulas.forEach((c, i) => {
        const parte = todas && soma > 0 ? largura * (larguras[i] / soma) : largura / celulas.length;
        alto = Math.max(alto, desenharBlocos(ctx, blocosDaCelula(c), x, parte, y, s, imagens, fundo + 1));
        x += parte;
      });
      y += alto;
    } else {
      const n = textoDoBloco(b, true);
      if (n > 0 && ctx) {
        const w = Math.min(largura, n * 2.1 * s * 2);
        ctx.fillStyle = '#9a9a9a';
        ctx.fillRect(alinhar(b.attrs?.textAlign, x0, largura, w), y, w, 2);
      }
      y += 4;
    }
  }
  return y - topo;
}

/**
 * A schematic picture of the first page of a `DocumentSnapshot` as a PNG
 * data URL: letterhead pictures, header and footer drawn small, the body
 * as grey bars. '' when it cannot be drawn.
 */
export async function templateThumbnail(snap, largura = 150, altura = 212) {
  try {
    const page = snap?.page ?? {};
    const hf = snap?.hf ?? {};
    const { w: pw, h: ph } = pageSizePx(page);
    const s = Math.min(largura / pw, altura / ph);
    if (!(s > 0) || !Number.isFinite(s)) return '';
    const canvas = document.createElement('canvas');
    canvas.width = Math.round(pw * s);
    canvas.height = Math.round(ph * s);
    const ctx = canvas.getContext('2d');
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    const cabecalho = hf.diffFirst ? hf.firstHeader : hf.header;
    const rodape = hf.diffFirst ? hf.firstFooter : hf.footer;
    const camadas = (Array.isArray(hf.bg) ? hf.bg : []).filter((c) => c && typeof c.src === 'string' && backgroundOnPage(c, 0));

    const fontes = new Set(camadas.map((c) => c.src));
    imagensDe(cabecalho, fontes);
    imagensDe(rodape, fontes);
    const imagens = new Map();
    await Promise.all([...fontes].map(async (src) => {
      const img = await carregarImagem(src);
      if (img) imagens.set(src, img);
    }));

    for (const camada of camadas) {
      const img = imagens.get(camada.src);
      if (!img) continue;
      const caixa = placeBackground({ ...camada, nw: camada.nw || img.naturalWidth, nh: camada.nh || img.naturalHeight }, pw, ph);
      ctx.drawImage(img, caixa.x * s, caixa.y * s, caixa.w * s, caixa.h * s);
    }

    const x0 = (Number(page.left) || 0) * CM * s;
    const coluna = contentWidthPx(page) * s;
    const dist = (v) => (Number.isFinite(Number(v)) ? Number(v) : 1.25) * CM * s;
    desenharBlocos(ctx, cabecalho, x0, coluna, dist(hf.headerDist), s, imagens);
    const altoRodape = desenharBlocos(null, rodape, x0, coluna, 0, s, imagens);
    desenharBlocos(ctx, rodape, x0, coluna, canvas.height - dist(hf.footerDist) - altoRodape, s, imagens);

    let y = Math.max((Number(page.top) || 0) * CM * s, 4);
    let barras = 0;
    ctx.fillStyle = '#cfcfcf';
    for (const b of Array.isArray(snap?.doc?.content) ? snap.doc.content : []) {
      if (barras >= 15) break;
      if (b?.type !== 'paragraph' && b?.type !== 'heading') continue;
      const n = textoDoBloco(b, false);
      if (n === 0) {
        y += 4;
        continue;
      }
      const total = n * 2.1 * s * 2;
      const linhas = Math.min(3, Math.ceil(total / coluna));
      for (let i = 0; i < linhas && barras < 15; i++) {
        const resto = total - (linhas - 1) * coluna;
        const w = i < linhas - 1 || resto <= 0 || resto >= coluna ? coluna : resto;
        ctx.fillRect(x0, y, w, 2);
        y += 4;
        barras++;
      }
      y += 2;
    }
    ctx.strokeStyle = '#c9c9c9';
    ctx.lineWidth = 1;
    ctx.strokeRect(0.5, 0.5, canvas.width - 1, canvas.height - 1);
    return canvas.toDataURL('image/png');
  } catch {
    return '';
  }
}

// ---- The document operations and the backstage ----------------------------

const OK = [{ id: 'ok', label: 'OK', primary: true }];
const centro = (el) => {
  const r = el.getBoundingClientRect();
  return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
};
const ERROS_INTERNOS = ['TypeError', 'RangeError', 'ReferenceError', 'SyntaxError', 'InternalError'];
function textoDoErro(e, padrao) {
  if (e && ERROS_INTERNOS.includes(e.name)) {
    console.error(e);
    return padrao;
  }
  return detalheErro(e) || padrao;
}
const aviso = (titulo, texto) => choose(titulo, `<p>${esc(texto).replace(/\n/g, '<br>')}</p>`, OK);

export const FILTRO_DE_ARQUIVO = Object.freeze([{ name: 'Documento ou modelo do Word', ext: ['docx', 'dotx'] }]);

const VAZIO = 'Você ainda não tem modelos. Para criar um, deixe o documento com o papel timbrado do escritório e use '
  + '<b>Arquivo → Salvar como → Modelo (papel timbrado)</b>.';

const ESTILO = `.tpl .thumb{display:flex;align-items:center;justify-content:center;overflow:hidden;position:relative}
.tpl .thumb img.mini{max-width:100%;max-height:100%}
.tpl .tpl-mais{position:absolute;top:4px;right:4px;border:1px solid var(--ribbon-line);background:#fff;border-radius:3px;padding:0 6px;cursor:pointer;line-height:18px}
.tpl .tpl-n{margin-top:6px;font-size:12px;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
.tpl .tpl-padrao{display:inline-block;margin-left:6px;padding:0 5px;border-radius:3px;background:var(--accent);color:#fff;font-size:10px}
.tpl .tpl-sub{font-size:11px;color:#666}
.tpl-meus{margin-top:22px}
.tpl-grid .bs-vazio{max-width:520px}`;

function instalarEstilo() {
  if (document.getElementById('estilo-modelos')) return;
  const el = document.createElement('style');
  el.id = 'estilo-modelos';
  el.textContent = ESTILO;
  document.head.append(el);
}

/** The page "Novo": blank, from a file, and the grid of "Meus modelos" (filled later). */
export function paginaNovo() {
  instalarEstilo();
  return '<h1>Novo</h1><div class="tpl-grid">'
    + '<div class="tpl" data-bs="newdoc" title="Documento em branco"><div class="thumb"></div><div class="tpl-n">Documento em branco</div></div>'
    + '<div class="tpl" data-bs="fromfile" title="Escolha o papel timbrado ou modelo (.docx ou .dotx) que você já tem">'
    + `<div class="thumb">${icon('letterhead', 'L')}</div><div class="tpl-n">Novo a partir de arquivo…</div>`
    + '<div class="tpl-sub">Abrir um papel timbrado ou modelo do computador</div></div></div>'
    + '<h2 class="tpl-meus">Meus modelos</h2><div class="tpl-grid" id="meusModelos"><p class="bs-vazio">Carregando…</p></div>';
}

function tile(m) {
  const figura = m.thumb ? `<img class="mini" alt="" src="${esc(m.thumb)}">` : icon('letterhead', 'L');
  return `<div class="tpl" data-bs="tpl" data-name="${esc(m.name)}" title="Criar um documento novo a partir deste modelo">`
    + `<div class="thumb">${figura}<button type="button" class="tpl-mais" data-bs="tplmenu" data-name="${esc(m.name)}" title="Mais opções">⋯</button></div>`
    + `<div class="tpl-n">${esc(m.name)}${m.isDefault ? '<span class="tpl-padrao">padrão</span>' : ''}</div></div>`;
}

/**
 * The templates of the page's application object `app` (lifecycle
 * `ciclo`, frame `moldura`, `io`, `desktop`, `armazenamento`). `armazem`
 * replaces the store (tests).
 */
export function criarModelos(app, { armazem = null } = {}) {
  const store = armazem ?? (app.desktop ? armazemDesktop() : armazemNavegador({ armazenamento: app.armazenamento ?? undefined }));
  const toast = (t) => app.moldura.mostrarToast(t);
  let geracao = 0;
  // One console line per step: the host prints it in its diagnostic mode only.
  const diag = (evento, dados) => console.info(`zevud: ${evento} ${JSON.stringify(dados)}`);

  async function renderMyTemplates() {
    const grade = document.getElementById('meusModelos');
    if (!grade || !app.moldura.backstageAberto?.()) return;
    const minha = ++geracao;
    grade.innerHTML = '<p class="bs-vazio">Carregando…</p>';
    const lista = await store.listTemplates();
    if (minha !== geracao || !grade.isConnected) return;
    grade.innerHTML = lista.length ? lista.map(tile).join('') : `<p class="bs-vazio">${VAZIO}</p>`;
    requestAnimationFrame(() => diag('modelos', {
      lista: lista.map((m) => ({ nome: m.name, padrao: m.isDefault, miniatura: Boolean(m.thumb) })),
      alvos: Object.fromEntries([...grade.querySelectorAll('[data-bs]')].map((el) => [`${el.dataset.bs}:${el.dataset.name}`, centro(el)])),
    }));
  }

  /** The bytes of the default template, or null when none is set or it cannot be read. */
  async function bytesDoPadrao() {
    const nome = await store.getDefaultTemplate();
    return nome ? store.readTemplate(nome) : null;
  }

  async function saveAsTemplate() {
    app.fecharEditorCabecalho?.();
    const resposta = dialog({
      title: 'Salvar como modelo',
      html: '<p class="nota">O modelo guarda o texto, a página, o cabeçalho, o rodapé e a imagem de fundo deste documento. '
        + 'Ele aparece em <b>Arquivo → Novo → Meus modelos</b>.</p>',
      fields: [{ id: 'nome', label: 'Nome do modelo:', value: nomeProposto(app.ciclo.estado.documentTitle) }],
    });
    requestAnimationFrame(() => {
      const caixa = document.querySelector('.overlay');
      diag('modelo-dialogo', {
        nome: nomeProposto(app.ciclo.estado.documentTitle),
        alvos: { ok: centro(caixa.querySelector('.ok')), campo: centro(caixa.querySelector('[data-campo="nome"]')) },
      });
    });
    const r = await resposta;
    if (!r) return false;
    const nome = cleanTemplateName(r.nome);
    if (!nome) {
      toast('Dê um nome ao modelo');
      return false;
    }
    const existente = await store.acharModelo(nome);
    if (existente) {
      const escolha = await choose('Salvar como modelo', `<p>${esc(`Já existe um modelo chamado “${existente}”. Deseja substituí-lo?`)}</p>`, [
        { id: 'substituir', label: 'Substituir', primary: true }, { id: 'cancelar', label: 'Cancelar' },
      ]);
      if (escolha !== 'substituir') return false;
    }
    try {
      const snap = app.ciclo.snapshot();
      const { exportDocx } = await import('./escritorDocx.js');
      const { blob } = await exportDocx(snap, nome);
      const miniatura = await templateThumbnail(snap);
      await store.saveTemplate(nome, blob, miniatura, { substitui: existente });
      toast(`Modelo “${nome}” salvo em Meus modelos`);
      diag('modelo-salvo', { nome, miniatura: Boolean(miniatura) });
      return true;
    } catch (e) {
      await aviso('Não foi possível salvar o modelo', textoDoErro(e, 'O modelo não pôde ser gravado.'));
      return false;
    }
  }

  async function newFromTemplate(nome) {
    if (!(await app.ciclo.confirmNew())) return false;
    const bytes = await store.readTemplate(nome);
    if (!bytes) {
      await aviso('Modelo', 'Não foi possível ler este modelo. Ele pode ter sido apagado.');
      return false;
    }
    try {
      await app.ciclo.loadAsNew(bytes);
      return true;
    } catch (e) {
      await aviso('Não foi possível criar o documento', textoDoErro(e, 'O modelo não pôde ser lido.'));
      return false;
    }
  }

  async function newFromFile() {
    const ref = await app.io.openFile(FILTRO_DE_ARQUIVO);
    if (!ref) return false;
    if (!['docx', 'dotx'].includes(extensao(ref.name))) {
      await aviso('Novo a partir de arquivo', 'Escolha um arquivo do Word (.docx ou .dotx).');
      return false;
    }
    if (!(await app.ciclo.confirmNew())) return false;
    try {
      await app.ciclo.loadAsNew(ref.data);
      return true;
    } catch (e) {
      app.ciclo.indicador('Erro ao abrir');
      await aviso('Não foi possível abrir', textoDoErro(e, 'Não foi possível ler este documento.'));
      return false;
    }
  }

  async function templateMenu(ancora, nome) {
    const padrao = await store.getDefaultTemplate();
    const mudar = async (fn) => {
      try {
        await fn();
      } catch (e) {
        await aviso('Meus modelos', textoDoErro(e, 'Não foi possível alterar os modelos.'));
      }
      await renderMyTemplates();
    };
    requestAnimationFrame(() => diag('modelo-menu', {
      nome,
      alvos: Object.fromEntries([...document.querySelectorAll('.menu .mi')].map((el) => [el.textContent.trim(), centro(el)])),
    }));
    openMenu(ancora, [
      { label: 'Criar documento a partir deste modelo', run: () => newFromTemplate(nome) },
      padrao === nome
        ? { label: 'Não usar como modelo padrão', run: () => mudar(() => store.setDefaultTemplate(null)) }
        : { label: 'Usar como modelo padrão dos documentos novos', run: () => mudar(() => store.setDefaultTemplate(nome)) },
      { sep: true },
      {
        label: 'Excluir',
        run: async () => {
          const r = await choose('Excluir modelo', `<p>${esc(`Excluir o modelo “${nome}”? Os documentos já criados a partir dele não são afetados.`)}</p>`, [
            { id: 'excluir', label: 'Excluir', primary: true }, { id: 'cancelar', label: 'Cancelar' },
          ]);
          if (r === 'excluir') await mudar(() => store.deleteTemplate(nome));
        },
      },
    ], { minWidth: 280 });
    // Pop-ups stand below the backstage, which this menu opens from.
    const menu = document.querySelector('body > .menu.popup');
    if (menu) menu.style.zIndex = '1600';
  }

  return { store, renderMyTemplates, saveAsTemplate, newFromTemplate, newFromFile, templateMenu, bytesDoPadrao };
}
