import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resolveObjectURL } from 'node:buffer';
import { ImageUrlCache, headerFooterMetrics } from './cabecalhoRodape.js';
import { defaultHeaderFooter, defaultPageSetup } from './modelo.js';

const grande = (n) => `data:image/png;base64,${btoa(String(n).padEnd(30000, 'A'))}`;
const vivo = (url) => resolveObjectURL(url) !== undefined;

test('endereços de imagens: curtas passam, longas viram um endereço só', () => {
  const cache = new ImageUrlCache();
  const curta = 'data:image/png;base64,AAAA';
  assert.equal(cache.imageUrlFor(curta), curta);
  assert.equal(cache.imageUrlFor('https://exemplo.com/a.png'), 'https://exemplo.com/a.png');
  const url = cache.imageUrlFor(grande(1));
  assert.match(url, /^blob:/);
  assert.equal(cache.imageUrlFor(grande(1)), url);
  // Undecodable data stays as it is.
  const ruim = `data:image/png;base64,${'%'.repeat(30000)}`;
  assert.equal(cache.imageUrlFor(ruim), ruim);
  cache.limpar();
  assert.equal(vivo(url), false);
});

test('endereços de imagens: o 25º revoga o mais antigo fora da tela, nunca um que está na tela', () => {
  const naTela = new Set();
  const cache = new ImageUrlCache({ emUso: (url) => naTela.has(url) });
  const urls = Array.from({ length: 24 }, (_, i) => cache.imageUrlFor(grande(i)));
  naTela.add(urls[0]);
  cache.imageUrlFor(grande(24));
  assert.equal(vivo(urls[0]), true, 'a imagem na tela perdeu o endereço');
  assert.equal(vivo(urls[1]), false, 'a mais antiga fora da tela ficou');
  assert.equal(urls.filter(vivo).length, 23);
  // Everything on screen: the cache grows instead of revoking.
  for (const u of urls) naTela.add(u);
  cache.imageUrlFor(grande(25));
  assert.equal(urls.slice(2).every(vivo) && vivo(urls[0]), true);
  cache.limpar();
});

test('headerFooterMetrics: distâncias, alturas e o espaço até o corpo', () => {
  const alturas = { cab: 96, rod: 30, cabPrimeira: 0, rodPrimeira: 10 };
  const medir = (blocos) => alturas[blocos[0]?.attrs?.id] ?? 0;
  const bloco = (id) => [{ type: 'paragraph', attrs: { id } }];
  const casos = [
    ['sem cabeçalho nem rodapé', {}, { mTop: 47, mBottom: 47, hRest: 0, fRest: 0, cmTopRest: 49, cmBotRest: 49, cmTopFirst: 49, cmBotFirst: 49 }],
    ['cabeçalho mais alto que a margem', { header: bloco('cab'), footer: bloco('rod') },
      { hRest: 96, fRest: 30, hFirst: 96, fFirst: 30, cmTopRest: 0, cmBotRest: 19, cmTopFirst: 0, cmBotFirst: 19 }],
    ['primeira página diferente', { diffFirst: true, header: bloco('cab'), firstHeader: bloco('cabPrimeira'), firstFooter: bloco('rodPrimeira') },
      { hRest: 96, hFirst: 0, fFirst: 10, cmTopRest: 0, cmTopFirst: 49, cmBotFirst: 39 }],
    ['distâncias de 0 cm', { headerDist: 0, footerDist: 0 }, { mTop: 0, mBottom: 0, cmTopRest: 96, cmBotRest: 96 }],
  ];
  for (const [nome, mudancas, esperado] of casos) {
    const m = headerFooterMetrics({ ...defaultHeaderFooter(), ...mudancas }, defaultPageSetup(), medir);
    for (const [k, v] of Object.entries(esperado)) assert.equal(m[k], v, `${nome}: ${k}`);
  }
});
