// Refusals of the PPTX reader: one error type and the sentences the user
// sees. Callers branch on `code`, never on the text.

export const MENSAGENS_PPTX = Object.freeze({
  naoPptx: 'Arquivo inválido: não é uma apresentação do PowerPoint (.pptx).',
  danificado: 'Arquivo danificado: o pacote da apresentação do PowerPoint (.pptx) está corrompido ou incompleto e não pôde ser aberto.',
  entrada: 'Não foi possível ler o arquivo: o conteúdo recebido não é um arquivo.',
  semSlides: 'A apresentação não tem slides.',
  grandeDemais: 'Arquivo inválido: a apresentação é grande demais para ser aberta.',
})

/** A refusal of the PPTX reader; `message` is shown to the user unchanged. */
export class ErroPptx extends Error {
  constructor(code, message = MENSAGENS_PPTX[code]) {
    super(message)
    this.name = 'ErroPptx'
    this.code = code
  }
}

/** The failure of a read that went past one of the reader's limits. */
export const grandeDemais = () => new ErroPptx('grandeDemais')
