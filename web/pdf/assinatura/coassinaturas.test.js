// Genuine co-signatures leave the earlier signatures as they were: pdfsig
// (RSA and P-256 keys) after our signer and before it, on LibreOffice PDFs
// (a letter, a form whose /DR shares its font dictionary with the page, the
// same form with a cross-reference stream, a PDF/A letter with XMP), and
// updates written by hand as other common signers write them (the XMP
// /Metadata rewritten, /Extensions gaining an entry, a font added to /DR),
// signed with openssl. Beside them, the same kinds of update that change
// what the document shows stay changes. pdfsig judges every signature too.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createPrivateKey } from 'node:crypto';
import { conferirPdf } from './conferencia.js';
import { raizesDeTeste } from './raizes.js';
import { abrirInstalado } from './instalado.js';
import { assinarComPerfil, perfilPorId } from './perfis.js';
import { deLatin1, latin1 } from './der.js';
import { BrutoPdf, LeitorPdf, RefPdf, serializarPdf } from '../leitor-pdf/index.js';
import { assinarResumo } from '../fixtures/ponte-de-teste.js';
import { comFluxoDeReferencias, comFormulario, criarBancada, fixturaPdf } from '../fixtures/pades-ferramentas.js';
import { acrescentar } from '../fixtures/atualizacao.js';
import { atualizacaoDeAssinante, criarCoassinantes } from '../fixtures/coassinatura.js';

const pki = (nome) => readFileSync(new URL(`../fixtures/pki/${nome}`, import.meta.url));
const libreoffice = (nome) => new Uint8Array(readFileSync(new URL(`../fixtures/coassinaturas/${nome}`, import.meta.url)));
const ALTERADO = 'O documento recebeu alterações depois desta assinatura.';
const NORMAL = 'Há conteúdo acrescentado depois desta assinatura (por exemplo, outra assinatura). Isso é normal em PDF com várias assinaturas.';
const ECDSA = 'Algoritmo de assinatura não suportado: ECDSA com SHA-256 (1.2.840.10045.4.3.2).';
const XMP = '<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"/></x:xmpmeta>';

const bancada = criarBancada();
const coassinantes = criarCoassinantes();
raizesDeTeste.aceitar(pki('raiz.der'));
after(() => {
  raizesDeTeste.esquecer();
  bancada.fechar();
  coassinantes.fechar();
});

let fulano;
async function nossa(bytes, perfil = 'pdf-pades') {
  fulano ??= await (async () => {
    const chave = createPrivateKey(pki('ecpf.key'));
    const cadeia = [pki('intermediaria.der'), pki('raiz.der')].map((c) => c.toString('base64'));
    return abrirInstalado({ id: 'x', der_b64: pki('ecpf.der').toString('base64') },
      async (comando, a) => (comando === 'cadeia_certificados' ? cadeia : assinarResumo(chave, a.algoritmo, a.resumoB64)));
  })();
  return (await assinarComPerfil(perfilPorId(perfil), { nome: 'a.pdf', bytes }, fulano, { agora: new Date() })).bytes;
}

const xmp = (dic = '') => `<</Type/Metadata/Subtype/XML${dic}/Length ${XMP.length}>>stream\n${XMP}\nendstream`;

// The same update a signer writes, by hand and signed with openssl.
const aMao = (bytes, opcoes) => coassinantes.assinarAtualizacao(bytes, (leitor, proximo) => atualizacaoDeAssinante(leitor, proximo, opcoes));

// The catalog's XMP written again in its own object.
function xmpNoMesmoObjeto(bytes) {
  return coassinantes.assinarAtualizacao(bytes, (leitor, proximo) => {
    const u = atualizacaoDeAssinante(leitor, proximo);
    u.objetos[leitor.raiz.get('Metadata').num] = xmp();
    return u;
  });
}

// Our signature, then what the row's co-signer adds; [verdict of the first alone, file].
const depoisDaNossa = (base, coassinar) => async () => {
  const uma = await nossa(base());
  return [uma, await coassinar(uma)];
};

test('a genuine co-signature keeps the first signature as it was, pdfsig agreeing on every signature', async () => {
  const carta = () => fixturaPdf('carta-libreoffice.pdf');
  const formulario = () => libreoffice('formulario-libreoffice.pdf');
  const pdfa = () => libreoffice('pdfa-libreoffice.pdf');
  // [case, () => [file before the co-signature, file after], detail of the second signature]
  const casos = [
    ['nossa, depois pdfsig RSA: carta do LibreOffice', depoisDaNossa(carta, (b) => coassinantes.pdfsig(b, 'rsa')), /^Assinatura íntegra/],
    ['nossa, depois pdfsig P-256: carta do LibreOffice', depoisDaNossa(carta, (b) => coassinantes.pdfsig(b, 'ecdsa')), ECDSA],
    ['nossa, depois pdfsig RSA: formulário do LibreOffice', depoisDaNossa(formulario, (b) => coassinantes.pdfsig(b, 'rsa')), /^Assinatura íntegra/],
    ['nossa, depois pdfsig RSA: formulário com fluxo de referências',
      depoisDaNossa(() => comFluxoDeReferencias(bancada, formulario()), (b) => coassinantes.pdfsig(b, 'rsa')), /^Assinatura íntegra/],
    ['nossa, depois pdfsig P-256: PDF/A do LibreOffice', depoisDaNossa(pdfa, (b) => coassinantes.pdfsig(b, 'ecdsa')), ECDSA],
    ['pdfsig RSA, depois nossa: formulário do LibreOffice', async () => {
      const uma = coassinantes.pdfsig(formulario(), 'rsa');
      return [uma, await nossa(uma, 'pdf-adobe')];
    }, /^Assinatura íntegra/],
    ['pdfsig P-256, depois nossa: carta do LibreOffice', async () => {
      const uma = coassinantes.pdfsig(carta(), 'ecdsa');
      return [uma, await nossa(uma)];
    }, /^Assinatura íntegra/],
    ['nossa, depois um assinante que reescreve o XMP no mesmo objeto: PDF/A do LibreOffice', depoisDaNossa(pdfa, xmpNoMesmoObjeto), /^Assinatura íntegra/],
    ['nossa, depois um assinante que grava outro XMP e declara uma extensão nova', depoisDaNossa(carta, (b) => aMao(b, {
      catalogo: (c, p) => c.set('Metadata', new RefPdf(p + 2, 0)).set('Extensions', new RefPdf(p + 3, 0)),
      outros: (p) => ({ [p + 2]: xmp(), [p + 3]: '<</ESIC<</BaseVersion/1.7/ExtensionLevel 2>>/ISO_[<</BaseVersion/2.0/ExtensionLevel 32002>>]>>' }),
    })), /^Assinatura íntegra/],
    ['nossa, depois um assinante que acrescenta uma fonte ao /DR', depoisDaNossa(comFormulario, (b) => aMao(b, {
      formulario: (f, p) => f.set('DR', new BrutoPdf(`<</Font<</Helv 4 0 R/PoppF ${p + 2} 0 R>>>>`)),
      outros: (p) => ({ [p + 2]: '<</Type/Font/Subtype/Type1/BaseFont/Courier>>' }),
    })), /^Assinatura íntegra/],
    ['nossa, depois pdfsig RSA sobre a fonte do /DR que o LibreOffice divide com a página',
      depoisDaNossa(formulario, (b) => coassinantes.pdfsig(coassinantes.pdfsig(b, 'rsa', { campo: 'A' }), 'rsa', { campo: 'B' })), /^Assinatura íntegra/],
  ];
  for (const [caso, montar, detalhe] of casos) {
    const [uma, duas] = await montar();
    const [sozinha] = await conferirPdf(uma);
    const resultados = await conferirPdf(duas);
    const [r1] = resultados;
    const r2 = resultados.at(-1);
    const rotulo = `${caso}: ${r1.avisos} | ${r2.detalhe}`;
    assert.deepEqual([r1.situacao, r1.avisos, r1.cobreTudo], [sozinha.situacao, sozinha.avisos, false], rotulo);
    assert.ok(r1.notas.includes(NORMAL), rotulo);
    assert.match(r2.detalhe, detalhe instanceof RegExp ? detalhe : new RegExp(`^${detalhe.replace(/[.()]/g, '\\$&')}$`), rotulo);
    assert.ok(resultados.every((r) => !r.avisos.includes(ALTERADO)), rotulo);
    // pdfsig checks ECDSA too: it finds every signature valid
    const pdfsig = bancada.pdfsig(duas, { dump: false }).assinaturas;
    assert.deepEqual(pdfsig.map((s) => s.valida), resultados.map(() => true), `pdfsig: ${rotulo}`);
    assert.ok(bancada.qpdf(duas).ok, rotulo);
  }
});

test('the same kinds of update stay changes when they change what is shown, carry no signature or one that fails', async () => {
  const pdfa = () => libreoffice('pdfa-libreoffice.pdf');
  const freeText = (bytes) => {
    const leitor = new LeitorPdf(bytes);
    const { num } = leitor.paginaObj(1);
    const pagina = leitor.obj(num).clone().set('Annots', [...(leitor.resolver(leitor.obj(num).get('Annots')) ?? []), new RefPdf(leitor.tamanho, 0)]);
    return acrescentar(bytes, {
      [num]: serializarPdf(pagina),
      [leitor.tamanho]: '<</Type/Annot/Subtype/FreeText/Rect[60 690 300 730]/Contents(R$ 9.000,00)/DA(/Helv 14 Tf 0 g)>>',
    });
  };
  // [case, the first signature's file → the file with the update]
  const casos = [
    ['/DR com uma fonte existente trocada', (b) => aMao(b, {
      formulario: (f) => f.set('DR', new BrutoPdf('<</Font<</Helv 5 0 R>>>>')),
    }), comFormulario],
    ['página que muda de tamanho além do arredondamento', (b) => aMao(b, {
      pagina: (p) => p.set('MediaBox', new BrutoPdf('[0 0 595.3039 811.8897637795]')),
    }), pdfa],
    ['página com outro conteúdo', (b) => aMao(b, { pagina: (p) => p.set('Contents', new RefPdf(1, 0)) }), pdfa],
    ['XMP reescrito sem assinatura', (b) => {
      const leitor = new LeitorPdf(b);
      return acrescentar(b, { [leitor.raiz.get('Metadata').num]: xmp() });
    }, pdfa],
    // a change, then a genuine co-signature of its own update: what a signer may write counts only in its own update
    ['XMP reescrito numa atualização própria e depois pdfsig RSA', (b) => {
      const leitor = new LeitorPdf(b);
      return coassinantes.pdfsig(acrescentar(b, { [leitor.raiz.get('Metadata').num]: xmp() }), 'rsa');
    }, pdfa],
    ['anotação e depois pdfsig P-256', (b) => coassinantes.pdfsig(freeText(b), 'ecdsa'), pdfa],
    ['anotação e depois pdfsig RSA', (b) => coassinantes.pdfsig(freeText(b), 'rsa'), pdfa],
    // the co-signer's own update changed after it signed: its digest fails, it covers nothing
    ['XMP reescrito por uma assinatura que já não confere', (b) => {
      const texto = latin1(xmpNoMesmoObjeto(b));
      const i = texto.lastIndexOf('/M(D:20261218120000Z)');
      return deLatin1(`${texto.slice(0, i)}/M(D:20261218130000Z)${texto.slice(i + 21)}`);
    }, pdfa],
  ];
  for (const [caso, alterar, base] of casos) {
    const uma = await nossa(base());
    const [sozinha] = await conferirPdf(uma);
    assert.equal(sozinha.situacao, 'ok', caso);
    const [r1, ...outras] = await conferirPdf(alterar(uma));
    assert.deepEqual([r1.situacao, r1.integridade, r1.avisos, r1.notas.includes(NORMAL)], ['atencao', 'ok', [ALTERADO], false], `${caso}: ${outras.map((r) => r.detalhe)}`);
  }
});
