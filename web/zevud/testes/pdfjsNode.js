// PDF.js in Node for the importer's tests: the same legacy build the pages
// load, with eval off, and the standard fonts read from the package.
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';

const require = createRequire(import.meta.url);
const PASTA_FONTES = join(dirname(require.resolve('pdfjs-dist/package.json')), 'standard_fonts');

/** PDF.js with `getDocument` always passing `isEvalSupported: false`. */
export async function pdfjsNode() {
  const lib = await import('pdfjs-dist/legacy/build/pdf.js');
  const base = lib.default?.getDocument ? lib.default : lib;
  return { ...base, getDocument: (p) => base.getDocument({ ...p, isEvalSupported: false }) };
}

/** The standard-font factory of the pages, reading the package's files. */
export class FabricaFontesNode {
  async fetch({ filename }) {
    return new Uint8Array(await readFile(join(PASTA_FONTES, filename)));
  }
}
