// The native build script over a one-file project of its own, with the real
// cmake and make: whichever script configured build/ first (the test run
// leaves out debugging information, scripts/run.sh does not ask), the other
// one's build compiles nothing again.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), 'build-native.sh');
const pastas = [];
after(() => { for (const p of pastas) rmSync(p, { recursive: true, force: true }); });

/** A project with the script in scripts/, one C++ source and a built web folder. */
function projeto() {
  const raiz = mkdtempSync(join(tmpdir(), 'build-nativo-'));
  pastas.push(raiz);
  mkdirSync(join(raiz, 'scripts'));
  copyFileSync(SCRIPT, join(raiz, 'scripts', 'build-native.sh'));
  mkdirSync(join(raiz, 'dist', 'web'), { recursive: true });
  writeFileSync(join(raiz, 'dist', 'web', 'index.html'), '<!doctype html>\n');
  writeFileSync(join(raiz, 'CMakeLists.txt'), 'cmake_minimum_required(VERSION 3.16)\nproject(p CXX)\nadd_executable(p p.cpp)\n');
  writeFileSync(join(raiz, 'p.cpp'), 'int main() { return 0; }\n');
  return raiz;
}

function construir(raiz, semDepuracao) {
  const env = { ...process.env };
  delete env.CORVALINDO_SEM_DEPURACAO;
  delete env.CMAKE_BUILD_TYPE;
  if (semDepuracao !== undefined) env.CORVALINDO_SEM_DEPURACAO = semDepuracao;
  return execFileSync('bash', [join(raiz, 'scripts', 'build-native.sh')], { env, encoding: 'utf8' });
}

/** What `make -n` would compile in build/. */
const compilaria = (raiz) => execFileSync('make', ['-n', '-C', join(raiz, 'build')], { encoding: 'utf8' })
  .split('\n').filter((l) => /\s-c\s/.test(l) && /\.o\b/.test(l));
const compilou = (saida) => saida.split('\n').filter((l) => /Building CXX object/.test(l));

test('o build de scripts/run.sh depois do de scripts/test.sh (e o contrário) não compila nada de novo', () => {
  const casos = [
    // [name, first build's CORVALINDO_SEM_DEPURACAO, second's]
    ['run.sh depois de test.sh', '1', undefined],
    ['test.sh depois de run.sh', undefined, '1'],
  ];
  for (const [nome, primeiro, segundo] of casos) {
    const raiz = projeto();
    assert.equal(compilou(construir(raiz, primeiro)).length, 1, `${nome}: o primeiro build compila a fonte`);
    // The second script's configure step, then what its build would run.
    assert.deepEqual(compilou(construir(raiz, segundo)), [], nome);
    assert.deepEqual(compilaria(raiz), [], nome);
  }
});

test('a primeira configuração decide: sem depuração no build dos testes, com ela no de scripts/run.sh', () => {
  for (const [semDepuracao, flag] of [['1', '-g0'], [undefined, '-g']]) {
    const raiz = projeto();
    construir(raiz, semDepuracao);
    const cache = execFileSync('grep', ['CMAKE_CXX_FLAGS_RELWITHDEBINFO:', join(raiz, 'build', 'CMakeCache.txt')], { encoding: 'utf8' });
    assert.match(cache, new RegExp(`-O2 ${flag} -DNDEBUG`), String(semDepuracao));
  }
});
