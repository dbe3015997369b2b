// The Ferramentas tab's buttons built from the tools module's catalogue.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { marcacaoFerramentas } from './ferramentas.js';

const botoes = (html) => [...html.matchAll(/<button[^>]*data-local="([^"]*)"[^>]*title="([^"]*)"[^>]*><span class="lbl">([^<]*)<\/span>/g)]
  .map(([, slug, dica, rotulo]) => ({ slug, dica, rotulo }));

test('só as ferramentas do mapa, em colunas de três, com os rótulos curtos e tudo escapado; grupo vazio some', () => {
  const catalogo = [
    {
      titulo: 'Organizar',
      itens: [
        ['juntar', 'j', 'Juntar vários PDFs em um', 'Junta arquivos'],
        ['fantasma', 'f', 'Não existe no mapa', 'x'],
        ['dividir', 'd', 'Dividir um PDF', 'Separa'],
        ['girar', 'g', 'Girar páginas', 'Gira'],
        ['nova', 'n', 'Nova <ferramenta> & cia', 'Dica "com" aspas'],
      ],
    },
    { titulo: 'Vazio & nada', itens: [['fantasma', 'f', 'Fantasma', '']] },
  ];
  const mapa = { juntar: {}, dividir: {}, girar: {}, nova: {} };
  const html = marcacaoFerramentas(catalogo, mapa);
  assert.deepEqual(botoes(html), [
    { slug: 'juntar', dica: 'Junta arquivos', rotulo: 'Juntar PDFs' },
    { slug: 'dividir', dica: 'Separa', rotulo: 'Dividir' },
    { slug: 'girar', dica: 'Gira', rotulo: 'Girar' },
    { slug: 'nova', dica: 'Dica &quot;com&quot; aspas', rotulo: 'Nova &lt;ferramenta&gt; &amp; cia' },
  ]);
  const colunas = [...html.matchAll(/<div class="col">(.*?)<\/div>/g)].map(([, c]) => (c.match(/data-local/g) ?? []).length);
  assert.deepEqual(colunas, [3, 1]);
  assert.deepEqual([...html.matchAll(/class="group-label">([^<]*)</g)].map((m) => m[1]), ['Organizar'], 'um grupo sem ferramenta do mapa não aparece');
});

test('com o catálogo do módulo: um botão por ferramenta do mapa, todas com rótulo curto', async () => {
  const { CATALOGO, FERRAMENTAS } = await import('../../pdf-modulo/catalogo.js');
  const { mapa } = await import('../../pdf-modulo/corvalindo-pdf.js');
  const { rotulosFerramentas } = await import('./ferramentas.js');
  assert.deepEqual(Object.keys(rotulosFerramentas).sort(), [...FERRAMENTAS].sort());
  const html = marcacaoFerramentas(CATALOGO, mapa);
  assert.deepEqual(botoes(html).map((b) => b.slug), [
    'verificador', 'comparar',
    'juntar', 'intercalar', 'dividir', 'dividir-mb', 'extrair', 'remover', 'reorganizar', 'girar', 'recortar', 'marcadores',
    'numerar-folhas', 'numeros', 'marca-dagua', 'assinatura-imagem', 'tarjar', 'metadados', 'limpar-metadados', 'comprimir', 'achatar',
    'imagens-pdf', 'pdf-imagens', 'pdf-word', 'pdf-texto', 'word-pdf',
  ]);
  assert.ok(botoes(html).every((b) => b.rotulo === rotulosFerramentas[b.slug]));
});
