// A minimal editor wired to the recovery service the way the real editors
// are: a text area as the document, a ribbon and update bar for the start-up
// bar to sit under, and a backstage with its main area. Used by the page and
// host tests of recovery.
import { criarRecuperacao, ganchoRecuperacao } from '../../../web/shared/recuperacao/interface.js';

/**
 * Builds the page and registers with the recovery service.
 * @returns {{servico: object, estado: object, toasts: string[], texto: HTMLTextAreaElement}}
 */
export function montarDemo({ produto = 'zevud', ambiente = {} } = {}) {
  document.body.insertAdjacentHTML('afterbegin', `
    <section class="ribbon" id="ribbon" style="height:40px"></section>
    <div class="msgbar info" id="updBar" hidden></div>
    <textarea id="doc" style="width:90%;height:200px" aria-label="Documento"></textarea>
    <div id="backstage" class="backstage"><main class="bs-main"></main></div>
    <div id="toast" role="status"></div>`);
  const texto = document.getElementById('doc');
  const backstage = document.getElementById('backstage');
  const estado = { alterado: false, nome: 'Documento1', caminho: '' };
  const toasts = [];
  texto.addEventListener('input', () => {
    estado.alterado = true;
    ganchoRecuperacao.alterou();
  });
  const servico = criarRecuperacao({
    produto,
    icone: 'doc',
    obterSnapshot: () => ({ texto: texto.value }),
    nomeDocumento: () => estado.nome,
    caminhoOriginal: () => estado.caminho,
    alterado: () => estado.alterado,
    temConteudo: () => texto.value !== '',
    restaurar(dados, meta) {
      texto.value = typeof dados.texto === 'string' ? dados.texto : '';
      estado.nome = meta.nome;
      estado.alterado = true;
      estado.caminho = '';
    },
    toast(t) {
      toasts.push(t);
      document.getElementById('toast').textContent = t;
    },
    fecharMenu: () => backstage.classList.remove('open'),
  }, ambiente);
  return { servico, estado, toasts, texto };
}
