# Writes a workbook made as real ones are (openpyxl, then its texts as a
# shared string table, the form LibreOffice and other writers give them):
# 20,000 rows of a law office's billing, texts that repeat, two formulas a
# row (a sum and a conditional), number formats, a bold header, a fill on
# every fifth row, frozen header. Where LibreOffice Calc exists, the start-up
# benchmark re-saves it with Calc first.
#   /usr/bin/python3 bench/vadevira-arquivos/livroReal.py destino.xlsx [linhas]
import os
import sys
import tempfile
from datetime import date, timedelta
from openpyxl import Workbook
from openpyxl.styles import Font, PatternFill

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'web', 'vadevira', 'arquivos', 'fixtures'))
from textos_partilhados import partilhar  # noqa: E402

destino = sys.argv[1]
linhas = int(sys.argv[2]) if len(sys.argv) > 2 else 20000

wb = Workbook()
ws = wb.active
ws.title = 'Lançamentos'
ws.append(['Processo', 'Cliente', 'Comarca', 'Data', 'Honorários', 'Custas', 'Total', 'Situação', 'Parcelas'])
for celula in ws[1]:
    celula.font = Font(bold=True)
comarcas = ['São Paulo', 'Campinas', 'Santos', 'Ribeirão Preto', 'Sorocaba']
situacoes = ['Em andamento', 'Sentença', 'Recurso', 'Arquivado']
faixa = PatternFill('solid', fgColor='DDEBF7')
inicio = date(2024, 1, 1)
for r in range(2, linhas + 1):
    ws.append([
        f'{r:07d}-12.2024.8.26.0100', f'Cliente {r % 997}', comarcas[r % 5], inicio + timedelta(days=r % 365),
        (r * 37.5) % 10000, (r % 50) * 1.25, f'=E{r}+F{r}', f'=IF(G{r}>5000,"{situacoes[r % 4]}","Baixo valor")', r % 12 + 1,
    ])
    ws.cell(r, 4).number_format = 'dd/mm/yyyy'
    ws.cell(r, 5).number_format = '#,##0.00'
    ws.cell(r, 7).number_format = '#,##0.00'
    if r % 5 == 0:
        for c in range(1, 10):
            ws.cell(r, c).fill = faixa
ws.freeze_panes = 'A2'
with tempfile.TemporaryDirectory() as pasta:
    bruto = os.path.join(pasta, 'bruto.xlsx')
    wb.save(bruto)
    partilhar(bruto, destino)
