// Finds the folders that cloud-synchronisation programs (OneDrive, Google
// Drive, Dropbox, MEGA) keep in the user's home folder. Only folder names are
// read; nothing connects to any service.
import { juntar } from './motor.js';

/** The service a folder name belongs to, or null. */
export function servicoDaPasta(nome) {
  const n = String(nome).toLowerCase();
  if (/(downloads?|transfers?)$/.test(n)) return null;
  if (n.startsWith('onedrive')) return 'OneDrive';
  if (/^google ?drive/.test(n)) return 'Google Drive';
  if (n.startsWith('dropbox')) return 'Dropbox';
  if (/^mega(sync)?([ \-_(].*)?$/.test(n)) return 'MEGA';
  return null;
}

const NOMES_EXATOS = {
  'Google Drive': /^google ?drive$/i,
  OneDrive: /^onedrive$/i,
  Dropbox: /^dropbox$/i,
  MEGA: /^mega$/i,
};

async function subpastas(fs, pasta) {
  try {
    return (await fs.listar(pasta)).filter((e) => e.pasta).map((e) => e.nome);
  } catch {
    return [];
  }
}

async function examinar(fs, pasta, achados) {
  for (const nome of await subpastas(fs, pasta)) {
    const servico = servicoDaPasta(nome);
    if (!servico) continue;
    const caminho = juntar(pasta, nome);
    const exato = NOMES_EXATOS[servico].test(nome);
    if (servico === 'Google Drive') {
      const dentro = (await subpastas(fs, caminho)).find((n) => /^(meu drive|my drive)$/i.test(n));
      const rotuloNome = dentro ? nome.replace(/^googledrive-/i, '') : nome;
      achados.push({
        servico,
        caminho: dentro ? juntar(caminho, dentro) : caminho,
        rotulo: exato ? servico : `${servico} (${rotuloNome})`,
      });
    } else {
      achados.push({ servico, caminho, rotulo: exato ? servico : `${servico} (${nome})` });
    }
  }
}

/**
 * Cloud folders under the home folder: [{servico, caminho, rotulo}]. `fs` has
 * existe(caminho) and listar(caminho) -> [{nome, pasta}].
 */
export async function detectarPastasNuvem(fs, home) {
  const achados = [];
  await examinar(fs, home, achados);
  if (/^[A-Za-z]:/.test(home) || home.includes('\\')) {
    for (let c = 'D'.charCodeAt(0); c <= 'Z'.charCodeAt(0); c++) {
      const letra = String.fromCharCode(c);
      for (const nome of ['Meu Drive', 'My Drive']) {
        const caminho = `${letra}:\\${nome}`;
        let existe = false;
        try { existe = await fs.existe(caminho); } catch { /* no such drive */ }
        if (existe) achados.push({ servico: 'Google Drive', caminho, rotulo: `Google Drive (${caminho})` });
      }
    }
  } else {
    await examinar(fs, juntar(home, 'Library', 'CloudStorage'), achados);
  }
  const vistos = new Set();
  return achados.filter((a) => {
    const chave = a.caminho.toLowerCase();
    if (vistos.has(chave)) return false;
    vistos.add(chave);
    return true;
  });
}
