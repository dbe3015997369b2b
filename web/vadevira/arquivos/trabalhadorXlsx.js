// The worker that opens an XLSX file's package while the page starts: the
// parts unpacked and checked against the reader's bounds, and what the
// package pass reads of them (pacoteXlsx.js), posted back with the parts'
// buffers transferred. A refused file answers its ErroArquivo's code and
// sentence; any other failure answers nothing usable, and the page opens
// the package itself.
import { abrirPacoteXlsx } from './pacoteXlsx.js';
import { ErroArquivo } from './erros.js';

// Its script loaded: the page's thread, which brings it the script, may go on to other work.
globalThis.postMessage({ pronto: true });

globalThis.onmessage = async ({ data }) => {
  let resposta;
  let transferir = [];
  try {
    const { estado, transferir: buffers } = (await abrirPacoteXlsx(data.bytes)).estado();
    resposta = { pacote: estado };
    transferir = buffers;
  } catch (e) {
    resposta = e instanceof ErroArquivo ? { erro: { code: e.code, mensagem: e.message } } : { falhou: true };
  }
  try {
    globalThis.postMessage(resposta, transferir);
  } catch {
    globalThis.postMessage({ falhou: true });
  }
};
