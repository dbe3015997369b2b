// GridView is one class whose methods live in several modules, one per
// concept (geometry, selection, painting, pointer, editing, keys). Each
// module exports an object of methods; this puts them on a prototype with
// their getters intact (Object.assign would call the getters instead).

/** Defines every own property of each source object on `alvo`; returns `alvo`. */
export function misturar(alvo, ...fontes) {
  for (const f of fontes) Object.defineProperties(alvo, Object.getOwnPropertyDescriptors(f));
  return alvo;
}
