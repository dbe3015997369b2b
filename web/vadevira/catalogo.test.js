import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { FunctionCatalogue, pruneCatalogue, namesEnToPt, namesPtToEn, stripAccents, CATEGORY_NAMES } from './catalogo.js';
import { CATALOGUE_LINES, EXTRA_FUNCTION_NAMES, PT_FUNCTION_ALIASES, XLFN_FUNCTIONS } from './catalogo-dados.js';
import { functionNames } from './valores.js';
import { displayToInternal, internalToDisplay } from './traducao.js';

// The implemented functions, English = Portuguese, by category: the names
// are fixed; the catalogue must hold exactly these after pruning.
const IMPLEMENTADAS = {
  'Matemática e Trigonometria': 'ABS=ABS ACOS=ACOS ACOSH=ACOSH ACOT=ACOT ACOTH=ACOTH ARABIC=ARÁBICO ASIN=ASEN ASINH=ASENH ATAN=ATAN ATAN2=ATAN2 ATANH=ATANH CEILING=TETO CEILING.MATH=TETO.MAT CEILING.PRECISE=TETO.PRECISO COMBIN=COMBIN COS=COS COSH=COSH COT=COT COTH=COTH CSC=COSEC CSCH=COSECH DEGREES=GRAUS EVEN=PAR EXP=EXP FACT=FATORIAL FACTDOUBLE=FATDUPLO FLOOR=ARREDMULTB FLOOR.MATH=ARREDMULTB.MAT FLOOR.PRECISE=ARREDMULTB.PRECISO GCD=MDC INT=INT LCM=MMC LN=LN LOG=LOG LOG10=LOG10 MOD=MOD MROUND=MARRED ODD=ÍMPAR PI=PI POWER=POTÊNCIA PRODUCT=MULT QUOTIENT=QUOCIENTE RADIANS=RADIANOS RAND=ALEATÓRIO RANDBETWEEN=ALEATÓRIOENTRE ROMAN=ROMANO ROUND=ARRED ROUNDDOWN=ARREDONDAR.PARA.BAIXO ROUNDUP=ARREDONDAR.PARA.CIMA SEC=SEC SECH=SECH SIGN=SINAL SIN=SEN SINH=SENH SQRT=RAIZ SQRTPI=RAIZPI SUBTOTAL=SUBTOTAL SUM=SOMA SUMIF=SOMASE SUMIFS=SOMASES SUMPRODUCT=SOMARPRODUTO SUMSQ=SOMAQUAD TAN=TAN TANH=TANH TRUNC=TRUNCAR',
  'Estatística': 'AVEDEV=DESV.MÉDIO AVERAGE=MÉDIA AVERAGEA=MÉDIAA AVERAGEIF=MÉDIASE AVERAGEIFS=MÉDIASES CORREL=CORREL COUNT=CONT.NÚM COUNTA=CONT.VALORES COUNTBLANK=CONTAR.VAZIO COUNTIF=CONT.SE COUNTIFS=CONT.SES DEVSQ=DESVQ GEOMEAN=MÉDIA.GEOMÉTRICA HARMEAN=MÉDIA.HARMÔNICA LARGE=MAIOR MAX=MÁXIMO MAXA=MÁXIMOA MAXIFS=MÁXIMOSES MEDIAN=MED MIN=MÍNIMO MINA=MÍNIMOA MINIFS=MÍNIMOSES MODE=MODO MODE.SNGL=MODO.ÚNICO PERCENTILE=PERCENTIL PERCENTILE.EXC=PERCENTIL.EXC PERCENTILE.INC=PERCENTIL.INC QUARTILE=QUARTIL QUARTILE.EXC=QUARTIL.EXC QUARTILE.INC=QUARTIL.INC RANK=ORDEM RANK.AVG=ORDEM.MÉD RANK.EQ=ORDEM.EQ RSQ=RQUAD SLOPE=INCLINAÇÃO SMALL=MENOR STDEV=DESVPAD STDEV.P=DESVPAD.P STDEV.S=DESVPAD.A STDEVP=DESVPADP VAR=VAR VAR.P=VAR.P VAR.S=VAR.A VARP=VARP INTERCEPT=INTERCEPÇÃO FORECAST=PREVISÃO FORECAST.LINEAR=PREVISÃO.LINEAR',
  'Lógica': 'AND=E FALSE=FALSO IF=SE IFERROR=SEERRO IFNA=SEND IFS=SES NOT=NÃO OR=OU SWITCH=PARÂMETRO TRUE=VERDADEIRO XOR=XOU',
  'Texto': 'CHAR=CARACT CLEAN=TIRAR CODE=CÓDIGO CONCAT=CONCAT CONCATENATE=CONCATENAR EXACT=EXATO FIND=PROCURAR LEFT=ESQUERDA LEN=NÚM.CARACT LOWER=MINÚSCULA MID=EXT.TEXTO PROPER=PRI.MAIÚSCULA REPLACE=MUDAR REPT=REPT RIGHT=DIREITA SEARCH=LOCALIZAR SUBSTITUTE=SUBSTITUIR T=T TEXT=TEXTO TEXTAFTER=TEXTODEPOIS TEXTBEFORE=TEXTOANTES TEXTJOIN=UNIRTEXTO TRIM=ARRUMAR UNICHAR=UNICAR UNICODE=UNICODE UPPER=MAIÚSCULA VALUE=VALOR FIXED=DEF.NÚM.DEC',
  'Data e Hora': 'DATE=DATA DATEDIF=DATADIF DATEVALUE=DATA.VALOR DAY=DIA DAYS=DIAS DAYS360=DIAS360 EDATE=DATAM EOMONTH=FIMMÊS HOUR=HORA ISOWEEKNUM=NÚMSEMANAISO MINUTE=MINUTO MONTH=MÊS NETWORKDAYS=DIATRABALHOTOTAL NETWORKDAYS.INTL=DIATRABALHOTOTAL.INTL NOW=AGORA SECOND=SEGUNDO TIME=TEMPO TIMEVALUE=VALOR.TEMPO TODAY=HOJE WEEKDAY=DIA.DA.SEMANA WEEKNUM=NÚMSEMANA WORKDAY=DIATRABALHO WORKDAY.INTL=DIATRABALHO.INTL YEAR=ANO YEARFRAC=FRAÇÃOANO',
  'Pesquisa e Referência': 'ADDRESS=ENDEREÇO CHOOSE=ESCOLHER COLUMN=COL COLUMNS=COLS HLOOKUP=PROCH HYPERLINK=HIPERLINK INDEX=ÍNDICE LOOKUP=PROC MATCH=CORRESP OFFSET=DESLOC ROW=LIN ROWS=LINS TRANSPOSE=TRANSPOR VLOOKUP=PROCV INDIRECT=INDIRETO XMATCH=CORRESPX XLOOKUP=PROCX',
  'Financeira': 'CUMIPMT=PGTOJURACUM CUMPRINC=PGTOCAPACUM DDB=BDD EFFECT=EFETIVA FV=VF IPMT=IPGTO IRR=TIR ISPMT=ÉPGTO MIRR=MTIR NOMINAL=NOMINAL NPER=NPER NPV=VPL PMT=PGTO PPMT=PPGTO PV=VP RATE=TAXA SLN=DPD SYD=SDA XIRR=XTIR XNPV=XVPL',
  'Informações': 'ISBLANK=ÉCÉL.VAZIA ISERR=ÉERROS ISERROR=ÉERRO ISEVEN=ÉPAR ISFORMULA=ÉFÓRMULA ISLOGICAL=ÉLÓGICO ISNA=É.NÃO.DISP ISNONTEXT=É.NÃO.TEXTO ISNUMBER=ÉNÚM ISODD=ÉIMPAR ISREF=ÉREF ISTEXT=ÉTEXTO N=N NA=NÃO.DISP SHEET=PLAN SHEETS=PLANS TYPE=TIPO',
};
const CONTAGENS = {
  'Matemática e Trigonometria': 65, 'Estatística': 47, 'Texto': 28, 'Data e Hora': 25,
  'Financeira': 20, 'Pesquisa e Referência': 17, 'Informações': 17, 'Lógica': 11,
};
const pares = Object.entries(IMPLEMENTADAS).flatMap(([cat, lista]) => lista.split(' ').map((p) => [...p.split('='), cat]));

test('o catálogo tem 401 linhas; podado, as 230 implementadas com suas categorias', () => {
  assert.equal(CATALOGUE_LINES.length, 401);
  assert.equal(FunctionCatalogue.length, 401);
  assert.equal(pares.length, 230);
  const podado = pruneCatalogue(pares.map(([en]) => en.toLowerCase()));
  assert.equal(podado.length, 230);
  const porCategoria = {};
  for (const e of podado) porCategoria[e.cat] = (porCategoria[e.cat] ?? 0) + 1;
  assert.deepEqual(porCategoria, CONTAGENS);
  const porIngles = new Map(podado.map((e) => [e.en, e]));
  for (const [en, pt, cat] of pares) {
    const e = porIngles.get(en);
    assert.ok(e, en);
    assert.equal(e.pt, pt, en);
    assert.equal(e.cat, cat, en);
  }
  // Pruning keeps catalogue order and makes a list of its own.
  assert.deepEqual(podado, FunctionCatalogue.filter((e) => porIngles.has(e.en)));
  assert.equal(FunctionCatalogue.length, 401);
  assert.deepEqual(pruneCatalogue([]), []);
});

test('cada entrada: assinatura, descrição e argumentos bem formados', () => {
  const categorias = new Set(Object.values(CATEGORY_NAMES));
  const pts = new Set();
  const ens = new Set();
  for (const e of FunctionCatalogue) {
    assert.ok(categorias.has(e.cat), e.en);
    assert.ok(e.sig.startsWith(e.pt + '(') && e.sig.endsWith(')'), e.sig);
    assert.ok(e.desc.length > 10 && !e.desc.endsWith('.'), e.en);
    const args = e.sig.slice(e.pt.length + 1, -1);
    if (args) {
      assert.match(args, /^[^[\]]*(\[[^[\]]+\][^[\]]*)*$/, e.sig);
      for (const a of args.replace(/[[\]]/g, '').split('; ')) assert.match(a, /^(\.\.\.|[\p{L}\p{N}_]+)$/u, e.sig);
    }
    assert.ok(!pts.has(e.pt) && !ens.has(e.en), e.en);
    pts.add(e.pt);
    ens.add(e.en);
  }
  assert.equal(FunctionCatalogue.find((e) => e.en === 'IF').sig, 'SE(teste_lógico; [valor_se_verdadeiro]; [valor_se_falso])');
  assert.equal(FunctionCatalogue.find((e) => e.en === 'SERIESSUM').pt, 'SOMASEQÜÊNCIA');
  // Engineering and database keep their entries until pruning drops them.
  assert.ok(FunctionCatalogue.some((e) => e.cat === 'Engenharia') && FunctionCatalogue.some((e) => e.cat === 'Banco de Dados'));
});

test('mapas de nomes: linhas extras, apelidos e formas sem acento', () => {
  assert.equal(EXTRA_FUNCTION_NAMES.length, 76);
  const novos = EXTRA_FUNCTION_NAMES.map((l) => l.split('=')[0]).filter((en) => !FunctionCatalogue.some((e) => e.en === en));
  assert.equal(novos.length, 70);
  assert.equal(namesEnToPt.get('FREQUENCY'), 'FREQÜÊNCIA');
  for (const [pt, en] of PT_FUNCTION_ALIASES) assert.equal(namesPtToEn.get(pt.toUpperCase()), en, pt);
  for (const [pt, en] of [['MEDIA', 'AVERAGE'], ['MAXIMO', 'MAX'], ['CONT.NUM', 'COUNT'], ['E.NAO.TEXTO', 'ISNONTEXT'], ['FORMULA.TEXTO', 'FORMULATEXT']]) {
    assert.equal(namesPtToEn.get(pt), en, pt);
  }
  assert.equal(stripAccents('SOMASEQÜÊNCIA'), 'SOMASEQUENCIA');
  // Every name of the catalogue and the extra lines goes both ways.
  for (const e of FunctionCatalogue) {
    assert.equal(namesPtToEn.get(e.pt.toUpperCase()), e.en, e.pt);
    assert.equal(namesEnToPt.get(e.en), e.pt, e.en);
    assert.equal(displayToInternal(`=${e.pt}(1)`), `=${e.en}(1)`);
    if (e.en !== 'TRUE' && e.en !== 'FALSE') assert.equal(internalToDisplay(`=${e.en}(1)`), `=${e.pt}(1)`);
  }
  // An English name typed in the display form stays itself.
  for (const en of namesEnToPt.keys()) {
    const lido = namesPtToEn.get(en);
    assert.ok(lido === undefined || lido === en, `${en} seria lido como ${lido}`);
  }
  assert.equal(XLFN_FUNCTIONS.size, 136);
  assert.ok(XLFN_FUNCTIONS.has('ACOT') && XLFN_FUNCTIONS.has('ACOTH'));
});

// Every module of the spreadsheet that registers functions, whatever it is
// called: the check below covers the libraries as they land.
async function carregarBibliotecas() {
  const raiz = dirname(fileURLToPath(import.meta.url));
  const achados = [];
  const andar = (pasta) => {
    for (const e of readdirSync(pasta, { withFileTypes: true })) {
      const p = join(pasta, e.name);
      if (e.isDirectory()) { if (e.name !== 'fixtures' && e.name !== 'node_modules') andar(p); continue; }
      if (!e.name.endsWith('.js') || e.name.endsWith('.test.js') || e.name === 'valores.js') continue;
      if (/\bregister(Function|Alias)\s*\(/.test(readFileSync(p, 'utf8'))) achados.push(p);
    }
  };
  andar(raiz);
  for (const p of achados) await import(pathToFileURL(p).href);
  return achados.map((p) => relative(raiz, p));
}

test('toda função registrada tem sua entrada em português', async () => {
  const modulos = await carregarBibliotecas();
  const nomes = functionNames();
  const semEntrada = nomes.filter((n) => !FunctionCatalogue.some((e) => e.en === n));
  assert.deepEqual(semEntrada, [], `sem entrada no catálogo (módulos: ${modulos.join(', ') || 'nenhum'})`);
  const podado = pruneCatalogue(nomes);
  assert.deepEqual(podado.map((e) => e.en).sort(), [...new Set(nomes)].sort());
  // Whatever is registered is among the implemented names, and the other way round once all have landed.
  const implementadas = new Set(pares.map(([en]) => en));
  assert.deepEqual(nomes.filter((n) => !implementadas.has(n)), []);
});
