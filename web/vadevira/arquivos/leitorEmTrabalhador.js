// Opening an XLSX file's package in a worker (trabalhadorXlsx.js) while
// the page does other work: the unpacking, the slowest step before the
// library's pass, off the page's thread.
import { ErroArquivo } from './erros.js';
import { PacoteXlsx } from './pacoteXlsx.js';
import { trabalhoEmTrabalhador } from '../../shared/trabalhador.js';

/** Where the page finds the worker that opens XLSX packages. */
export const ENDERECO_LEITOR_XLSX = 'js/leitor-xlsx.js';

// The package of the worker's answer; null when there is none or it does not make one.
function restaurado(estado, dados) {
  try {
    return estado ? PacoteXlsx.restaurar(estado, dados) : null;
  } catch {
    return null;
  }
}

/**
 * Starts opening the package of `dados` (the file's bytes, which stay the
 * caller's) in a worker. Answers {carregado, pacote}: `carregado` resolves
 * once the worker has its script (the page's thread brings it in: a page
 * that works on at once leaves the worker waiting), or failed to get it;
 * `pacote` resolves with the package (readXlsx takes it), or null when the
 * worker could not start, load or finish, and the page is to open it
 * itself; it rejects with the ErroArquivo of a refused file, the same the
 * page's own reading gives.
 */
export function abrirPacoteEmTrabalhador(dados, opcoes) {
  const { carregado, resposta } = trabalhoEmTrabalhador(ENDERECO_LEITOR_XLSX, dados, opcoes);
  const pacote = resposta.then((data) => {
    if (data?.erro) throw new ErroArquivo(data.erro.code, data.erro.mensagem);
    return restaurado(data?.pacote, dados);
  });
  return { carregado, pacote };
}
