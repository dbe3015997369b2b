// What was written after a signed revision, update by update (each revision
// ending in its own startxref and %%EOF is judged alone, so what a signer
// may write counts only in the update holding its signature). An update is
// signature bookkeeping only when every object it adds or changes is one of:
// a signature dictionary whose /ByteRange ends where this update ends (a
// signature that signs the update holding it), a signature field signed by
// it and its widget with any appearance (that signature's stamp), the pages'
// lists gaining that widget, the DSS with its VRI and validation data, and,
// in an update that adds a signature, the form gaining that field (with
// /SigFlags gaining bits 1 and 2 and /DA and /DR added where the form had
// none, or an existing /DR gaining resources with none of its own changed),
// the catalog's /Extensions gaining entries (with /ESIC and /Version), its
// XMP /Metadata written again, a copy of the document information that
// differs only in /ModDate, and a page written again only to gain the
// widget (its other values equal, numbers within 1e-6: some writers shorten
// long reals such as 595.303937007874). A signature field or
// widget without a signature of this update, shown or not, is a change, and
// so is any other change to the form: /NeedAppearances, /DA or /DR alone make
// viewers draw the fields anew from their values. New objects count only
// when they hang from those (appearances, fonts, certificates) and the
// revision before did not already point at them. Anything else, or an
// update that cannot be read, is a change.
import { CadeiaPdf, DicionarioPdf, LeitorPdf, NomePdf, RefPdf, serializarPdf } from '../leitor-pdf/index.js';
import { latin1 } from './der.js';

const MAXIMO_VISITAS = 200000;
// the bits a signer sets in /SigFlags: SignaturesExist and AppendOnly
const BITS_ASSINATURA = 3;

const nome = (v) => (v instanceof NomePdf ? v.n : undefined);
const igualPdf = (a, b) => serializarPdf(a) === serializarPdf(b);
const ehDic = (v) => v instanceof DicionarioPdf;
const TOLERANCIA = 1e-6;
const PROFUNDIDADE_RECURSOS = 2; // /DR → /Font → the font names

// The same value written again: numbers equal within TOLERANCIA, everything
// else (names, strings, references) exactly.
function igualComoValor(a, b, profundidade = 0) {
  if (profundidade > 100) return false;
  if (typeof a === 'number' && typeof b === 'number') return Number.isFinite(a) && Number.isFinite(b) && Math.abs(a - b) <= TOLERANCIA;
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((v, i) => igualComoValor(v, b[i], profundidade + 1));
  if (ehDic(a) && ehDic(b)) {
    if (a.m.size !== b.m.size) return false;
    for (const [k, v] of a.m) if (!b.m.has(k) || !igualComoValor(v, b.m.get(k), profundidade + 1)) return false;
    return true;
  }
  return igualPdf(a, b);
}

const ehMetadadosXmp = (v) => ehDic(v) && nome(v.get('Type')) === 'Metadata';

function fimDoByteRange(dic) {
  const br = dic.get('ByteRange');
  if (!Array.isArray(br) || br.length !== 4 || !br.every(Number.isSafeInteger)) return -1;
  return br[2] + br[3];
}

const ehDicAssinatura = (v) =>
  ehDic(v) && (['Sig', 'DocTimeStamp'].includes(nome(v.get('Type'))) || (v.has('ByteRange') && v.has('Contents')));

// Every object number a value points at, into `saida`.
function referencias(valor, saida, profundidade = 0) {
  if (profundidade > 300) return;
  if (valor instanceof RefPdf) saida.add(valor.num);
  else if (Array.isArray(valor)) for (const v of valor) referencias(v, saida, profundidade + 1);
  else if (ehDic(valor)) for (const v of valor.m.values()) referencias(v, saida, profundidade + 1);
}

export class Acrescimos {
  /**
   * `bytes` the whole file; `fimsValidos` the ends (o2 + l2) of the
   * signatures that sign their own update: only those end an update with a
   * signature; `texto` the file read as Latin-1, when the caller has it.
   */
  constructor(bytes, fimsValidos, texto = undefined) {
    this.bytes = bytes;
    this.validos = new Set(fimsValidos);
    this.fins = [...this.validos].filter((f) => f < bytes.length).sort((a, b) => a - b);
    // Where each appended revision ends: every update is judged on its own,
    // so a change written before a later signature's update is never taken
    // for that signature's bookkeeping.
    this.texto = texto;
    this.revisoes = null;
    this.leitores = new Map();
    this.refs = new Map();
    this.segmentos = new Map();
  }

  fimDasRevisoes() {
    this.revisoes ??= [...(this.texto ?? latin1(this.bytes)).matchAll(/startxref\s+\d+\s+%%EOF[ \t]*(?:\r\n|\r|\n)?/g)]
      .map((m) => m.index + m[0].length);
    return this.revisoes;
  }

  /** Whether everything written after byte `fimAssinado` is signature bookkeeping. */
  soDeAssinatura(fimAssinado) {
    const cortes = [...this.fins, ...this.fimDasRevisoes()].filter((f) => f > fimAssinado && f < this.bytes.length);
    const limites = [...new Set([fimAssinado, ...cortes, this.bytes.length])].sort((a, b) => a - b);
    for (let i = 0; i + 1 < limites.length; i++) {
      const [a, b] = [limites[i], limites[i + 1]];
      const chave = `${a}-${b}`;
      if (!this.segmentos.has(chave)) {
        let ok;
        try {
          ok = this.segmentoOk(a, b);
        } catch {
          ok = false;
        }
        this.segmentos.set(chave, ok);
      }
      if (!this.segmentos.get(chave)) return false;
    }
    return true;
  }

  leitorAte(fim) {
    if (!this.leitores.has(fim)) {
      let leitor = null;
      try {
        leitor = new LeitorPdf(this.bytes.subarray(0, fim));
      } catch {
        // an update that cannot be read counts as a change
      }
      this.leitores.set(fim, leitor);
    }
    return this.leitores.get(fim);
  }

  // Every object number the revision ending at `fim` points at, from any of its objects or its trailer.
  referenciasAte(fim) {
    if (!this.refs.has(fim)) {
      const leitor = this.leitorAte(fim);
      const saida = new Set();
      referencias(leitor.trailer, saida);
      for (const [num, e] of leitor.xref) if (e.tipo !== 0) referencias(leitor.obj(num), saida);
      this.refs.set(fim, saida);
    }
    return this.refs.get(fim);
  }

  segmentoOk(a, b) {
    if (!/\S/.test(latin1(this.bytes.subarray(a, b)))) return true;
    const antes = this.leitorAte(a);
    const depois = this.leitorAte(b);
    // appended bytes that no cross-reference section of theirs reaches
    if (!antes || !depois || depois.ultimoStartxref < a) return false;
    const raiz = depois.trailer.get('Root');
    if (!(raiz instanceof RefPdf) || antes.trailer.get('Root')?.num !== raiz.num) return false;

    const mudados = [];
    for (const [num, e] of depois.xref) {
      const p = antes.xref.get(num);
      if (!p || p.tipo !== e.tipo || p.a !== e.a || p.b !== e.b) mudados.push(num);
    }
    for (const [num, p] of antes.xref) if (p.tipo !== 0 && !depois.xref.has(num)) return false;

    const u = new Atualizacao(this, antes, depois, b);
    for (const num of mudados) if (!u.preparar(num)) return false;
    if (!u.infoOk() || !u.formularioOk()) return false;
    u.indiretosDoCatalogo();
    for (const num of mudados) if (!u.conferir(num)) return false;
    return u.pendentesOk();
  }
}

// The objects of one update (revision `antes` → `depois`, ending at byte `fim`).
class Atualizacao {
  constructor(acrescimos, antes, depois, fim) {
    Object.assign(this, { acrescimos, antes, depois, fim });
    this.cobertas = new Set(); // new signature dictionaries that sign this update
    this.adicionaAssinatura = false;
    this.novos = new Map(); // num → value, objects absent or free before
    this.velhos = new Map(); // num → [before, after], objects rewritten
    this.permitidos = []; // values whose objects may be new (appearances, DSS, form resources)
    this.pendentes = [];
    this.conferidas = new Set(); // new lists compared where they are used
    this.aceitos = new Set(); // objects written again that were compared where they are used
    this.raizNum = depois.trailer.get('Root').num;
  }

  cobre(valor) {
    const v = this.depois.resolver(valor);
    if (!ehDicAssinatura(v)) return false;
    if (valor instanceof RefPdf && !this.cobertas.has(valor.num)) return false;
    return fimDoByteRange(v) === this.fim && this.acrescimos.validos.has(this.fim);
  }

  preparar(num) {
    const p = this.antes.xref.get(num);
    const e = this.depois.xref.get(num);
    const existia = p && p.tipo !== 0;
    if (e.tipo === 0) return !existia; // an object of the signed revision was deleted
    const valor = this.depois.obj(num);
    if (!existia) {
      // filled in later where the signed revision already pointed
      if (this.acrescimos.referenciasAte(this.antes.buf.length).has(num)) return false;
      this.novos.set(num, valor);
      if (ehDicAssinatura(valor)) {
        if (fimDoByteRange(valor) !== this.fim || !this.acrescimos.validos.has(this.fim)) return false;
        this.cobertas.add(num);
        this.adicionaAssinatura = true;
      }
    } else {
      this.velhos.set(num, [this.antes.obj(num), valor]);
    }
    return true;
  }

  // The document information: unchanged, or (with a new signature) a copy differing only in /ModDate.
  infoOk() {
    const a = this.antes.resolver(this.antes.trailer.get('Info'));
    const d = this.depois.resolver(this.depois.trailer.get('Info'));
    const ref = this.depois.trailer.get('Info');
    this.infoNum = ref instanceof RefPdf ? ref.num : undefined;
    if (igualPdf(a ?? null, d ?? null)) return true;
    if (!this.adicionaAssinatura || !ehDic(a) || !ehDic(d)) return false;
    return this.soDiferemEm(a, d, new Set(['ModDate']));
  }

  soDiferemEm(a, d, livres) {
    for (const k of new Set([...a.m.keys(), ...d.m.keys()])) {
      if (!livres.has(k) && !igualPdf(a.get(k), d.get(k))) return false;
    }
    return true;
  }

  conferir(num) {
    if (!this.novos.has(num) && !this.velhos.has(num)) return true; // free before and after
    const novo = this.novos.has(num);
    const [antes, valor] = novo ? [null, this.novos.get(num)] : this.velhos.get(num);
    if (novo && this.cobertas.has(num)) return true;
    if (num === this.infoNum) return true; // checked by infoOk
    if (!novo && this.aceitos.has(num)) return true;
    if (novo && ['XRef', 'ObjStm'].includes(nome(valor?.get?.('Type')))) return true; // containers: their objects are checked one by one
    if (!novo && this.reescritoIgual(num, antes, valor)) return true;
    const campo = this.campoDeAssinatura(this.depois, valor);
    if (campo) {
      if (!novo) {
        const campoAntes = this.campoDeAssinatura(this.antes, antes);
        // a field that was already signed keeps its signature
        if (!campoAntes || (campoAntes.has('V') && !igualPdf(campoAntes.get('V'), campo.get('V')))) return false;
      }
      return this.campoOk(campo, valor);
    }
    if (num === this.raizNum) return this.catalogoOk(antes, valor);
    if (num === this.formNum) return true; // checked by formularioOk
    if (ehDic(valor) && ['DSS', 'VRI'].includes(nome(valor.get('Type'))) && (novo || ['DSS', 'VRI'].includes(nome(antes?.get?.('Type'))))) {
      this.permitidos.push(valor);
      return true;
    }
    const dss = this.depois.obj(this.raizNum)?.get?.('DSS');
    if (dss instanceof RefPdf && dss.num === num) {
      this.permitidos.push(valor);
      return true;
    }
    // a list of the form's fields or of a page's annotations, written again
    if (!novo && Array.isArray(valor) && this.listasDeCampos().has(num)) return this.listaOk(antes, valor);
    if (!novo && ehDic(antes) && nome(antes.get('Type')) === 'Page') return this.paginaOk(antes, valor);
    if (novo) {
      this.pendentes.push(num);
      return true;
    }
    return false;
  }

  // An object written again with the same value (some writers do that); a
  // stream counts as changed, its data is not compared.
  reescritoIgual(num, antes, depois) {
    if (!igualPdf(antes, depois)) return false;
    const fluxo = (leitor) => {
      const e = leitor.xref.get(num);
      return e?.tipo === 1 && leitor.lerObjetoEm(e.a).fluxo !== undefined;
    };
    return !fluxo(this.antes) && !fluxo(this.depois);
  }

  // The signature field a field or widget belongs to, or null.
  campoDeAssinatura(leitor, valor) {
    if (!ehDic(valor)) return null;
    if (nome(leitor.resolver(valor.get('FT'))) === 'Sig') return valor;
    if (nome(valor.get('Subtype')) === 'Widget') {
      const pai = leitor.resolver(valor.get('Parent'));
      if (ehDic(pai) && nome(leitor.resolver(pai.get('FT'))) === 'Sig') return pai;
    }
    return null;
  }

  // Whether a field or widget of the new revision belongs to a signature of this update.
  assinadoAqui(valor) {
    const campo = this.campoDeAssinatura(this.depois, this.depois.resolver(valor));
    return campo !== null && campo.has('V') && this.cobre(campo.get('V'));
  }

  // A field or widget written in this update: only the field of a signature
  // that signs the update, and its stamp. One left unsigned, shown or hidden,
  // is a change, and so is an action that would run in a viewer.
  campoOk(campo, valor) {
    if (!campo.has('V') || !this.cobre(campo.get('V'))) return false;
    if (['A', 'AA'].some((k) => valor.has(k) || campo.has(k))) return false;
    const ehWidget = nome(valor.get('Subtype')) === 'Widget' || valor.has('Rect') || valor.has('AP');
    if (ehWidget) this.permitidos.push(valor.get('AP'));
    return true;
  }

  catalogoOk(antes, depois) {
    if (!ehDic(antes) || !ehDic(depois)) return false;
    for (const k of new Set([...antes.m.keys(), ...depois.m.keys()])) {
      const a = antes.get(k);
      const d = depois.get(k);
      if (igualPdf(a, d)) continue;
      if (k === 'AcroForm') {
        continue; // checked by formularioOk, wherever the form is written
      } else if (k === 'DSS') {
        this.permitidos.push(d);
      } else if (k === 'Version' && this.adicionaAssinatura) {
        continue;
      } else if (k === 'Extensions' && this.adicionaAssinatura) {
        if (!this.extensoesOk(a, d)) return false;
        this.permitidos.push(d);
      } else if (k === 'Metadata' && this.adicionaAssinatura) {
        // the XMP written again, as the document information is
        if (!ehMetadadosXmp(this.depois.resolver(d))) return false;
        this.permitidos.push(d);
      } else {
        return false;
      }
    }
    return true;
  }

  // The catalog's /Extensions: those of the signed revision kept (the
  // developer extension /ESIC excepted) and new ones gained, as signers
  // declare what their signature needs.
  extensoesOk(a, d) {
    const ea = this.antes.resolver(a) ?? new DicionarioPdf();
    const ed = this.depois.resolver(d);
    if (!ehDic(ea) || !ehDic(ed)) return false;
    for (const k of ea.m.keys()) if (k !== 'ESIC' && (!ed.has(k) || !igualPdf(ea.get(k), ed.get(k)))) return false;
    return true;
  }

  // The catalog's XMP metadata and extensions written again in their own
  // objects, in an update that adds a signature: compared here, accepted
  // where they stand.
  indiretosDoCatalogo() {
    if (!this.adicionaAssinatura) return;
    const catalogo = this.depois.obj(this.raizNum);
    const catalogoAntes = this.antes.obj(this.raizNum);
    if (!ehDic(catalogo) || !ehDic(catalogoAntes)) return;
    const md = catalogo.get('Metadata');
    if (md instanceof RefPdf && this.velhos.has(md.num)) {
      const [antes, depois] = this.velhos.get(md.num);
      if (ehMetadadosXmp(antes) && ehMetadadosXmp(depois)) this.aceitar(md.num, depois);
    }
    const ext = catalogo.get('Extensions');
    if (ext instanceof RefPdf && this.velhos.has(ext.num) && this.extensoesOk(catalogoAntes.get('Extensions'), ext)) {
      this.aceitar(ext.num, this.velhos.get(ext.num)[1]);
    }
  }

  aceitar(num, valor) {
    this.aceitos.add(num);
    this.permitidos.push(valor);
  }

  // Whether a resource dictionary, or one inside it, lies in an object written again in this update.
  reescritoDentro(v, profundidade) {
    if (v instanceof RefPdf && this.velhos.has(v.num)) return true;
    const r = this.depois.resolver(v);
    if (!ehDic(r) || profundidade + 1 >= PROFUNDIDADE_RECURSOS) return false;
    for (const x of r.m.values()) if (this.reescritoDentro(x, profundidade + 1)) return true;
    return false;
  }

  // The form's /DR after a signer wrote it: every resource of the signed
  // revision still there as it was, new ones added beside them (a signer
  // adds the font of its own appearance). Dictionaries written again in
  // their own objects are accepted where they stand.
  recursosOk(va, vd, profundidade = 0) {
    const ra = this.antes.resolver(va);
    const rd = this.depois.resolver(vd);
    if (!ehDic(ra) || !ehDic(rd)) return false;
    for (const [k, a] of ra.m) {
      if (!rd.has(k)) return false;
      const d = rd.get(k);
      if (igualPdf(a, d) && !(d instanceof RefPdf && this.velhos.has(d.num))) continue;
      if (profundidade + 1 >= PROFUNDIDADE_RECURSOS || !this.recursosOk(a, d, profundidade + 1)) return false;
    }
    if (vd instanceof RefPdf && this.velhos.has(vd.num)) this.aceitos.add(vd.num);
    // the value itself too: new resources may hang from an old object written again
    this.permitidos.push(vd, rd);
    return true;
  }

  // The form before and after, each as its catalog resolves it. Without a
  // signature of this update nothing of it may change; with one, only what
  // a signer writes: the new field in /Fields, /SigFlags gaining bits 1
  // and 2, /DA and /DR where the form had none. An existing field is drawn
  // as before (/NeedAppearances, /DA and /DR make viewers draw anew).
  formularioOk() {
    const refDepois = this.depois.obj(this.raizNum)?.get?.('AcroForm');
    if (refDepois instanceof RefPdf) this.formNum = refDepois.num;
    const catalogoAntes = this.antes.obj(this.raizNum);
    const antes = this.antes.resolver(ehDic(catalogoAntes) ? catalogoAntes.get('AcroForm') : undefined);
    const depois = this.depois.resolver(refDepois);
    // /DR the same text, but an object of it written again
    const drReescrito = (v) => this.adicionaAssinatura && this.reescritoDentro(v, 0);
    if (igualPdf(antes ?? null, depois ?? null) && !drReescrito(depois?.get?.('DR'))) return true;
    if (!ehDic(depois) || (antes !== undefined && antes !== null && !ehDic(antes))) return false;
    const a = antes ?? new DicionarioPdf();
    for (const k of new Set([...a.m.keys(), ...depois.m.keys()])) {
      const va = a.get(k);
      const vd = depois.get(k);
      if (igualPdf(va, vd) && !(k === 'DR' && drReescrito(vd))) continue;
      if (!this.adicionaAssinatura) return false;
      const ra = this.antes.resolver(va);
      const rd = this.depois.resolver(vd);
      if (k === 'Fields') {
        if (va instanceof RefPdf && vd instanceof RefPdf && va.num === vd.num) continue; // the list object is checked
        if (!this.listaConferida(ra ?? [], vd)) return false;
      } else if (k === 'SigFlags') {
        const velho = Number.isSafeInteger(ra) && ra >= 0 ? ra : 0;
        if (!Number.isSafeInteger(rd) || (rd & velho) !== velho || (rd | BITS_ASSINATURA) !== (velho | BITS_ASSINATURA)) return false;
      } else if (k === 'DA') {
        if ((ra !== undefined && ra !== null) || !(rd instanceof CadeiaPdf)) return false;
      } else if (k === 'DR') {
        if (ehDic(ra) ? !this.recursosOk(va, vd) : !ehDic(rd)) return false;
        this.permitidos.push(vd);
      } else {
        return false;
      }
    }
    return true;
  }

  // Numbers of the lists that the signed revision uses as the form's
  // /Fields or as a page's /Annots.
  listasDeCampos() {
    if (!this.listas) {
      this.listas = new Set();
      const guardar = (v) => v instanceof RefPdf && this.listas.add(v.num);
      const form = this.antes.resolver(this.antes.raiz.get('AcroForm'));
      if (ehDic(form)) guardar(form.get('Fields'));
      for (const { dic } of this.antes.folhasAte(Infinity)) if (ehDic(dic)) guardar(dic.get('Annots'));
    }
    return this.listas;
  }

  // A list compared with the one before where it is used: a new list object
  // is then checked as a whole.
  listaConferida(antes, valor) {
    if (!this.listaOk(antes, this.depois.resolver(valor))) return false;
    if (valor instanceof RefPdf) this.conferidas.add(valor.num);
    return true;
  }

  // A list that only gained the fields or widgets of this update's signatures.
  listaOk(antes, depois) {
    if (!Array.isArray(antes) || !Array.isArray(depois)) return false;
    const restantes = depois.map((v) => serializarPdf(v));
    for (const v of antes) {
      const i = restantes.indexOf(serializarPdf(v));
      if (i < 0) return false;
      restantes[i] = null;
    }
    return depois.every((v, i) => restantes[i] === null || this.assinadoAqui(v));
  }

  paginaOk(antes, depois) {
    if (!ehDic(depois)) return false;
    for (const k of new Set([...antes.m.keys(), ...depois.m.keys()])) {
      const a = antes.get(k);
      const d = depois.get(k);
      if (igualPdf(a, d)) continue;
      if (k !== 'Annots') {
        if (igualComoValor(this.antes.resolver(a), this.depois.resolver(d)) && !(d instanceof RefPdf && a?.num !== d.num)) continue;
        return false;
      }
      if (a instanceof RefPdf && d instanceof RefPdf && a.num === d.num) continue; // the list object is checked
      if (!this.listaConferida(this.antes.resolver(a) ?? [], d)) return false;
    }
    return true;
  }

  // New objects of no kind of their own must hang from an appearance, the
  // DSS or the form's resources (the old revision pointing at none of them).
  pendentesOk() {
    if (this.pendentes.length === 0) return true;
    const alcancados = new Set();
    const fila = [];
    const visitar = (v) => {
      const refs = new Set();
      referencias(v, refs);
      for (const n of refs) if (!alcancados.has(n)) fila.push(n);
    };
    for (const v of this.permitidos) visitar(v);
    while (fila.length > 0 && alcancados.size < MAXIMO_VISITAS) {
      const n = fila.pop();
      if (alcancados.has(n)) continue;
      alcancados.add(n);
      // only new objects are walked: an old one reached is unchanged or checked on its own
      if (this.novos.has(n)) visitar(this.novos.get(n));
    }
    // one that nothing of this update points at (some writers leave such objects) is never shown
    const apontados = new Set();
    referencias(this.depois.trailer, apontados);
    for (const v of this.novos.values()) referencias(v, apontados);
    for (const [, v] of this.velhos.values()) referencias(v, apontados);
    return this.pendentes.every((n) => alcancados.has(n) || this.conferidas.has(n) || !apontados.has(n));
  }
}
