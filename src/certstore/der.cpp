/*
 * Reads the parts of DER that the certificate records need: single elements, dates and the common
 * name of a Name. ler_tlv is the base: it checks the header against the input and returns the
 * content and the rest as views, so callers walk siblings through resto and go down through
 * conteudo. The views own nothing, so the input must outlive them.
 */
#include "certstore/der.hpp"

#include "certstore/unicode.hpp"

#include <algorithm>

namespace certstore {

std::optional<Elemento> ler_tlv(Octetos entrada) {
    if (entrada.size() < 2) return std::nullopt;
    const uint8_t tag = entrada[0];
    const uint8_t primeiro = entrada[1];
    size_t cabecalho = 2;
    uint64_t tamanho = 0;
    if (primeiro < 0x80) {
        tamanho = primeiro;
    } else if (primeiro >= 0x81 && primeiro <= 0x84) {
        const size_t n = primeiro & 0x7F;
        cabecalho += n;
        if (entrada.size() < cabecalho) return std::nullopt;
        // Long form, big-endian: 82 01 00 has n = 2, so cabecalho is 4 and tamanho 256.
        for (size_t i = 0; i < n; ++i) tamanho = (tamanho << 8) | entrada[2 + i];
    } else {
        // Refuses 0x80, the indefinite length that DER forbids, and lengths written in more than
        // four octets.
        return std::nullopt;
    }
    // cabecalho is at most entrada.size() by now, so the subtraction cannot wrap.
    if (tamanho > entrada.size() - cabecalho) return std::nullopt;
    return Elemento{tag, entrada.subspan(cabecalho, tamanho), entrada.subspan(cabecalho + tamanho)};
}

int64_t dias_desde_1970(int64_t ano, int64_t mes, int64_t dia) {
    // Years are counted from March, so the leap day falls at the end. 1970-01-01 becomes y 1969,
    // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
    const int64_t y = mes <= 2 ? ano - 1 : ano;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (((mes + 9) % 12 + 12) % 12) + 2) / 5 + dia - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

namespace {

// Reads `quantos` code points from `texto` at `inicio` as a decimal number.
std::optional<int64_t> numero(const std::u32string& texto, size_t inicio, size_t quantos) {
    if (inicio + quantos > texto.size()) return std::nullopt;
    int64_t valor = 0;
    for (size_t i = inicio; i < inicio + quantos; ++i) {
        if (texto[i] < U'0' || texto[i] > U'9') return std::nullopt;
        valor = valor * 10 + (texto[i] - U'0');
    }
    return valor;
}

std::string dois_digitos(int64_t n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}

std::string quatro_digitos(int64_t n) {
    std::string s = std::to_string(n);
    return s.size() < 4 ? std::string(4 - s.size(), '0') + s : s;
}

}  // namespace

std::optional<DataAsn1> ler_data_asn1(uint8_t tag, Octetos conteudo) {
    auto decodificado = utf8_estrito(conteudo);
    if (!decodificado) return std::nullopt;
    std::u32string texto = std::move(*decodificado);
    while (!texto.empty() && texto.back() == U'Z') texto.pop_back();

    int64_t ano;
    size_t inicio;
    if (tag == 23) {
        auto yy = numero(texto, 0, 2);
        if (!yy) return std::nullopt;
        // Two-digit years turn at 50: 49 is 2049 and 50 is 1950.
        ano = *yy > 49 ? 1900 + *yy : 2000 + *yy;
        inicio = 2;
    } else if (tag == 24) {
        auto aaaa = numero(texto, 0, 4);
        if (!aaaa) return std::nullopt;
        ano = *aaaa;
        inicio = 4;
    } else {
        return std::nullopt;
    }
    auto mes = numero(texto, inicio, 2);
    auto dia = numero(texto, inicio + 2, 2);
    auto hora = numero(texto, inicio + 4, 2);
    auto minuto = numero(texto, inicio + 6, 2);
    if (!mes || !dia || !hora || !minuto) return std::nullopt;
    // Seconds may be missing and then count as 0; the other fields are required.
    const int64_t segundo = numero(texto, inicio + 8, 2).value_or(0);

    DataAsn1 data;
    data.segundos = dias_desde_1970(ano, *mes, *dia) * 86400 + *hora * 3600 + *minuto * 60 + segundo;
    data.texto = quatro_digitos(ano) + "-" + dois_digitos(*mes) + "-" + dois_digitos(*dia) + "T" +
                 dois_digitos(*hora) + ":" + dois_digitos(*minuto) + ":" + dois_digitos(segundo) + "Z";
    return data;
}

std::string nome_comum(Octetos nome) {
    static constexpr uint8_t OID_CN[] = {0x55, 0x04, 0x03};
    // A later commonName overwrites an earlier one, so the last readable one counts; without any
    // the result stays empty.
    std::string resultado;
    for (auto rdn = ler_tlv(nome); rdn; rdn = ler_tlv(rdn->resto)) {
        for (auto atributo = ler_tlv(rdn->conteudo); atributo; atributo = ler_tlv(atributo->resto)) {
            auto tipo = ler_tlv(atributo->conteudo);
            if (!tipo || !std::ranges::equal(tipo->conteudo, OID_CN)) continue;
            auto valor = ler_tlv(tipo->resto);
            if (!valor) continue;
            switch (valor->tag) {
                case 0x0C:
                    resultado = utf8_tolerante(valor->conteudo);
                    break;
                case 0x1E: {
                    std::u16string unidades;
                    // BMPString has two octets per unit, the high one first: 00 41 is "A". An odd
                    // octet at the end is left out.
                    for (size_t i = 0; i + 1 < valor->conteudo.size(); i += 2)
                        unidades += static_cast<char16_t>((valor->conteudo[i] << 8) | valor->conteudo[i + 1]);
                    resultado = utf16_para_utf8(unidades);
                    break;
                }
                default:
                    // PrintableString arrives here too; its characters are ASCII, which Latin-1
                    // shares.
                    resultado = latin1_para_utf8(valor->conteudo);
            }
        }
    }
    return resultado;
}

}  // namespace certstore
