// Refusals of the .doc reader: one error type and the sentences the user
// sees after the file's name. Callers branch on `code`, never on the text.

export const MENSAGENS_DOC = Object.freeze({
  danificado: 'O arquivo parece estar danificado ou não é um documento do Word.',
  senha: 'Este documento está protegido por senha. Abra-o no programa em que foi criado, retire a senha e salve de novo.',
  naoWord: 'Este arquivo é de um formato antigo do Office, mas não é um documento do Word (pode ser uma planilha ou apresentação com o nome trocado).',
  anterior97: 'Este documento foi feito em uma versão do Word anterior ao Word 97, que não é lida aqui.',
  semTexto: 'Não foi encontrado texto neste documento.',
  grande: 'Este documento tem texto demais para ser aberto aqui.',
  pacote: 'O conteúdo do documento foi lido, mas não foi possível montar a cópia em .docx: a memória pode ter acabado. Feche outros documentos e tente de novo.',
});

/** A refusal of the .doc reader; `message` is shown to the user unchanged. */
export class ErroDoc extends Error {
  constructor(code, message = MENSAGENS_DOC[code]) {
    super(message);
    this.name = 'ErroDoc';
    this.code = code;
  }
}
