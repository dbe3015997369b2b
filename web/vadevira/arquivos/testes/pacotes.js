// Test support (never bundled): small XLSX packages written part by part,
// for the crafted and hostile cases of the reader's tests.
import JSZip from 'jszip';

const NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"';
const REL = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"';
const TIPO = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

/** The XML of a worksheet part around `corpo` (sheetData and what follows it). */
export const folhaXml = (corpo) => `<?xml version="1.0" encoding="UTF-8"?><worksheet ${NS}>${corpo}</worksheet>`;

/**
 * The bytes of a one-sheet package; `partes` adds or replaces parts (null
 * removes one), `nomes` is the text inside <definedNames>.
 */
export async function pacote({ folha = '<sheetData/>', partes = {}, nomes = '' } = {}) {
  const todas = {
    '[Content_Types].xml': '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>',
    '_rels/.rels': `<Relationships ${REL}><Relationship Id="rId1" Type="${TIPO}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
    'xl/workbook.xml': `<workbook ${NS}><sheets><sheet name="Plan" sheetId="1" r:id="rId1"/></sheets>${nomes ? `<definedNames>${nomes}</definedNames>` : ''}</workbook>`,
    'xl/_rels/workbook.xml.rels': `<Relationships ${REL}><Relationship Id="rId1" Type="${TIPO}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>`,
    'xl/worksheets/sheet1.xml': folhaXml(folha),
    ...partes,
  };
  const zip = new JSZip();
  for (const [nome, texto] of Object.entries(todas)) if (texto !== null) zip.file(nome, texto);
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' });
}

/** The bytes with the unpacked size the central directory states for `nome` replaced by `tamanho`. */
export function mentirTamanho(bytes, nome, tamanho) {
  const copia = Uint8Array.from(bytes);
  const dv = new DataView(copia.buffer);
  const alvo = new TextEncoder().encode(nome);
  for (let i = 0; i + 46 < copia.length; i++) {
    if (dv.getUint32(i, true) !== 0x02014b50) continue;
    const n = dv.getUint16(i + 28, true);
    if (n === alvo.length && alvo.every((b, k) => copia[i + 46 + k] === b)) {
      dv.setUint32(i + 24, tamanho, true);
      return copia;
    }
  }
  throw new RangeError(`Entrada ${nome} não encontrada`);
}
