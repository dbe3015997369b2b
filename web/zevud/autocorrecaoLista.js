// The default autocorrect list of the word processor, aimed at Brazilian
// legal writing, and the abbreviations after which a full stop does not end
// a sentence. Each expansion is typed into petitions as it stands here: keep
// one pair per line so the table can be read at a glance.

/** Fixed pairs [trigger, replacement], in list order. */
export const PARES_FIXOS = Object.freeze([
  ['art.', 'artigo'],
  ['arts.', 'artigos'],
  ['parág.', 'parágrafo'],
  ['p.u.', 'parágrafo único'],
  ['inc.', 'inciso'],
  ['incs.', 'incisos'],
  ['alín.', 'alínea'],
  ['fl.', 'folha'],
  ['fls.', 'folhas'],
  ['pág.', 'página'],
  ['págs.', 'páginas'],
  ['ss.', 'seguintes'],
  ['proc.', 'processo'],
  ['procs.', 'processos'],
  ['req.', 'requerimento'],
  ['reqte.', 'requerente'],
  ['reqdo.', 'requerido'],
  ['reqda.', 'requerida'],
  ['recte.', 'recorrente'],
  ['recdo.', 'recorrido'],
  ['recda.', 'recorrida'],
  ['agte.', 'agravante'],
  ['agdo.', 'agravado'],
  ['apte.', 'apelante'],
  ['apdo.', 'apelado'],
  ['embte.', 'embargante'],
  ['embdo.', 'embargado'],
  ['exeqte.', 'exequente'],
  ['exectdo.', 'executado'],
  ['adv.', 'advogado'],
  ['advs.', 'advogados'],
  ['rec.', 'recurso'],
  ['apel.', 'apelação'],
  ['agr.', 'agravo'],
  ['emb.', 'embargos'],
  ['pet.', 'petição'],
  ['contest.', 'contestação'],
  ['sent.', 'sentença'],
  ['acórd.', 'acórdão'],
  ['decr.', 'decreto'],
  ['jur.', 'jurisprudência'],
  ['dout.', 'doutrina'],
  ['hon.', 'honorários'],
  ['dt.', 'data'],
  ['obs.', 'observação'],
  ['vs.', 'versus'],
  ['c/c', 'combinado com'],
  ['p. ex.', 'por exemplo'],
  ['p.ex.', 'por exemplo'],
  ['d.v.', 'data venia'],
  ['smj', 'salvo melhor juízo'],
  ['v.exa.', 'Vossa Excelência'],
  ['v.sa.', 'Vossa Senhoria'],
  ['exmo.', 'Excelentíssimo Senhor'],
  ['ilmo.', 'Ilustríssimo Senhor'],
  ['ptp', 'Pede deferimento.'],
  ['n.t.p.d.', 'Nestes termos, pede deferimento.'],
  ['ntpd', 'Nestes termos, pede deferimento.'],
  ['stf', 'Supremo Tribunal Federal'],
  ['stj', 'Superior Tribunal de Justiça'],
  ['tst', 'Tribunal Superior do Trabalho'],
  ['tse', 'Tribunal Superior Eleitoral'],
  ['stm', 'Superior Tribunal Militar'],
  ['tcu', 'Tribunal de Contas da União'],
  ['cnj', 'Conselho Nacional de Justiça'],
  ['cnmp', 'Conselho Nacional do Ministério Público'],
  ['cjf', 'Conselho da Justiça Federal'],
  ['carf', 'Conselho Administrativo de Recursos Fiscais'],
  ['cade', 'Conselho Administrativo de Defesa Econômica'],
  ['trt', 'Tribunal Regional do Trabalho'],
  ['jec', 'Juizado Especial Cível'],
  ['jef', 'Juizado Especial Federal'],
  ['dje', 'Diário da Justiça Eletrônico'],
  ['cpc', 'Código de Processo Civil'],
  ['cpp', 'Código de Processo Penal'],
  ['clt', 'Consolidação das Leis do Trabalho'],
  ['cdc', 'Código de Defesa do Consumidor'],
  ['ctn', 'Código Tributário Nacional'],
  ['ctb', 'Código de Trânsito Brasileiro'],
  ['cpm', 'Código Penal Militar'],
  ['cppm', 'Código de Processo Penal Militar'],
  ['crfb', 'Constituição da República Federativa do Brasil'],
  ['eca', 'Estatuto da Criança e do Adolescente'],
  ['eoab', 'Estatuto da Advocacia e da Ordem dos Advogados do Brasil'],
  ['lindb', 'Lei de Introdução às Normas do Direito Brasileiro'],
  ['lgpd', 'Lei Geral de Proteção de Dados Pessoais'],
  ['lef', 'Lei de Execução Fiscal'],
  ['lep', 'Lei de Execução Penal'],
  ['lrf', 'Lei de Responsabilidade Fiscal'],
  ['adct', 'Ato das Disposições Constitucionais Transitórias'],
  ['adpf', 'Arguição de Descumprimento de Preceito Fundamental'],
  [';cc', 'Código Civil'],
  [';cp', 'Código Penal'],
  [';cf', 'Constituição Federal'],
  [';lia', 'Lei de Improbidade Administrativa'],
  [';adi', 'Ação Direta de Inconstitucionalidade'],
  [';adc', 'Ação Declaratória de Constitucionalidade'],
  [';hc', 'habeas corpus'],
  [';ms', 'mandado de segurança'],
  ['oab', 'Ordem dos Advogados do Brasil'],
  ['mpf', 'Ministério Público Federal'],
  ['mpt', 'Ministério Público do Trabalho'],
  [';mp', 'Ministério Público'],
  ['inss', 'Instituto Nacional do Seguro Social'],
  ['fgts', 'Fundo de Garantia do Tempo de Serviço'],
  ['pgfn', 'Procuradoria-Geral da Fazenda Nacional'],
  ['pgr', 'Procuradoria-Geral da República'],
  ['agu', 'Advocacia-Geral da União'],
  ['rfb', 'Receita Federal do Brasil'],
  ['dpu', 'Defensoria Pública da União'],
  ['bcb', 'Banco Central do Brasil'],
  ['cef', 'Caixa Econômica Federal'],
  ['ibge', 'Instituto Brasileiro de Geografia e Estatística'],
  ['ctps', 'Carteira de Trabalho e Previdência Social'],
  ['cnis', 'Cadastro Nacional de Informações Sociais'],
  ['ppp', 'Perfil Profissiográfico Previdenciário'],
  ['rpv', 'Requisição de Pequeno Valor'],
].map(Object.freeze));

/** State courts: code and the phrase after "Tribunal de Justiça ". */
export const TRIBUNAIS_ESTADUAIS = Object.freeze([
  ['ac', 'do Estado do Acre'],
  ['al', 'do Estado de Alagoas'],
  ['am', 'do Estado do Amazonas'],
  ['ap', 'do Estado do Amapá'],
  ['ba', 'do Estado da Bahia'],
  ['ce', 'do Estado do Ceará'],
  ['dft', 'do Distrito Federal e dos Territórios'],
  ['es', 'do Estado do Espírito Santo'],
  ['go', 'do Estado de Goiás'],
  ['ma', 'do Estado do Maranhão'],
  ['mg', 'do Estado de Minas Gerais'],
  ['ms', 'do Estado de Mato Grosso do Sul'],
  ['mt', 'do Estado de Mato Grosso'],
  ['pa', 'do Estado do Pará'],
  ['pb', 'do Estado da Paraíba'],
  ['pe', 'do Estado de Pernambuco'],
  ['pi', 'do Estado do Piauí'],
  ['pr', 'do Estado do Paraná'],
  ['rj', 'do Estado do Rio de Janeiro'],
  ['rn', 'do Estado do Rio Grande do Norte'],
  ['ro', 'do Estado de Rondônia'],
  ['rr', 'do Estado de Roraima'],
  ['rs', 'do Estado do Rio Grande do Sul'],
  ['sc', 'do Estado de Santa Catarina'],
  ['se', 'do Estado de Sergipe'],
  ['sp', 'do Estado de São Paulo'],
  ['to', 'do Estado do Tocantins'],
].map(Object.freeze));

function montarLista() {
  const lista = [];
  const vistos = new Set();
  const por = (de, texto) => {
    if (vistos.has(de)) return;
    vistos.add(de);
    lista.push(Object.freeze({ de, por: texto }));
  };
  for (const [de, texto] of PARES_FIXOS) por(de, texto);
  for (const [codigo, frase] of TRIBUNAIS_ESTADUAIS) por(`tj${codigo}`, `Tribunal de Justiça ${frase}`);
  for (let n = 1; n <= 6; n++) por(`trf${n}`, `Tribunal Regional Federal da ${n}ª Região`);
  for (let n = 1; n <= 24; n++) por(`trt${n}`, `Tribunal Regional do Trabalho da ${n}ª Região`);
  return Object.freeze(lista);
}

/** The default list: 174 entries `{de, por}` in order. */
export const listaPadrao = montarLista();

/** Size of the default list, shown by the dialog. */
export const TOTAL_PADRAO = listaPadrao.length;

/** Default replacement by trigger. */
export const MAPA_PADRAO = new Map(listaPadrao.map((e) => [e.de, e.por]));

/** Words after which a full stop does not end a sentence (lower case, without the dot). */
export const ABREVIACOES = Object.freeze(new Set((
  'art arts inc incs par parág alín al fl fls pág págs p pp ss seg segs proc req dt obs ex etc cf vs v sr sra srs '
  + 'dr dra prof profa exmo exma ilmo ilma nº n tel cel av apt ed cit op ibid apud min des rel dj adv ltda cia sup séc '
  + 'vol cap ref dec jan fev mar abr mai jun jul ago set out nov').split(' ')));
