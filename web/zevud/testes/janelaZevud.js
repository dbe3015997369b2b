// The built word processor page in a chromium context, for the page tests:
// file pickers that keep and hand over bytes, and the page opened with its
// errors collected in `p.erros`; files dropped on it as from the desktop.
import { SELETORES_FALSOS } from '../../../tests/harness/navegador.js';
import { CHAVE_RASCUNHO } from '../arquivos.js';
import { BANCO_RASCUNHO, LOJA_RASCUNHO } from '../rascunho.js';

/** Opens `url` in a new page of `ctx` and waits for the editor. */
export async function abrirZevud(ctx, url) {
  await ctx.addInitScript(SELETORES_FALSOS);
  const p = await ctx.newPage();
  p.erros = [];
  p.on('pageerror', (e) => p.erros.push(String(e)));
  p.on('console', (m) => { if (m.type() === 'error') p.erros.push(m.text()); });
  await p.goto(url);
  await p.waitForFunction(() => document.getElementById('saveState')?.textContent && document.querySelector('.ProseMirror'));
  return p;
}

/** Drops a file named `nome` holding `bytes` on the page's document area, as a file dragged from the desktop. */
export function soltarArquivo(p, nome, bytes) {
  return p.evaluate(({ nome, dados }) => {
    const u8 = Uint8Array.from(atob(dados), (c) => c.charCodeAt(0));
    const dt = new DataTransfer();
    dt.items.add(new File([u8], nome));
    document.getElementById('scroll').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, { nome, dados: Buffer.from(bytes).toString('base64') });
}

/** The draft record the page stored in its database (its pieces joined), parsed, or null when there is none. */
export function rascunhoGuardado(p) {
  return p.evaluate(({ banco, loja, chave }) => new Promise((ok) => {
    const pedido = indexedDB.open(banco, 1);
    // A database the page has not made yet is left for the page to make.
    pedido.onupgradeneeded = () => pedido.transaction.abort();
    pedido.onerror = () => ok(null);
    pedido.onsuccess = () => {
      const b = pedido.result;
      const tx = b.transaction(loja);
      const primeira = tx.objectStore(loja).get(chave);
      const resto = tx.objectStore(loja).getAll(IDBKeyRange.bound(`${chave}:`, `${chave};`, false, true));
      tx.oncomplete = () => {
        b.close();
        ok(typeof primeira.result === 'string' ? JSON.parse(primeira.result + resto.result.join('')) : null);
      };
      tx.onerror = () => {
        b.close();
        ok(null);
      };
    };
  }), { banco: BANCO_RASCUNHO, loja: LOJA_RASCUNHO, chave: CHAVE_RASCUNHO });
}
