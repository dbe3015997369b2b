// Damaged copies of the DOCX fixtures must either read or fail with
// ErroDocx: never a TypeError, a RangeError or a library's English message.
// What reads must be a document the editor's schema accepts, with no
// number that is not finite. Two kinds of damage: bytes of the package
// changed or cut short, and the XML parts changed in ways that still parse
// (odd attribute values, elements removed or repeated).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import JSZip from 'jszip';
import { DOMParser } from '@xmldom/xmldom';
import { getSchema } from '@tiptap/core';
import { importDocx, ErroDocx } from '../leitorDocx.js';
import { editorExtensions, pageBreak } from '../esquema.js';
import { zip } from '../fixtures/hostis.js';

const PASTA = new URL('../fixtures/docx/', import.meta.url);
const FIXTURES = readdirSync(PASTA).filter((n) => n.endsWith('.docx')).sort().map((n) => new Uint8Array(readFileSync(new URL(n, PASTA))));
const ESQUEMA = getSchema(editorExtensions({ extras: [pageBreak] }));

// A fixed seed keeps every run the same.
function sorteador(semente) {
  let s = semente >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t ^= t + Math.imul(t ^ (t >>> 7), 61 | t);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

const escolher = (lista, sorte) => lista[Math.floor(sorte() * lista.length)];

const VALORES = ['', '-1', '0', '99999999999', '1e308', 'NaN', 'x;background:url(y)', '%1%2%9', 'FFFFFFFFFFFF', '-2147483648', 'ñ'];

/** The XML text with one attribute value replaced, one element dropped or one repeated. */
function mexerNoXml(texto, sorte) {
  const r = sorte();
  if (r < 0.5) {
    const valores = [...texto.matchAll(/="([^"]*)"/g)];
    if (valores.length === 0) return texto;
    const m = escolher(valores, sorte);
    return texto.slice(0, m.index + 2) + escolher(VALORES, sorte) + texto.slice(m.index + m[0].length - 1);
  }
  const vazios = [...texto.matchAll(/<[a-zA-Z][^<>]*\/>/g)];
  const simples = [...texto.matchAll(/<([a-zA-Z][\w:]*)[^<>]*>[^<]*<\/\1>/g)];
  const alvos = [...vazios, ...simples];
  if (alvos.length === 0) return texto;
  const m = escolher(alvos, sorte);
  const depois = r < 0.75 ? '' : m[0].repeat(2);
  return texto.slice(0, m.index) + depois + texto.slice(m.index + m[0].length);
}

async function danificarXml(bytes, sorte) {
  const pacote = await JSZip.loadAsync(bytes);
  const partes = {};
  for (const [nome, arquivo] of Object.entries(pacote.files)) {
    if (!arquivo.dir) partes[nome] = nome.endsWith('.xml') || nome.endsWith('.rels') ? await arquivo.async('string') : await arquivo.async('uint8array');
  }
  const xml = Object.keys(partes).filter((n) => typeof partes[n] === 'string' && n.startsWith('word/'));
  for (let i = 1 + Math.floor(sorte() * 6); i > 0; i--) {
    const nome = escolher(xml, sorte);
    partes[nome] = mexerNoXml(partes[nome], sorte);
  }
  return zip(partes);
}

function danificarBytes(bytes, sorte) {
  const copia = Uint8Array.from(bytes);
  for (let i = 1 + Math.floor(sorte() * 4); i > 0; i--) {
    const p = Math.floor(sorte() * copia.length);
    const r = sorte();
    if (r < 0.45) copia[p] = Math.floor(sorte() * 256);
    else if (r < 0.9) copia[p] ^= 1 << Math.floor(sorte() * 8);
    else return copia.subarray(0, p);
  }
  return copia;
}

function numerosFinitos(valor, caminho = 'doc') {
  if (typeof valor === 'number') assert.ok(Number.isFinite(valor), `${caminho} = ${valor}`);
  else if (valor && typeof valor === 'object') for (const [k, v] of Object.entries(valor)) numerosFinitos(v, `${caminho}.${k}`);
}

async function conferir(danificar, vezes) {
  const sorte = sorteador(20261214);
  let abertos = 0;
  for (let i = 0; i < vezes; i++) {
    const original = FIXTURES[i % FIXTURES.length];
    const bytes = await danificar(original, sorte);
    let lido;
    try {
      lido = await importDocx(bytes, { DOMParser });
    } catch (e) {
      assert.ok(e instanceof ErroDocx, `cópia ${i}: ${e?.stack}`);
      continue;
    }
    abertos++;
    numerosFinitos(lido);
    for (const blocos of [lido.doc.content, lido.hf.header, lido.hf.footer, lido.hf.firstHeader, lido.hf.firstFooter]) {
      if (blocos.length > 0) assert.doesNotThrow(() => ESQUEMA.nodeFromJSON({ type: 'doc', content: blocos }).check(), `cópia ${i}`);
    }
  }
  return abertos;
}

test('pacotes com bytes trocados ou cortados: lidos, ou recusados com ErroDocx', async () => {
  await conferir(danificarBytes, 120);
});

test('partes XML mexidas: lidas dentro do esquema e sem números infinitos, ou recusadas com ErroDocx', async () => {
  const abertos = await conferir(danificarXml, 80);
  // most changes leave a document that still reads: the property is tested on real output
  assert.ok(abertos > 40, `só ${abertos} abriram`);
});
