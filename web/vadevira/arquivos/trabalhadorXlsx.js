// The worker that opens an XLSX file's package while the page starts: the
// parts unpacked and checked against the reader's bounds, and what the
// package pass reads of them (pacoteXlsx.js), posted back with the parts'
// buffers transferred. A refused file answers its ErroArquivo's code and
// sentence; any other failure answers nothing usable, and the page opens
// the package itself.
import { abrirPacoteXlsx } from './pacoteXlsx.js';
import { ErroArquivo } from './erros.js';
import { atenderTrabalho } from '../../shared/trabalhador.js';

atenderTrabalho(async ({ bytes }) => {
  try {
    const { estado, transferir } = (await abrirPacoteXlsx(bytes)).estado();
    return { resposta: { pacote: estado }, transferir };
  } catch (e) {
    if (e instanceof ErroArquivo) return { resposta: { erro: { code: e.code, mensagem: e.message } } };
    throw e;
  }
});
