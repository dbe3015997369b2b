/*
 * Turns DER copies of certificates into records and writes them as JSON. montar_lista passes each
 * copy to montar_registro, which walks the nested elements by position, drops certificates that
 * may not sign and fills a record; the list is then kept free of repeats and sorted. The JSON
 * writers append to a string supplied by the caller, and their text values go through
 * escrever_texto_json. No function here keeps state between calls.
 */
#include "certstore/certificado.hpp"

#include "certstore/base64.hpp"
#include "certstore/der.hpp"
#include "certstore/unicode.hpp"
#include "sistema/minusculas.hpp"

#include <glib.h>

#include <algorithm>

namespace certstore {

namespace {

// Longest provider name looked at, in UTF-16 units.
constexpr size_t LIMITE_NOME_PROVEDOR = 4096;

// The defaults are the answer for a certificate without these extensions: it may sign and is not a
// CA.
struct Usos {
    bool pode_assinar = true;
    bool autoridade = false;
};

// keyUsage and basicConstraints of the Extensions element's content; a later
// occurrence of an extension overrides an earlier one.
void ler_extensoes(Octetos extensoes, Usos& usos) {
    static constexpr uint8_t KEY_USAGE[] = {0x55, 0x1D, 0x0F};
    static constexpr uint8_t BASIC_CONSTRAINTS[] = {0x55, 0x1D, 0x13};
    // Each element carries the rest of its input, so the loop ends with the data or at the first
    // element that cannot be read; what was found until then stays in usos.
    for (auto extensao = ler_tlv(extensoes); extensao; extensao = ler_tlv(extensao->resto)) {
        auto oid = ler_tlv(extensao->conteudo);
        if (!oid) continue;
        auto proximo = ler_tlv(oid->resto);
        // An extension is an OID, an optional critical BOOLEAN (0x01) and an OCTET STRING (0x04);
        // the flag is skipped if present.
        if (proximo && proximo->tag == 0x01) proximo = ler_tlv(proximo->resto);
        if (!proximo || proximo->tag != 0x04) continue;
        const Octetos valor = proximo->conteudo;
        if (std::ranges::equal(oid->conteudo, KEY_USAGE)) {
            // conteudo[0] counts the unused bits and conteudo[1] holds the first flags:
            // digitalSignature is 0x80, nonRepudiation 0x40. So >= 0x40 holds exactly when at
            // least one of them is set: 0xA0 passes, 0x06 does not.
            auto bits = ler_tlv(valor);
            if (bits && bits->tag == 0x03 && bits->conteudo.size() >= 2)
                usos.pode_assinar = bits->conteudo[1] >= 0x40;
        } else if (std::ranges::equal(oid->conteudo, BASIC_CONSTRAINTS)) {
            auto sequencia = ler_tlv(valor);
            if (!sequencia) continue;
            // An empty sequence, or one that starts with something other than a BOOLEAN, leaves
            // autoridade as it was.
            auto ca = ler_tlv(sequencia->conteudo);
            if (ca && ca->tag == 0x01) usos.autoridade = !ca->conteudo.empty() && ca->conteudo[0] != 0;
        }
    }
}

}  // namespace

std::string sha1_hex(std::span<const uint8_t> dados) {
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA1, dados.data(), dados.size());
    std::string saida = hex;
    g_free(hex);
    return saida;
}

bool token_pelo_provedor(std::u16string_view nome) {
    nome = nome.substr(0, std::min(nome.find(u'\0'), LIMITE_NOME_PROVEDOR));
    const std::string baixo = corvalindo_sistema::minusculas(utf16_para_utf8(nome));
    // Tested before the prefix, so a name with one of these words counts as a token even if it
    // starts with "microsoft".
    if (baixo.find("smart card") != std::string::npos || baixo.find("smartcard") != std::string::npos ||
        baixo.find("token") != std::string::npos)
        return true;
    // Too short to start with the nine letters of "microsoft"; an empty name therefore counts as a
    // token.
    if (baixo.size() < 9) return true;
    return baixo.compare(0, 9, "microsoft") != 0;
}

std::optional<CertificadoInstalado> montar_registro(std::span<const uint8_t> der, bool token, int64_t agora) {
    auto certificado = ler_tlv(der);
    if (!certificado) return std::nullopt;
    auto tbs = ler_tlv(certificado->conteudo);
    if (!tbs) return std::nullopt;
    auto serie = ler_tlv(tbs->conteudo);
    if (!serie) return std::nullopt;
    // The version, tag 0xA0, is optional and comes before the serial number; a version 1
    // certificate leaves it out.
    if (serie->tag == 0xA0) {
        serie = ler_tlv(serie->resto);
        if (!serie) return std::nullopt;
    }
    auto algoritmo = ler_tlv(serie->resto);
    if (!algoritmo) return std::nullopt;
    auto emissor = ler_tlv(algoritmo->resto);
    if (!emissor) return std::nullopt;
    auto validade = ler_tlv(emissor->resto);
    if (!validade) return std::nullopt;
    auto sujeito = ler_tlv(validade->resto);
    if (!sujeito) return std::nullopt;
    auto chave_publica = ler_tlv(sujeito->resto);
    if (!chave_publica) return std::nullopt;

    auto antes = ler_tlv(validade->conteudo);
    if (!antes) return std::nullopt;
    auto depois = ler_tlv(antes->resto);
    if (!depois) return std::nullopt;
    auto inicio = ler_data_asn1(antes->tag, antes->conteudo);
    auto fim = ler_data_asn1(depois->tag, depois->conteudo);
    if (!inicio || !fim) return std::nullopt;

    std::optional<Octetos> extensoes;
    // Past the public key there may be unique identifiers, which are skipped; tag 0xA3 holds the
    // extensions, and inside it one more SEQUENCE wraps the list.
    for (auto elemento = ler_tlv(chave_publica->resto); elemento; elemento = ler_tlv(elemento->resto))
        if (elemento->tag == 0xA3) extensoes = elemento->conteudo;
    Usos usos;
    if (extensoes) {
        if (auto sequencia = ler_tlv(*extensoes)) ler_extensoes(sequencia->conteudo, usos);
    }
    if (!usos.pode_assinar || usos.autoridade) return std::nullopt;

    // DER puts a 0x00 in front of a positive number whose top bit is set: 00 A1 becomes "A1". The
    // last octet stays, so zero gives "00".
    Octetos numero = serie->conteudo;
    while (numero.size() > 1 && numero[0] == 0x00) numero = numero.subspan(1);
    std::string serie_hex = hex_minusculo(numero);
    std::ranges::transform(serie_hex, serie_hex.begin(), [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });

    CertificadoInstalado registro;
    registro.id = sha1_hex(der);
    registro.der_b64 = codificar_base64(der);
    registro.titular = nome_comum(sujeito->conteudo);
    if (registro.titular.empty()) registro.titular = "(sem nome)";
    registro.emissor = nome_comum(emissor->conteudo);
    registro.serie = std::move(serie_hex);
    registro.valido_de = std::move(inicio->texto);
    registro.valido_ate = std::move(fim->texto);
    registro.token = token;
    registro.uso_assinatura = true;
    // Strict comparison: in the very second of notAfter the certificate still counts as valid.
    registro.vencido = fim->segundos < agora;
    return registro;
}

std::vector<CertificadoInstalado> montar_lista(const std::vector<CopiaCertificado>& copias, int64_t agora) {
    std::vector<CertificadoInstalado> lista;
    for (const auto& copia : copias) {
        auto registro = montar_registro(copia.der, copia.token, agora);
        if (!registro) continue;
        // The first copy wins, along with its token flag. The check comes after montar_registro
        // because the id is computed there.
        const bool repetido = std::ranges::any_of(lista, [&](const auto& r) { return r.id == registro->id; });
        if (!repetido) lista.push_back(std::move(*registro));
    }
    // std::string's operator< compares octet by octet, a prefix counting as smaller.
    std::ranges::stable_sort(lista, [](const CertificadoInstalado& a, const CertificadoInstalado& b) {
        if (a.vencido != b.vencido) return !a.vencido;
        // The texts compare like times because their fields are padded to a fixed width: a date in
        // "2031-01" comes before one in "2030-12" here.
        return a.valido_ate > b.valido_ate;
    });
    return lista;
}

void escrever_texto_json(std::string& saida, std::string_view texto) {
    static constexpr char DIGITOS[] = "0123456789abcdef";
    saida += '"';
    for (char c : texto) {
        // char may be signed; without this the octets of UTF-8 text, 0x80 and up, would be
        // negative and fall below 0x20.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': saida += "\\\""; break;
            case '\\': saida += "\\\\"; break;
            case '\n': saida += "\\n"; break;
            case '\r': saida += "\\r"; break;
            case '\t': saida += "\\t"; break;
            case '\b': saida += "\\b"; break;
            case '\f': saida += "\\f"; break;
            default:
                if (u < 0x20) {
                    saida += "\\u00";
                    saida += DIGITOS[u >> 4];
                    saida += DIGITOS[u & 0x0F];
                } else {
                    saida += c;
                }
        }
    }
    saida += '"';
}

void escrever_lista_textos(std::string& saida, const std::vector<std::string>& textos) {
    saida += '[';
    for (size_t i = 0; i < textos.size(); ++i) {
        if (i > 0) saida += ',';
        escrever_texto_json(saida, textos[i]);
    }
    saida += ']';
}

void escrever_lista_certificados(std::string& saida, const std::vector<CertificadoInstalado>& lista) {
    // Keys are written unescaped, so they must be plain literals like those below; values go
    // through the escaping.
    auto texto = [&](const char* chave, const std::string& valor) {
        saida += '"';
        saida += chave;
        saida += "\":";
        escrever_texto_json(saida, valor);
    };
    auto booleano = [&](const char* chave, bool valor) {
        saida += '"';
        saida += chave;
        saida += "\":";
        saida += valor ? "true" : "false";
    };
    saida += '[';
    for (size_t i = 0; i < lista.size(); ++i) {
        const auto& r = lista[i];
        if (i > 0) saida += ',';
        saida += '{';
        texto("id", r.id);
        saida += ',';
        texto("der_b64", r.der_b64);
        saida += ',';
        texto("titular", r.titular);
        saida += ',';
        texto("emissor", r.emissor);
        saida += ',';
        texto("serie", r.serie);
        saida += ',';
        texto("valido_de", r.valido_de);
        saida += ',';
        texto("valido_ate", r.valido_ate);
        saida += ',';
        booleano("token", r.token);
        saida += ',';
        booleano("uso_assinatura", r.uso_assinatura);
        saida += ',';
        booleano("vencido", r.vencido);
        saida += '}';
    }
    saida += ']';
}

}  // namespace certstore
