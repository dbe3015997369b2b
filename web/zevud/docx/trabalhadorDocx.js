// The worker that reads the Word document named at start while the page
// builds itself: the whole package into the document snapshot that
// importDocx gives, posted back with the text of every XML part it parsed.
// Workers have no DOMParser: the parts go through a small parser of our
// own (parserXml.js), which takes well-formed XML and refuses the rest
// without checking every character the page's parser checks, so the page
// checks those texts with its own parser before it takes the snapshot. A
// part this parser refuses, and any other failure (a refused file too),
// answers {falhou}: the page then reads the file itself, and its verdict
// stands.
import '../../shared/imediatoEmTrabalhador.js';
import { ParserXml } from './parserXml.js';
import { importDocx } from '../leitorDocx.js';
import { atenderTrabalho } from '../../shared/trabalhador.js';

atenderTrabalho(async ({ bytes }) => {
  const xml = [];
  let recusou = false;
  class ParserAnotado extends ParserXml {
    parseFromString(texto, tipo) {
      try {
        const doc = super.parseFromString(texto, tipo);
        xml.push(texto);
        return doc;
      } catch (e) {
        recusou = true;
        throw e;
      }
    }
  }
  const lido = await importDocx(bytes, { DOMParser: ParserAnotado });
  if (recusou) throw new Error('parte XML recusada');
  // As JSON text: a long document's snapshot is a tree of tens of thousands
  // of objects, which the page takes back faster from text than cloned.
  return { resposta: { lido: JSON.stringify(lido), xml } };
});
