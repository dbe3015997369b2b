import test from 'node:test'
import assert from 'node:assert/strict'
import { linkSeguro, corLiteral, familiaSegura, enderecoDeImagem, caminhoSeguro } from './filtros.js'

test('linkSeguro keeps web and e-mail addresses only', () => {
  const casos = [
    ['https://www.tjsp.jus.br/processo?n=1', 'https://www.tjsp.jus.br/processo?n=1'],
    ['http://exemplo.com.br', 'http://exemplo.com.br/'],
    ['  HTTPS://Exemplo.com.br/a b  ', 'https://exemplo.com.br/a%20b'],
    ['mailto:cartorio@tjsp.jus.br?subject=Prazo', 'mailto:cartorio@tjsp.jus.br?subject=Prazo'],
    ['javascript:alert(1)', null],
    ['\u0001javascript:alert(1)', null],
    ['java\tscript:alert(1)', null],
    ['JAVASCRIPT:alert(1)', null],
    ['data:text/html;base64,PHNjcmlwdD4=', null],
    ['vbscript:msgbox', null],
    ['file:///C:/Windows/win.ini', null],
    ['tel:+551199999999', null],
    ['//exemplo.com.br', null],
    ['/processo/1', null],
    ['#slide3', null],
    ['http://', null],
    ['', null],
    [undefined, null],
    [{ toString: () => 'https://x.com' }, null],
  ]
  for (const [alvo, esperado] of casos) assert.equal(linkSeguro(alvo), esperado, String(alvo))
})

test('corLiteral, familiaSegura and enderecoDeImagem', () => {
  for (const [cor, ok] of [['#abc', true], ['#A0B1C2', true], ['#abcd', false], ['#12345g', false], ['red', false],
    ['#ffffff;x:y', false], ['#fff\n', false], [0xffffff, false]]) {
    assert.equal(corLiteral(cor), ok ? cor : null, String(cor))
  }
  for (const [nome, esperado] of [['Calibri', 'Calibri'], ['"Times New Roman"', 'Times New Roman'], [' Noto Sans CJK JP ', 'Noto Sans CJK JP'],
    ['Fonte Jurídica Ç', 'Fonte Jurídica Ç'], ['MS P明朝', 'MS P明朝'], ['AT&T Sans (2)', 'AT&T Sans (2)'],
    ['A\\27 ;x', null], ['a;b', null], ['a{b}', null], ['a<b', null], ['linha\nnova', null], ['', null], ['x'.repeat(129), null], [12, null]]) {
    assert.equal(familiaSegura(nome), esperado, String(nome))
  }
  const png = 'data:image/png;base64,iVBORw0KGgo='
  for (const [endereco, ok] of [[png, true], ['data:image/svg+xml;base64,PHN2Zz4=', true], ['DATA:IMAGE/JPEG;BASE64,/9j/', true],
    ['data:image/png;base64,iVBO) ;background:url(//x', false], ['data:text/html;base64,PGI+', false], ['https://x.com/a.png', false],
    ['data:image/png,<svg>', false], ['data:image/png;base64,AA==\n', false], [null, false]]) {
    assert.equal(enderecoDeImagem(endereco), ok ? endereco : null, String(endereco))
  }
})

test('caminhoSeguro keeps moves, lines, curves and closes with their numbers', () => {
  for (const [d, ok] of [['M0 0L10 5C1,2 3,4 5,6Q1 1 2 2Z', true], ['M-1.5e3 +2\nL .5 -.25 Z', true],
    ['M0 0A1 1 0 0 0 1 1', false], ['m0 0l1 1', false], ['M0 0L1 1" onload="x', false], ['M0 0;x', false],
    ['', false], ['  ', false], [['M0 0'], false], [null, false]]) {
    assert.equal(caminhoSeguro(d), ok ? d : null, String(d))
  }
})
