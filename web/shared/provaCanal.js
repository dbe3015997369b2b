// Proof that a page reaches its host: asks the program's name and version
// over the channel, shows them in `elemento` (when there is one) and logs
// them. In a plain browser (no host object) it does nothing and answers null.
export async function provarCanal(elemento) {
  const host = globalThis.__corvalindo__;
  if (!host) return null;
  const [nome, versao] = await Promise.all([host.invoke('plugin:app|name'), host.invoke('plugin:app|version')]);
  if (elemento) {
    elemento.dataset.versao = versao;
    elemento.textContent = `${nome} ${versao}`;
  }
  console.info(`canal: ${nome} ${versao}`);
  return { nome, versao };
}
