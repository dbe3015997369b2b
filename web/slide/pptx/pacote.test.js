import { test } from 'node:test'
import assert from 'node:assert/strict'
import { normalizePath, resolveTarget, relsPath, sniffImage, base64 } from './pacote.js'

test('package paths: normalising, resolving targets, relationships parts', () => {
  assert.equal(normalizePath('/ppt//./slides/../media/a.png'), 'ppt/media/a.png')
  assert.equal(normalizePath('../../x'), 'x')
  assert.equal(resolveTarget('ppt/slides/slide1.xml', '../media/image1.png'), 'ppt/media/image1.png')
  assert.equal(resolveTarget('ppt/slides/slide1.xml', '/ppt/media/b.png'), 'ppt/media/b.png')
  assert.equal(relsPath('ppt/slides/slide1.xml'), 'ppt/slides/_rels/slide1.xml.rels')
  assert.equal(relsPath('ppt/presentation.xml'), 'ppt/_rels/presentation.xml.rels')
})

test('pictures are known by their leading bytes; SVG by its first element', () => {
  const b = (...x) => Uint8Array.from(x)
  const t = (s) => new TextEncoder().encode(s)
  const casos = [
    [b(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0), 'image/png'],
    [b(0xff, 0xd8, 0xff, 0xe0), 'image/jpeg'],
    [t('GIF89a....'), 'image/gif'],
    [t('RIFF\0\0\0\0WEBPVP8 '), 'image/webp'],
    [b(0x49, 0x49, 0x2a, 0), 'image/tiff'],
    [t('\ufeff<?xml version="1.0"?><!-- c --><!DOCTYPE svg><svg xmlns="http://www.w3.org/2000/svg"/>'), 'image/svg+xml'],
    [t('<html><svg/></html>'), undefined],
    [t('<svgx/>'), undefined],
    [t('MZ executável'), undefined],
    [b(), undefined],
  ]
  for (const [bytes, tipo] of casos) assert.equal(sniffImage(bytes), tipo)
})

test('Base64 matches the standard encoding at every padding', () => {
  for (let n = 0; n < 10; n++) {
    const bytes = Uint8Array.from({ length: n * 7 + (n % 3) }, (_, i) => (i * 97 + n) & 255)
    assert.equal(base64(bytes), Buffer.from(bytes).toString('base64'))
  }
})
