// Sends the top frame away from the program's pages, once to about:blank
// and once to a blob: page of the program's own origin; the host must load
// this entry page again each time. Console line for fechamento.host.test.js:
// "carga: <n> <version>" on each load, with a command answered.
const { invoke } = window.__corvalindo__;
const vez = Number(localStorage.getItem('navegar.vez') ?? 0) + 1;
localStorage.setItem('navegar.vez', String(vez));
console.info(`carga: ${vez} ${await invoke('plugin:app|version')}`);
if (vez === 1) location.href = 'about:blank';
if (vez === 2) location.href = URL.createObjectURL(new Blob(['<p>fora do programa</p>'], { type: 'text/html' }));
