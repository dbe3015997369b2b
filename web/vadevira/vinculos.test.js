// Which cell links may open: web, mail and telephone addresses only.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { destinoDoVinculo } from './vinculos.js';

test('vínculos: só http, https, mailto e tel abrem', () => {
  const casos = [
    ['=HYPERLINK("https://www.tjsp.jus.br/","TJSP")', 'https://www.tjsp.jus.br/'],
    ['=hyperlink( "http://exemplo.com.br/a?b=""c""" )', 'http://exemplo.com.br/a?b="c"'],
    ['=HYPERLINK("mailto:cartorio@exemplo.com.br")', 'mailto:cartorio@exemplo.com.br'],
    ['=HYPERLINK("tel:+551133334444","Ligar")', 'tel:+551133334444'],
    ['=HYPERLINK("file:///etc/passwd","x")', null],
    ['=HYPERLINK("javascript:alert(1)","x")', null],
    ['=HYPERLINK("C:\\Windows\\calc.exe")', null],
    ['=HYPERLINK("smb://servidor/pasta")', null],
    ['=HYPERLINK(A1)', null],
    ['https://www.exemplo.com.br', null],
    [42, null],
  ];
  for (const [conteudo, esperado] of casos) assert.equal(destinoDoVinculo(conteudo), esperado, String(conteudo));
});
