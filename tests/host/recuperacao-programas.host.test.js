// A crash in the three editors, in the real programs under Xvfb: each is
// edited until its recovery copy is on disk, killed (kill -9) and started
// again at once on the same profile. The draft brings the document back
// while the dead window's heartbeat is still live; once that heartbeat
// lapses the new window takes the draft's recovery id, so the folder keeps
// one copy of the document and the start-up bar offers nothing. The three
// run side by side: the waits of the heartbeats overlap.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { iniciarPrograma, linhaDaPagina } from './programa.js';
import { bancada } from './slidePrograma.js';
import { digitar, janelaDe, pedirFechamento, responderDialogoArquivo, teclas, terminar, xdotool } from './xdotool.js';
import { capturarTela } from './captura.js';

const { perfil: perfilBase, limpar } = bancada('corvalindo-queda-');
after(() => limpar());

// How each editor is changed by a user, and the line that says its document
// came back from the draft, changed.
const EDITORES = [
  { codigo: 'zevud', editar: () => digitar('Prazo de quinze dias'), volta: (p) => linha(p, 'zevud: pronto ').then((e) => e.sujo && e.texto.includes('Prazo')) },
  // A click in the grid selects a cell and gives the grid the keyboard.
  { codigo: 'vadevira', editar: async (janela) => { await xdotool('mousemove', '--window', janela, '400', '450', 'click', '1'); await digitar('Honorarios'); await teclas('Return'); }, volta: (p) => linha(p, 'vadevira: pronto ').then((e) => e.sujo) },
  // Ctrl+M adds a slide.
  { codigo: 'slide', editar: () => teclas('ctrl+m'), volta: (p) => linha(p, 'slide: rascunho ').then((e) => e.sujo) },
];

const linha = (p, marca, ms = 90000) => linhaDaPagina(p, marca, { ms });

/** A profile that survives the program, with recovery copies every 5 s; one per test and editor. */
function perfil(nome) {
  const ambiente = perfilBase(nome);
  mkdirSync(join(ambiente.HOME, '.corvalindo'), { recursive: true });
  writeFileSync(join(ambiente.HOME, '.corvalindo', 'recuperacao.json'), '{"local":{"ativo":true,"segundos":5}}\n');
  return ambiente;
}

/** The recovery ids with both files in the product's folder. */
function copias(ambiente, codigo) {
  let nomes;
  try {
    nomes = readdirSync(join(ambiente.HOME, '.corvalindo', 'recuperacao', codigo));
  } catch {
    return [];
  }
  return nomes.filter((n) => n.endsWith('.meta.json')).map((n) => n.slice(0, -'.meta.json'.length))
    .filter((id) => nomes.includes(`${id}.json`)).sort();
}

// Starts the case's program in its own profile, and keeps the ones still
// running, for the test's end to kill.
function partidas() {
  const ativos = new Set();
  const iniciar = (c) => {
    const p = iniciarPrograma(c.codigo, { ambiente: c.ambiente });
    ativos.add(p);
    p.fim.then(() => ativos.delete(p));
    return p;
  };
  return { iniciar, ativos };
}

// The first life of each case: started together, changed one after the
// other with the keyboard, left until its one recovery copy and its draft
// are on disk, and killed.
async function editarECair(casos, iniciar) {
  for (const c of casos) c.primeira = iniciar(c);
  for (const c of casos) await linha(c.primeira, `${c.codigo}: pronto `);
  for (const c of casos) await c.editar(await janelaDe(c.primeira));
  await Promise.all(casos.map(async (c) => { c.antes = await esperarCopia(c.ambiente, c.codigo); }));
  // The draft is written within 1.5 s of the change, before the copy, and
  // WebKit puts local storage on disk a few seconds after that.
  await esperarMs(5000);
  for (const c of casos) {
    assert.equal(c.antes.length, 1, `${c.codigo}: ${c.antes}`);
    c.primeira.encerrar('SIGKILL');
  }
  for (const c of casos) assert.equal((await c.primeira.fim).sinal, 'SIGKILL');
}

async function esperarCopia(ambiente, codigo, ms = 60000) {
  const limite = Date.now() + ms;
  for (;;) {
    const ids = copias(ambiente, codigo);
    if (ids.length > 0) return ids;
    assert.ok(Date.now() < limite, `${codigo}: nenhuma cópia de recuperação em ${ms} ms`);
    await esperarMs(250);
  }
}

test('kill -9 durante a edição e nova partida na hora: uma cópia por documento e nenhuma oferta, nos três editores', { timeout: 300000 }, async () => {
  const casos = EDITORES.map((e) => ({ ...e, ambiente: perfil(e.codigo) }));
  const { iniciar, ativos } = partidas();
  try {
    await editarECair(casos, iniciar);

    for (const c of casos) c.segunda = iniciar(c);
    await Promise.all(casos.map(async (c) => {
      assert.ok(await c.volta(c.segunda), `${c.codigo}: o rascunho não voltou alterado`);
      const oferta = await linha(c.segunda, 'recuperacao: oferta ', 120000);
      assert.deepEqual(oferta, { produto: c.codigo, ids: [] }, `${c.codigo}: a barra ofereceu cópias`);
      assert.deepEqual(copias(c.ambiente, c.codigo), c.antes, `${c.codigo}: a pasta deve ter só a cópia do documento`);
    }));
    await esperarMs(500);
    capturarTela('recuperacao-programas-sem-oferta.png');
  } finally {
    for (const p of ativos) p.encerrar('SIGKILL');
  }
});

test('kill -9, nova partida, outro kill -9 durante a espera pela batida, nova partida: uma cópia e nenhuma oferta, nos três editores', { timeout: 400000 }, async () => {
  const casos = EDITORES.map((e) => ({ ...e, ambiente: perfil(`${e.codigo}-duas-quedas`) }));
  const { iniciar, ativos } = partidas();
  const matar = async (ps) => {
    for (const p of ps) p.encerrar('SIGKILL');
    for (const p of ps) assert.equal((await p.fim).sinal, 'SIGKILL');
  };
  try {
    await editarECair(casos, iniciar);

    // The second start brings the draft back and waits for the dead
    // window's heartbeat; the user goes on editing, and the window lives
    // long enough to write its draft and a copy (every 5 s), and is killed
    // before that heartbeat lapses.
    for (const c of casos) c.segunda = iniciar(c);
    await Promise.all(casos.map(async (c) => {
      assert.ok(await c.volta(c.segunda), `${c.codigo}: o rascunho não voltou alterado`);
    }));
    for (const c of casos) await c.editar(await janelaDe(c.segunda));
    await esperarMs(6000);
    await matar(casos.map((c) => c.segunda));

    for (const c of casos) {
      c.terceira = iniciar(c);
      c.inicio = Date.now();
    }
    await Promise.all(casos.map(async (c) => {
      assert.ok(await c.volta(c.terceira), `${c.codigo}: o rascunho não voltou alterado na terceira partida`);
      const oferta = await linha(c.terceira, 'recuperacao: oferta ', 120000);
      assert.deepEqual(oferta, { produto: c.codigo, ids: [] }, `${c.codigo}: a barra ofereceu cópias`);
      await esperarMs(Math.max(0, c.inicio + 35000 - Date.now()));
      assert.deepEqual(copias(c.ambiente, c.codigo), c.antes, `${c.codigo}: a pasta deve ter só a cópia do documento`);
    }));
    capturarTela('recuperacao-programas-duas-quedas.png');
  } finally {
    for (const p of ativos) p.encerrar('SIGKILL');
  }
});

test('kill -9, nova partida, salvar em arquivo, fechar e partir de novo: nenhuma oferta, nos três editores', { timeout: 500000 }, async () => {
  const casos = EDITORES.map((e) => ({ ...e, ambiente: perfil(`${e.codigo}-salvo`) }));
  const { iniciar, ativos } = partidas();
  const EXTENSOES = { zevud: 'docx', vadevira: 'xlsx', slide: 'pptx' };
  try {
    await editarECair(casos, iniciar);

    // Brought back by the draft and saved to a new file at once, while the
    // dead window's heartbeat may still be live; then closed.
    for (const c of casos) c.segunda = iniciar(c);
    await Promise.all(casos.map(async (c) => {
      assert.ok(await c.volta(c.segunda), `${c.codigo}: o rascunho não voltou alterado`);
    }));
    for (const c of casos) {
      const janela = await janelaDe(c.segunda);
      c.arquivo = join(c.ambiente.HOME, `Salvo.${EXTENSOES[c.codigo]}`);
      await teclas('ctrl+b');
      await responderDialogoArquivo(c.segunda, janela, c.arquivo, { tela: `recuperacao-salvar-${c.codigo}.png` });
      const limite = Date.now() + 60000;
      while (!(existsSync(c.arquivo) && statSync(c.arquivo).size > 0)) {
        assert.ok(Date.now() < limite, `${c.codigo}: o arquivo não foi salvo`);
        await esperarMs(250);
      }
    }
    // The draft of the saved document reaches the disk before the window goes.
    await esperarMs(5000);
    for (const c of casos) {
      pedirFechamento(c.segunda);
      assert.deepEqual(await terminar(c.segunda), { codigo: 0, sinal: null }, `${c.codigo}: a janela salva não fechou`);
    }

    for (const c of casos) c.terceira = iniciar(c);
    await Promise.all(casos.map(async (c) => {
      const oferta = await linha(c.terceira, 'recuperacao: oferta ', 120000);
      assert.deepEqual(oferta, { produto: c.codigo, ids: [] }, `${c.codigo}: a barra ofereceu a cópia de um documento já salvo`);
      // The copy from before the save goes, whichever window drops it.
      const limite = Date.now() + 45000;
      while (copias(c.ambiente, c.codigo).length > 0 && Date.now() < limite) await esperarMs(500);
      assert.deepEqual(copias(c.ambiente, c.codigo), [], `${c.codigo}: ficou a cópia de antes do arquivo salvo`);
    }));
    capturarTela('recuperacao-programas-salvo.png');
  } finally {
    for (const p of ativos) p.encerrar('SIGKILL');
  }
});
