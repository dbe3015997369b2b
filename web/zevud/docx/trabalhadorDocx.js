// The worker that reads the Word document named at start while the page
// builds itself: the whole package into the document snapshot that
// importDocx gives, posted back with the text of every XML part it parsed.
// Workers have no DOMParser: the parts go through the XML parser the
// reader uses outside the page, which reads past some faults the page's
// parser refuses, so the page checks those texts with its own parser
// before it takes the snapshot. A part this parser refuses, and any other
// failure (a refused file too), answers {falhou}: the page then reads the
// file itself, and its verdict stands.
import '../../shared/imediatoEmTrabalhador.js';
import { DOMParser, onErrorStopParsing } from '@xmldom/xmldom';
import { importDocx } from '../leitorDocx.js';
import { atenderTrabalho } from '../../shared/trabalhador.js';

atenderTrabalho(async ({ bytes }) => {
  const xml = [];
  let recusou = false;
  class ParserEstrito extends DOMParser {
    constructor() {
      super({ onError: onErrorStopParsing });
    }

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
  const lido = await importDocx(bytes, { DOMParser: ParserEstrito });
  if (recusou) throw new Error('parte XML recusada');
  return { resposta: { lido, xml } };
});
