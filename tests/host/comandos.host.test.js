// The twelve host commands answered from a page inside the real window: the
// test build of the host (build/corvalindo-teste-host: the programs' own
// start-up and dispatcher with a small test page) over a throw-away home,
// data folder, NSS database with a SoftHSM2 token, and a stand-in PDF
// program that records its arguments.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD, iniciarPrograma, linhaEFim, RAIZ, removerPasta } from './programa.js';

test('os doze comandos respondem da página na janela real', { timeout: 180000 }, async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-comandos-'));
  try {
    const pki = join(pasta, 'pki');
    execFileSync('bash', [join(RAIZ, 'src/certstore/tests/pki.sh'), pki], { stdio: 'ignore' });
    const casa = join(pasta, 'casa');
    const dados = join(pasta, 'dados');
    const config = join(pasta, 'config');
    const execucao = join(pasta, 'run');
    for (const p of [casa, dados, config]) mkdirSync(p);
    mkdirSync(execucao, { mode: 0o700 });

    // The PDF program where a user install puts it: a script that records its argv.
    const instalacao = join(dados, 'Corvalindo PDF e Selarium');
    mkdirSync(instalacao);
    const saida = join(pasta, 'argv.txt');
    writeFileSync(join(instalacao, 'corvalindo-pdf'), '#!/bin/sh\nprintf \'%s\\n\' "$@" > "$CORVALINDO_TESTE_SAIDA"\n');
    chmodSync(join(instalacao, 'corvalindo-pdf'), 0o755);

    // The run step's desktop entries, so the PDF program can be made the default.
    const ambiente = { HOME: casa, XDG_DATA_HOME: dados, XDG_CONFIG_HOME: config, XDG_RUNTIME_DIR: execucao };
    const entradas = execFileSync(join(BUILD, 'corvalindo-instalar-entradas'), [BUILD], {
      env: { ...process.env, ...ambiente },
      encoding: 'utf8',
    });
    const instalados = entradas.trim().split('\n');
    assert.deepEqual(instalados.filter((l) => l.endsWith('.desktop')).map((l) => l.slice(l.lastIndexOf('/') + 1)).sort(),
      ['quorvane.pdf.desktop', 'quorvane.slide.desktop', 'quorvane.vadevira.desktop', 'quorvane.zevud.desktop']);
    // With the icons the entries name, in the user's icon theme.
    const icones = ['pdf', 'slide', 'vadevira', 'zevud'].flatMap((c) => ['32x32', '128x128', '256x256']
      .map((t) => join(dados, 'icons', 'hicolor', t, 'apps', `quorvane.${c}.png`)));
    assert.deepEqual(instalados.filter((l) => l.endsWith('.png')).sort(), icones.sort());
    for (const i of icones) assert.ok(statSync(i).size > 0, i);

    const p = iniciarPrograma('teste-host', {
      argumentos: ['/docs/Petição.PDF', 'anexo.docx', 'leia.txt', '--acao=assinar', '--acao=lote'],
      ambiente: {
        ...ambiente,
        CORVALINDO_TESTE_PAGINA: 'comandos.html',
        CORVALINDO_NSSDB: join(pki, 'nssdb'),
        SOFTHSM2_CONF: join(pki, 'softhsm2.conf'),
        CORVALINDO_TESTE_SAIDA: saida,
      },
    });
    const { linha: r, fim } = await linhaEFim(p, 'resultado: ');
    // Ends cleanly, also with the token's module loaded in this process.
    assert.deepEqual(fim, { codigo: 0, sinal: null });

    // Pending states of the first start.
    assert.deepEqual(r.arquivo, { ok: '/docs/Petição.PDF' });
    assert.deepEqual(r.arquivoDeNovo, { ok: null });
    assert.deepEqual(r.acao, { ok: 'lote' });
    // A relative document is resolved against the folder the program started in.
    assert.deepEqual(r.fila, { ok: ['/docs/Petição.PDF', join(process.cwd(), 'anexo.docx')] });
    assert.deepEqual(r.filaDeNovo, { ok: [] });

    // Shared settings.
    assert.deepEqual(r.gravar, { ok: null });
    assert.deepEqual(r.ler, { ok: '["ab"]\n' });
    assert.equal(readFileSync(join(casa, '.corvalindo', 'certificados.json'), 'utf8'), '["ab"]\n');
    assert.deepEqual(r.lerProibido, { ok: null });
    assert.deepEqual(r.gravarProibido, { erro: 'nome não permitido' });

    // The PDF program is started with the file and the action, no shell between.
    assert.deepEqual(r.abrir, { ok: null });
    for (let i = 0; i < 100 && !existsSync(saida); i++) await new Promise((ok) => setTimeout(ok, 50));
    assert.equal(readFileSync(saida, 'utf8'), '/tmp/petição final.pdf\n--acao=assinar\n');
    assert.deepEqual(r.abrirOutro, { erro: 'programa desconhecido' });

    // Default program through GIO, on the entries installed above.
    assert.deepEqual(r.escolher, { ok: null });
    assert.deepEqual(r.padrao, { ok: 'quorvane.pdf.desktop' });
    assert.deepEqual(r.escolherDoc, { erro: 'tipo de arquivo não permitido' });

    // Certificates from the NSS database.
    assert.deepEqual(r.diagnostico, { ok: '' });
    assert.ok(r.lista.ok, JSON.stringify(r.lista));
    assert.deepEqual(r.lista.ok.map((c) => c.titular),
      ['BELTRANA TOKEN:98765432100', 'FULANO DE TAL:12345678901', 'CICLANO VENCIDO:11122233344']);
    assert.deepEqual(r.chaves,
      ['id', 'der_b64', 'titular', 'emissor', 'serie', 'valido_de', 'valido_ate', 'token', 'uso_assinatura', 'vencido']);
    const b64 = (arquivo) => readFileSync(join(pki, arquivo)).toString('base64');
    assert.deepEqual(r.cadeia.ok, [b64('intermediaria.der'), b64('raiz.der')]);

    // Both signatures verify with openssl against the listed certificate's
    // key; the plain command sent between them was answered too.
    assert.equal(r.assinaturas[2].ok, null);
    const fulano = r.lista.ok.find((c) => c.titular.startsWith('FULANO'));
    writeFileSync(join(pasta, 'fulano.der'), Buffer.from(fulano.der_b64, 'base64'));
    const publica = execFileSync('openssl', ['x509', '-inform', 'DER', '-in', join(pasta, 'fulano.der'), '-pubkey', '-noout']);
    writeFileSync(join(pasta, 'publica.pem'), publica);
    writeFileSync(join(pasta, 'dados.txt'), 'Petição inicial, versão final.\n');
    for (const [i, a] of r.assinaturas.slice(0, 2).entries()) {
      assert.ok(a.ok, JSON.stringify(a));
      writeFileSync(join(pasta, `assinatura${i}.bin`), Buffer.from(a.ok, 'base64'));
      const verificado = execFileSync('openssl', ['dgst', '-sha256', '-verify', join(pasta, 'publica.pem'),
        '-signature', join(pasta, `assinatura${i}.bin`), join(pasta, 'dados.txt')], { encoding: 'utf8' });
      assert.equal(verificado.trim(), 'Verified OK');
    }
    assert.deepEqual(r.resumoRuim, { erro: 'Algoritmo de resumo não suportado: sha-256' });
    assert.deepEqual(r.cadeiaIdRuim, { erro: 'Identificação do certificado inválida.' });
    assert.deepEqual(r.semArgumento, { erro: 'argumento ausente: algoritmo' });
    assert.deepEqual(r.desconhecido, { erro: 'comando desconhecido: Take_pending_file' });
  } finally {
    removerPasta(pasta);
  }
});
