// Long writes run in slices so that the page answers while a large book is
// saved: the loop calls the clock often and gets a turn of the event loop
// between slices.

// The longest stretch of writing between two turns of the event loop.
export const FATIA_MS = 30;

/** A turn of the event loop. */
export const cederVez = () => new Promise((ok) => { setTimeout(ok, 0); });

/**
 * A function to call often in a long loop: it gives the event loop a turn
 * (`ceder`) once FATIA_MS have passed since the last one.
 */
export function relogioDeFatias(ceder = cederVez) {
  let desde = performance.now();
  return async () => {
    if (performance.now() - desde < FATIA_MS) return;
    await ceder();
    desde = performance.now();
  };
}
