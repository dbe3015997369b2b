// Imported first by a worker that unpacks with JSZip: its deferred steps
// (setImmediate, which it installs over a MessageChannel when missing)
// run as microtasks instead. A worker's channel messages pass through the
// page's thread in WebKit, so each step of an unpacking waited for
// whatever the page was doing, the building of its window included; a
// worker has no screen to keep answering meanwhile.
if (typeof globalThis.setImmediate !== 'function') {
  globalThis.setImmediate = (fn, ...args) => {
    queueMicrotask(() => fn(...args));
  };
}
