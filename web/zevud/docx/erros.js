// Refusals of the DOCX reader: one error type and the sentences the user
// sees. Callers branch on `code` ("entrada", "formato", "danificado",
// "cifrado", "limite"), never on the text.

export const MENSAGENS = Object.freeze({
  entrada: 'Não foi possível ler o arquivo: o conteúdo recebido não é um arquivo.',
  vazio: 'Arquivo inválido: o arquivo está vazio (0 bytes) e não contém um documento do Word (.docx).',
  naoZip: 'Arquivo inválido: o conteúdo não é de um documento do Word (.docx); se for um texto com a extensão trocada, abra-o como texto (.txt).',
  danificado: 'Arquivo danificado: o pacote do documento do Word (.docx) está corrompido ou incompleto e não pôde ser aberto.',
  cifrado: 'Este documento está protegido por senha e não pode ser aberto aqui: remova a senha no programa em que ele foi criado e abra-o de novo.',
  formatoAntigo: 'Arquivo inválido: este arquivo está no formato antigo do Word (.doc) ou protegido por senha, embora o nome termine em .docx; se for um .doc, troque a extensão para .doc e abra-o de novo.',
  naoDocx: 'Arquivo inválido: não é um documento do Word (.docx).',
  semCorpo: 'Arquivo inválido: o texto principal do documento do Word (.docx) está danificado.',
  dtd: 'Arquivo recusado por segurança: uma parte do documento traz uma declaração de tipo (DOCTYPE), que documentos do Word não usam.',
  partesDemais: 'Arquivo inválido: o pacote do documento tem partes demais para ser aberto.',
  grandeDemais: 'Arquivo inválido: o documento descompactado passa do tamanho que este programa consegue abrir.',
  elementosDemais: 'Arquivo inválido: uma parte do documento tem elementos demais para ser aberta.',
  blocosDemais: 'Arquivo inválido: o documento tem parágrafos e tabelas demais para ser aberto.',
  aninhamento: 'Arquivo inválido: o documento tem elementos aninhados demais para ser aberto.',
  atributosDemais: 'Arquivo inválido: um elemento do documento tem atributos demais para ser aberto.',
});

/** A refusal of the DOCX reader; `message` is shown to the user unchanged. */
export class ErroDocx extends Error {
  constructor(code, message) {
    super(message);
    this.name = 'ErroDocx';
    this.code = code;
  }
}
