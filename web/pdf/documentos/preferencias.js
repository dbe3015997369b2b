// The page's small settings in local storage. Storage may be missing, full
// or refused (private windows, a quota): a read that fails counts as no
// value and a write that fails is dropped, so no caller ever has to care.

/**
 * The text stored under `chave`, or null when there is none or storage
 * cannot be read. Never throws.
 * @param {string} chave
 * @returns {string|null}
 */
export function lerPreferencia(chave) {
  try {
    const valor = globalThis.localStorage?.getItem(String(chave));
    return typeof valor === 'string' ? valor : null;
  } catch {
    return null;
  }
}

/**
 * Stores `texto` under `chave`; a failed write is ignored. Never throws.
 * @param {string} chave
 * @param {string} texto
 */
export function gravarPreferencia(chave, texto) {
  try {
    globalThis.localStorage?.setItem(String(chave), String(texto));
  } catch {
    // Full or refused storage: the setting is simply not kept.
  }
}

/** The JSON value stored under `chave`, or `padrao` when absent or unreadable. */
export function lerPreferenciaJson(chave, padrao = null) {
  const texto = lerPreferencia(chave);
  if (texto == null) return padrao;
  try {
    return JSON.parse(texto);
  } catch {
    return padrao;
  }
}

/** Stores `valor` as JSON under `chave`; failures are ignored. */
export function gravarPreferenciaJson(chave, valor) {
  let texto;
  try {
    texto = JSON.stringify(valor);
  } catch {
    return;
  }
  gravarPreferencia(chave, texto);
}
