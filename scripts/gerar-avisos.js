// Writes avisos-terceiros.txt: every third-party package whose code or files
// ship in dist/web, with its version, licence, origin and licence text, and
// the licences of the embedded fonts. Built from the packages actually
// installed and bundled, so it cannot drift from what ships.
import { readdir, readFile } from 'node:fs/promises';
import { existsSync, statSync } from 'node:fs';
import { join, relative, resolve, sep } from 'node:path';

const NOME_LICENCA = /^(licen[cs]e|copying|notice)([._-].*)?$/i;
const NOME_LICENCA_EXTRA = /^licen[cs]e[._-]/i;

// The MIT text, for packages that declare MIT but ship no licence file.
const TEXTO_MIT = `Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.`;

// The ISC text, for packages that declare ISC but ship no licence file.
const TEXTO_ISC = `Permission to use, copy, modify, and/or distribute this software for any
purpose with or without fee is hereby granted, provided that the above
copyright notice and this permission notice appear in all copies.

THE SOFTWARE IS PROVIDED "AS IS" AND THE AUTHOR DISCLAIMS ALL WARRANTIES
WITH REGARD TO THIS SOFTWARE INCLUDING ALL IMPLIED WARRANTIES OF
MERCHANTABILITY AND FITNESS. IN NO EVENT SHALL THE AUTHOR BE LIABLE FOR
ANY SPECIAL, DIRECT, INDIRECT, OR CONSEQUENTIAL DAMAGES OR ANY DAMAGES
WHATSOEVER RESULTING FROM LOSS OF USE, DATA OR PROFITS, WHETHER IN AN
ACTION OF CONTRACT, NEGLIGENCE OR OTHER TORTIOUS ACTION, ARISING OUT OF
OR IN CONNECTION WITH THE USE OR PERFORMANCE OF THIS SOFTWARE.`;

const TEXTOS_PADRAO = [
  [/^MIT(\/X11)?$/i, 'MIT', TEXTO_MIT],
  [/^ISC$/i, 'ISC', TEXTO_ISC],
];

const LINHA = '='.repeat(72);

/**
 * The package folder (under the last node_modules) that holds `arquivo`, or
 * null when the file is not inside a package.
 */
export function pastaDoPacote(arquivo) {
  const partes = String(arquivo).split(/[\\/]/);
  const i = partes.lastIndexOf('node_modules');
  if (i < 0 || i + 1 >= partes.length) return null;
  const tamanho = partes[i + 1].startsWith('@') ? 2 : 1;
  if (i + tamanho >= partes.length) return null;
  return partes.slice(0, i + 1 + tamanho).join('/');
}

function origemDe(pkg) {
  const repo = typeof pkg.repository === 'string' ? pkg.repository : pkg.repository?.url;
  const texto = repo || pkg.homepage || '';
  return texto.replace(/^git\+/, '').replace(/^git:\/\//, 'https://').replace(/\.git$/, '');
}

function licencaDe(pkg) {
  if (typeof pkg.license === 'string') return pkg.license;
  if (pkg.license?.type) return pkg.license.type;
  if (Array.isArray(pkg.licenses)) return pkg.licenses.map((l) => l.type ?? l).join(' OR ');
  return '';
}

async function textosLicenca(pasta) {
  const nomes = (await readdir(pasta)).filter((n) => NOME_LICENCA.test(n) && statSync(join(pasta, n)).isFile()).sort();
  const textos = [];
  for (const n of nomes) textos.push((await readFile(join(pasta, n), 'utf8')).trim());
  return textos;
}

/**
 * Describes one installed package: {nome, versao, licenca, origem, texto,
 * semTermos}. A package without a licence file gets the standard text of the
 * licence it declares (MIT, ISC); one that declares none is marked
 * `semTermos`, for the build to warn about.
 */
export async function descreverPacote(pasta) {
  const pkg = JSON.parse(await readFile(join(pasta, 'package.json'), 'utf8'));
  const licenca = licencaDe(pkg);
  const autor = typeof pkg.author === 'string' ? pkg.author : pkg.author?.name;
  let texto = (await textosLicenca(pasta)).join('\n\n');
  let semTermos = false;
  if (!texto) {
    const padrao = TEXTOS_PADRAO.find(([re]) => re.test(licenca));
    if (padrao) {
      texto = `${autor ? `Autor: ${autor}\n` : ''}(o pacote não traz o arquivo da licença; segue o texto padrão da licença ${padrao[1]})\n\n${padrao[2]}`;
    } else {
      semTermos = true;
      texto = `${autor ? `Autor: ${autor}\n` : ''}(o pacote não traz o texto da licença${licenca ? '' : ' nem a declara'}; consulte a origem)`;
    }
  }
  return { nome: pkg.name, versao: pkg.version, licenca: licenca || 'não declarada', origem: origemDe(pkg), texto, semTermos };
}

/**
 * The notices text.
 * @param {object} opcoes
 * @param {string} opcoes.raiz repository root (esbuild's working folder)
 * @param {object} [opcoes.metafile] esbuild's metafile of the pages' build
 * @param {string[]} [opcoes.copias] paths (relative to raiz) of files and folders copied as they are
 * @param {string[]} [opcoes.avisosExtras] text files appended whole (e.g. the fonts' licences)
 * @param {string} [opcoes.versao] the programs' version
 * @param {(texto: string) => void} [opcoes.avisar] told of packages that ship no licence terms
 * @returns {Promise<string>}
 */
export async function gerarAvisos({ raiz, metafile = { inputs: {} }, copias = [], avisosExtras = [], versao = '', avisar = console.warn }) {
  const pastas = new Set();
  for (const entrada of Object.keys(metafile.inputs ?? {})) {
    const p = pastaDoPacote(entrada);
    if (p) pastas.add(resolve(raiz, p));
  }
  const arquivosExtras = [];
  for (const copia of copias) {
    const p = pastaDoPacote(copia);
    if (!p) continue;
    const pasta = resolve(raiz, p);
    pastas.add(pasta);
    // Files that carry their own terms inside a copied folder (fonts, for instance).
    const alvo = resolve(raiz, copia);
    if (existsSync(alvo) && statSync(alvo).isDirectory()) {
      for (const n of (await readdir(alvo)).sort()) {
        if (NOME_LICENCA_EXTRA.test(n)) arquivosExtras.push({ pasta, arquivo: join(alvo, n) });
      }
    }
  }

  const pacotes = new Map();
  const porPasta = new Map();
  for (const pasta of [...pastas].sort()) {
    const d = await descreverPacote(pasta);
    if (d.semTermos) avisar(`avisos-terceiros: ${d.nome}@${d.versao} não traz o texto da licença; confira os termos antes de publicar`);
    const chave = `${d.nome}@${d.versao}`;
    if (!pacotes.has(chave)) pacotes.set(chave, { ...d, arquivos: [] });
    porPasta.set(pasta, pacotes.get(chave));
  }
  for (const { pasta, arquivo } of arquivosExtras) {
    const d = porPasta.get(pasta);
    if (!d.arquivos.includes(arquivo)) d.arquivos.push(arquivo);
  }

  const ordenados = [...pacotes.values()].sort((a, b) => a.nome.localeCompare(b.nome, 'en') || a.versao.localeCompare(b.versao, 'en'));
  const partes = [
    'Avisos legais de bibliotecas de terceiros',
    versao ? `Programas Corvalindo, versão ${versao}` : 'Programas Corvalindo',
    '',
    'Os programas Corvalindo incluem as bibliotecas e fontes de código aberto listadas abaixo,',
    'cada uma com a sua licença. Bibliotecas:',
    '',
    ...ordenados.map((d) => `  ${d.nome} ${d.versao} (${d.licenca})`),
    '',
    ...(avisosExtras.length ? ['As fontes incorporadas e as suas licenças vêm ao final deste arquivo.', ''] : []),
  ];
  for (const d of ordenados) {
    partes.push(LINHA, `${d.nome} ${d.versao}`, `Licença: ${d.licenca}`);
    if (d.origem) partes.push(`Origem: ${d.origem}`);
    partes.push(LINHA, '', d.texto, '');
    for (const arquivo of d.arquivos) {
      partes.push(`--- ${relative(raiz, arquivo).split(sep).join('/').replace(/^.*node_modules\//, '')} ---`, '');
      partes.push((await readFile(arquivo, 'utf8')).trim(), '');
    }
  }
  for (const extra of avisosExtras) {
    const caminho = resolve(raiz, extra);
    partes.push(LINHA, (await readFile(caminho, 'utf8')).trim(), '');
  }
  return `${partes.join('\n').replace(/\r\n/g, '\n')}\n`;
}
