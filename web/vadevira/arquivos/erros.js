// The one error type of the spreadsheet's file readers and writers, and the
// Portuguese sentences it carries. The document lifecycle shows the message
// unchanged after "Não foi possível abrir o arquivo."; callers branch on
// `code`, never on the text. Failures of ExcelJS and of the ZIP library
// become one of these at the module boundary, never their English text.

export class ErroArquivo extends Error {
  constructor(code, message) {
    super(message);
    this.name = 'ErroArquivo';
    this.code = code;
  }
}

export const MENSAGENS = Object.freeze({
  entrada: 'O conteúdo recebido não é um arquivo.',
  vazio: 'O arquivo está vazio.',
  naoZip: 'O arquivo não é uma pasta de trabalho .xlsx: o conteúdo não é um pacote compactado válido.',
  formatoAntigo: 'O arquivo está no formato antigo .xls, que ainda não é lido aqui. Salve uma cópia como .xlsx e abra a cópia.',
  cifrado: 'A pasta de trabalho está protegida por senha e não pode ser aberta aqui.',
  danificado: 'O pacote do arquivo está danificado e não pôde ser lido.',
  semPastaDeTrabalho: 'O pacote não contém uma pasta de trabalho (falta a parte xl/workbook.xml); não parece ser um arquivo .xlsx.',
  partesDemais: 'O arquivo tem partes demais para ser aberto com segurança.',
  grandeDemais: 'O conteúdo descompactado do arquivo é grande demais para ser aberto com segurança.',
  celulasDemais: 'A pasta de trabalho tem células demais para ser aberta aqui.',
  formatosDemais: 'A pasta de trabalho tem formatos de célula demais para ser aberta aqui.',
  regrasDemais: 'A pasta de trabalho tem regras de formatação condicional demais para ser aberta aqui.',
  nomesDemais: 'A pasta de trabalho tem nomes definidos demais para ser aberta aqui.',
  doctype: 'O arquivo traz uma declaração de tipo de documento (DOCTYPE), que um arquivo .xlsx não tem; ele não foi aberto por segurança.',
  conteudo: 'O conteúdo da pasta de trabalho está danificado ou numa forma que não é lida aqui.',
  biblioteca: 'Não foi possível carregar o leitor de arquivos .xlsx.',
  gravar: 'Não foi possível montar o arquivo .xlsx.',
  csvGrande: 'O arquivo de texto tem mais de 256 MB e não foi aberto.',
  csvCampos: 'Uma linha do arquivo tem mais de 16.384 campos, o número de colunas de uma planilha; o arquivo não foi aberto.',
  csvLinhas: 'O arquivo tem mais de 1.048.576 linhas, o número de linhas de uma planilha; o arquivo não foi aberto.',
});

/** Warnings of a read that went on without a part ExcelJS could not load. */
export const AVISOS = Object.freeze({
  tabelas: 'As tabelas formatadas do arquivo não puderam ser lidas e ficaram de fora; os dados das células foram mantidos.',
  desenhos: 'Os gráficos, imagens e formas do arquivo não puderam ser lidos e ficaram de fora.',
  comentarios: 'Os comentários das células não puderam ser lidos e ficaram de fora.',
  matrizes: 'As fórmulas matriciais de várias células são calculadas aqui só na primeira célula; as demais mostram o resultado que o arquivo trouxe e são salvas como estavam.',
});

/** Ours passes unchanged; anything else becomes an ErroArquivo with `code` and its sentence. */
export function comoErroArquivo(erro, code) {
  if (erro instanceof ErroArquivo) return erro;
  return new ErroArquivo(code, MENSAGENS[code]);
}
