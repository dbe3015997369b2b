#!/usr/bin/python3
"""PDF fixtures of the redaction and page tools, written by hand.

    gerar-fixtures.py PASTA          the raw fixtures and manifesto.json
    gerar-fixtures.py --libreoffice  formulario-libreoffice.pdf beside this
                                     script (run once; the file is committed)

Raw fixtures: numbers (CPF, CNPJ, telephone) drawn with the text matrix
turned 0/90/180/270 degrees on pages with /Rotate 0 and 90, split across
lines and across a page break, and typed into form fields on pages with
and without a match in their text. manifesto.json tells the tests what
each file holds: every drawn string with its matrix, the numbers that must
disappear and the field values that must stay.
"""
import json
import os
import subprocess
import sys
import tempfile

AQUI = os.path.dirname(os.path.abspath(__file__))


def pdf_str(texto):
    """A literal string in WinAnsi (Latin-1 for these texts)."""
    b = texto.encode('cp1252')
    return b'(' + b.replace(b'\\', b'\\\\').replace(b'(', b'\\(').replace(b')', b'\\)') + b')'


class Pdf:
    """A PDF written object by object, with a plain cross-reference table."""

    def __init__(self):
        self.objetos = []

    def reservar(self):
        self.objetos.append(None)
        return len(self.objetos)

    def por(self, n, corpo):
        self.objetos[n - 1] = corpo if isinstance(corpo, bytes) else corpo.encode('latin-1')

    def novo(self, corpo):
        n = self.reservar()
        self.por(n, corpo)
        return n

    def fluxo(self, dic, dados):
        return self.novo(b'<< ' + dic.encode('latin-1') + b' /Length %d >>\nstream\n' % len(dados) + dados + b'\nendstream')

    def gravar(self, caminho, raiz):
        saida = bytearray(b'%PDF-1.7\n%\xe2\xe3\xcf\xd3\n')
        posicoes = []
        for i, corpo in enumerate(self.objetos, 1):
            posicoes.append(len(saida))
            saida += b'%d 0 obj\n' % i + corpo + b'\nendobj\n'
        xref = len(saida)
        saida += b'xref\n0 %d\n0000000000 65535 f \n' % (len(self.objetos) + 1)
        for p in posicoes:
            saida += b'%010d 00000 n \n' % p
        saida += b'trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(self.objetos) + 1, raiz, xref)
        with open(caminho, 'wb') as f:
            f.write(saida)


GIROS = {0: (1, 0, 0, 1), 90: (0, 1, -1, 0), 180: (-1, 0, 0, -1), 270: (0, -1, 1, 0)}


def documento(caminho, paginas, campos=(), pede_aparencias=False):
    """`paginas`: [{tamanho, rotate, textos: [(texto, [a b c d e f])]}];
    `campos`: [{pagina, nome, valor, rect, aparencia}] (aparencia False:
    the widget has none and the form asks the reader to build it)."""
    pdf = Pdf()
    catalogo = pdf.reservar()
    arvore = pdf.reservar()
    fonte = pdf.novo('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>')
    refs = []
    anots = {i: [] for i in range(len(paginas))}
    campos_refs = []
    for c in campos:
        x0, y0, x1, y1 = c['rect']
        if c.get('aparencia', True):
            conteudo = b'/Tx BMC q BT /Helv 10 Tf 0 g 2 %.2f Td ' % ((y1 - y0 - 7) / 2) + pdf_str(c['valor']) + b' Tj ET Q EMC'
            pdf.fluxo('/Type /XObject /Subtype /Form /BBox [0 0 %.2f %.2f] /Resources << /Font << /Helv %d 0 R >> >>' % (x1 - x0, y1 - y0, fonte), conteudo)
        c['_ref'] = pdf.reservar()
        anots[c['pagina']].append(c['_ref'])
        campos_refs.append(c['_ref'])
    for i, p in enumerate(paginas):
        w, h = p['tamanho']
        partes = [b'BT /F1 12 Tf']
        for texto, m in p['textos']:
            partes.append(b'%.4f %.4f %.4f %.4f %.2f %.2f Tm ' % tuple(m) + pdf_str(texto) + b' Tj')
        partes.append(b'ET')
        conteudo = pdf.fluxo('', b'\n'.join(partes))
        extra = ' /Rotate %d' % p['rotate'] if p.get('rotate') else ''
        if anots[i]:
            extra += ' /Annots [%s]' % ' '.join('%d 0 R' % r for r in anots[i])
        refs.append(pdf.novo('<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %.2f %.2f] /Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R%s >>'
                             % (arvore, w, h, fonte, conteudo, extra)))
    for c in campos:
        x0, y0, x1, y1 = c['rect']
        ap = ''
        if c.get('aparencia', True):
            # The appearance was written just before its widget was reserved.
            ap = ' /AP << /N %d 0 R >>' % (c['_ref'] - 1)
        pdf.por(c['_ref'], '<< /Type /Annot /Subtype /Widget /FT /Tx /T %s /V %s /DA (/Helv 10 Tf 0 g) /F 4 /Rect [%.2f %.2f %.2f %.2f] /P %d 0 R%s >>'
                % (pdf_str(c['nome']).decode('latin-1'), pdf_str(c['valor']).decode('latin-1'), x0, y0, x1, y1, refs[c['pagina']], ap))
    pdf.por(arvore, '<< /Type /Pages /Count %d /Kids [%s] >>' % (len(refs), ' '.join('%d 0 R' % r for r in refs)))
    form = ''
    if campos:
        form = ' /AcroForm << /Fields [%s] /DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv %d 0 R >> >>%s >>' % (
            ' '.join('%d 0 R' % r for r in campos_refs), fonte, ' /NeedAppearances true' if pede_aparencias else '')
    pdf.por(catalogo, '<< /Type /Catalog /Pages %d 0 R%s >>' % (arvore, form))
    pdf.gravar(caminho, catalogo)


A4 = (595.28, 841.89)


def giro(angulo, x, y, corpo=12):
    a, b, c, d = GIROS[angulo]
    return [a * corpo / 12, b * corpo / 12, c * corpo / 12, d * corpo / 12, x, y]


def turnos(pasta):
    """A page per turn of the text and of the page: a label and the number
    drawn in one string, at a place that stays on the page however turned."""
    casos = []
    for rotate in (0, 90):
        for angulo in (0, 90, 180, 270):
            textos = []
            # Origins chosen so each line runs inside the page in its direction.
            origem = {0: (80, 600), 90: (300, 200), 180: (520, 300), 270: (300, 700)}[angulo]
            passo = {0: (0, -30), 90: (30, 0), 180: (0, 30), 270: (-30, 0)}[angulo]
            linhas = ['CPF do autor: 111.222.333-44', 'Telefone: (21) 98765-4321', 'CNPJ da ré: 12.345.678/0001-90']
            for k, t in enumerate(linhas):
                textos.append((t, giro(angulo, origem[0] + passo[0] * k, origem[1] + passo[1] * k)))
            nome = 'giro-%d-rotate-%d.pdf' % (angulo, rotate)
            documento(os.path.join(pasta, nome), [{'tamanho': A4, 'rotate': rotate, 'textos': textos}])
            casos.append({
                'arquivo': nome, 'rotate': rotate, 'angulo': angulo, 'tamanho': A4, 'textos': textos,
                'numeros': ['111.222.333-44', '(21) 98765-4321', '12.345.678/0001-90'],
                'rotulos': ['CPF do autor: ', 'Telefone: ', 'CNPJ da ré: '],
            })
    return casos


def linha(y, texto, x=72):
    return (texto, [1, 0, 0, 1, x, y])


def partidos(pasta):
    """Numbers split at a line end, and across a page break with a page
    number at the foot of the page and a heading on top of the next."""
    nome = 'partidos.pdf'
    paginas = [
        {'tamanho': A4, 'textos': [
            linha(760, 'O autor, inscrito no CPF 123.456.789-'),
            linha(742, '09, telefone (11) 9'),
            linha(724, '8765-4321, e a ré, no CNPJ 12.345.'),
            linha(706, '678/0001-90, vêm expor.'),
            linha(100, 'Testemunha inscrita no CPF sob o n. 987.654.321-'),
            linha(40, 'fl. 1', 500),
        ]},
        {'tamanho': A4, 'textos': [
            linha(800, 'Petição inicial', 250),
            linha(760, '10, residente nesta capital, telefone (21) 9876'),
            linha(40, 'fl. 2', 500),
        ]},
        {'tamanho': A4, 'textos': [
            linha(760, '5-4321, em horário comercial.'),
            linha(742, 'Página sem outro dado.'),
        ]},
    ]
    documento(os.path.join(pasta, nome), paginas)
    return {'arquivo': nome, 'numeros': ['123.456.789-09', '(11) 98765-4321', '12.345.678/0001-90', '987.654.321-10', '(21) 98765-4321'],
            'ficam': ['fl. 1', 'Petição inicial', 'Página sem outro dado.'], 'paginas': paginas}


def formularios(pasta):
    """Fields typed in on a page with a match in its text, on a page with
    none but a CPF in a field, and on a page with nothing to redact; one
    value left to the reader to draw (/NeedAppearances)."""
    nome = 'campos.pdf'
    paginas = [
        {'tamanho': A4, 'textos': [linha(760, 'Qualificação da autora, CPF 111.444.777-35.'), linha(700, 'Nome:'), linha(660, 'CPF:')]},
        {'tamanho': A4, 'textos': [linha(760, 'Dados do representante'), linha(700, 'CPF:'), linha(660, 'Cidade:')]},
        {'tamanho': A4, 'textos': [linha(760, 'Observações'), linha(700, 'Nota:')]},
    ]
    campos = [
        {'pagina': 0, 'nome': 'nome', 'valor': 'Joana Pereira Souza', 'rect': [130, 694, 400, 714]},
        {'pagina': 0, 'nome': 'cpf', 'valor': '222.333.444-55', 'rect': [130, 654, 400, 674]},
        {'pagina': 1, 'nome': 'cpf_representante', 'valor': '333.444.555-66', 'rect': [130, 694, 400, 714]},
        {'pagina': 1, 'nome': 'cidade', 'valor': 'Niterói', 'rect': [130, 654, 400, 674], 'aparencia': False},
        {'pagina': 1, 'nome': 'telefone', 'valor': '(21) 3456-7890', 'rect': [130, 614, 400, 634], 'aparencia': False},
        {'pagina': 2, 'nome': 'nota', 'valor': 'Audiência marcada', 'rect': [130, 694, 400, 714], 'aparencia': False},
    ]
    documento(os.path.join(pasta, nome), paginas, campos, pede_aparencias=True)
    saida = [{k: v for k, v in c.items() if not k.startswith('_')} for c in campos]
    # A landscape page stored turned (/Rotate 90, text drawn to read upright)
    # with a field that matches and one that stays.
    girada = 'campos-girados.pdf'
    campos_girados = [
        {'pagina': 0, 'nome': 'nome', 'valor': 'Joana Pereira Souza', 'rect': [200, 300, 220, 600]},
        {'pagina': 0, 'nome': 'cpf', 'valor': '222.333.444-55', 'rect': [240, 300, 260, 600]},
    ]
    documento(os.path.join(pasta, girada), [{'tamanho': A4, 'rotate': 90, 'textos': [
        ('CPF da autora: 111.444.777-35', giro(90, 150, 100)),
    ]}], campos_girados)
    return {'arquivo': nome, 'numeros': ['111.444.777-35', '222.333.444-55', '333.444.555-66', '(21) 3456-7890'],
            'ficam': ['Joana Pereira Souza', 'Niterói', 'Audiência marcada'], 'campos': saida,
            'girado': {'arquivo': girada, 'campos': [{k: v for k, v in c.items() if not k.startswith('_')} for c in campos_girados],
                       'texto': ['CPF da autora: ', '111.444.777-35', giro(90, 150, 100)]}}


def formulario_pdflib_like(pasta):
    """A form whose fields hold values and no appearance at all, on two pages."""
    nome = 'formulario-sem-aparencias.pdf'
    paginas = [
        {'tamanho': A4, 'textos': [linha(760, 'Cadastro, folha 1'), linha(700, 'Nome:')]},
        {'tamanho': A4, 'textos': [linha(760, 'Cadastro, folha 2'), linha(700, 'Outro:')]},
    ]
    campos = [
        {'pagina': 0, 'nome': 'nome', 'valor': 'Alice', 'rect': [130, 694, 400, 714], 'aparencia': False},
        {'pagina': 1, 'nome': 'outro', 'valor': 'Bob', 'rect': [130, 694, 400, 714], 'aparencia': False},
    ]
    documento(os.path.join(pasta, nome), paginas, campos, pede_aparencias=True)
    return {'arquivo': nome, 'valores': ['Alice', 'Bob']}


# Writer turns the page's inputs into form controls and exports them as fields.
HTML = '''<!doctype html><html><head><meta charset="utf-8"><title>Cadastro</title></head><body>
<p>Cadastro do cliente</p>
<form>
<p>Nome: <input type="text" name="nome" value="Carlos Andrade" size="30"></p>
<p>E-mail: <input type="text" name="email" value="" size="30"></p>
<p>UF: <input type="text" name="uf" value="" size="4"></p>
</form></body></html>
'''


def libreoffice():
    """LibreOffice exports the form; the e-mail and UF values are then set
    as a filler that relies on /NeedAppearances sets them: /V only, the
    widgets' appearances taken away."""
    with tempfile.TemporaryDirectory() as tmp:
        html = os.path.join(tmp, 'formulario-libreoffice.html')
        with open(html, 'w', encoding='utf-8') as f:
            f.write(HTML)
        subprocess.run(['soffice', '--headless', '-env:UserInstallation=file://' + tmp + '/perfil', '--infilter=HTML (StarWriter)',
                        '--convert-to', 'pdf:writer_pdf_Export', '--outdir', tmp, html], check=True)
        bruto = os.path.join(tmp, 'formulario-libreoffice.pdf')
        qdf = os.path.join(tmp, 'qdf.pdf')
        subprocess.run(['qpdf', '--qdf', '--object-streams=disable', bruto, qdf], check=True)
        dados = open(qdf, 'rb').read()
        import re
        for nome, valor in (('email', 'ana@exemplo.com.br'), ('uf', 'RJ')):
            m = re.search(rb'/T \(' + nome.encode() + rb'\)', dados)
            assert m, nome
            ini = dados.rindex(b' obj', 0, m.start()) + 4
            fim = dados.index(b'endobj', m.end())
            corpo = dados[ini:fim]
            corpo = re.sub(rb'/AP\s*<<[^>]*>>', b'', corpo)
            corpo = re.sub(rb'/V\s*(\([^)]*\)|<[0-9A-Fa-f]*>)', b'', corpo)
            corpo = corpo.replace(b'/T (' + nome.encode() + b')', b'/T (' + nome.encode() + b') /V ' + pdf_str(valor))
            dados = dados[:ini] + corpo + dados[fim:]
        if b'/NeedAppearances' not in dados:
            dados = re.sub(rb'/AcroForm\s*<<', b'/AcroForm << /NeedAppearances true', dados, count=1)
        editado = os.path.join(tmp, 'editado.pdf')
        open(editado, 'wb').write(dados)
        destino = os.path.join(AQUI, 'formulario-libreoffice.pdf')
        # qpdf mends the offsets the edit moved (exit 3: warnings only).
        r = subprocess.run(['qpdf', '--object-streams=generate', editado, destino])
        assert r.returncode in (0, 3), r.returncode
        subprocess.run(['qpdf', '--check', destino], check=True)


def main():
    if sys.argv[1:] == ['--libreoffice']:
        libreoffice()
        return
    pasta = sys.argv[1]
    os.makedirs(pasta, exist_ok=True)
    manifesto = {
        'turnos': turnos(pasta),
        'partidos': partidos(pasta),
        'campos': formularios(pasta),
        'semAparencias': formulario_pdflib_like(pasta),
    }
    with open(os.path.join(pasta, 'manifesto.json'), 'w', encoding='utf-8') as f:
        json.dump(manifesto, f, ensure_ascii=False, indent=1)


if __name__ == '__main__':
    main()
