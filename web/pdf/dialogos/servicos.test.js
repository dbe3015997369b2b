// The shared texts of sizes, durations, dates and errors.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ErroAssinatura } from '../assinatura/der.js';
import { FILTRO_PFX, detalhesErro, duracaoLegivel, formatarData, mensagemErro, tamanhoLegivel } from './servicos.js';

test('sizes and durations', () => {
  const casos = [
    [tamanhoLegivel, 0, '1 KB'], [tamanhoLegivel, 1536, '2 KB'], [tamanhoLegivel, 1048575, '1024 KB'],
    [tamanhoLegivel, 1048576, '1,0 MB'], [tamanhoLegivel, 5452595, '5,2 MB'], [tamanhoLegivel, NaN, '1 KB'],
    [duracaoLegivel, 59400, '59 s'], [duracaoLegivel, 59500, '1 min 0 s'], [duracaoLegivel, 3600000, '1 h 0 min'],
    [duracaoLegivel, 3599499, '59 min 59 s'], [duracaoLegivel, 7385000, '2 h 3 min'], [duracaoLegivel, -5, '0 s'],
    [duracaoLegivel, Infinity, '0 s'],
  ];
  for (const [f, valor, texto] of casos) assert.equal(f(valor), texto, `${f.name}(${valor})`);
});

test('dates: dd/mm/yyyy in local time, nothing for what is not a date', () => {
  assert.equal(formatarData(new Date(2024, 2, 5, 23, 59)), '05/03/2024');
  assert.equal(formatarData(new Date(2027, 11, 31).toISOString()), '31/12/2027');
  for (const x of ['', 'ontem', null, undefined, new Date(NaN)]) assert.equal(formatarData(x), '');
});

test('error texts for the user and for a report', () => {
  const casos = [
    [new ErroAssinatura('senha', 'Senha incorreta.'), 'Senha incorreta.'],
    [new TypeError("Cannot read properties of undefined (reading 'subtle')"), 'Este computador não oferece a criptografia necessária (WebCrypto).'],
    [new Error('CRYPTO indisponível'), 'Este computador não oferece a criptografia necessária (WebCrypto).'],
    [new Error('disco cheio'), 'Não foi possível concluir: disco cheio'],
    ['texto solto', 'Não foi possível concluir: texto solto'],
  ];
  for (const [erro, texto] of casos) assert.equal(mensagemErro(erro), texto);

  const e = new ErroAssinatura('senha', 'Senha incorreta.');
  e.stack = 'ErroAssinatura: Senha incorreta.\n a\n b\n c\n d\n e\n f';
  assert.equal(detalhesErro(e, 'abrir o certificado'),
    'Etapa: abrir o certificado\nErroAssinatura [senha]: Senha incorreta.\nErroAssinatura: Senha incorreta.\n a\n b\n c\n d');
  assert.equal(detalhesErro('falhou'), 'Erro: falhou');
  assert.deepEqual(FILTRO_PFX, [{ name: 'Certificado digital A1 (.pfx, .p12)', ext: ['pfx', 'p12'] }]);
});
