/*
 * Tests the low-level readers under the certificate code: DER elements, ASN.1 dates, common names,
 * base64 and white space. Most tests walk a table of inputs, many written as hex text so that
 * malformed octets can be spelled out. They pin down where the readers are lenient, as with
 * long-form lengths and broken text in names, and where they refuse, as with base64 that isn't
 * canonical.
 */
#include "certstore/base64.hpp"
#include "certstore/der.hpp"
#include "certstore/unicode.hpp"
#include "der_construtor.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace certstore {
namespace {

using teste::Bytes;
using teste::hex;

// ler_tlv splits off the first element and hands back what follows it: "04 02 AA BB CC" gives two
// octets of content and one of rest. Lengths may take up to four octets and needn't be minimal, so
// "04 81 02" reads as 2. A length beyond the input fails, and FF FF FF FF checks that comparing
// such a size doesn't wrap around.
TEST(LerTlv, CasosDeTamanho) {
    struct Caso {
        const char* nome;
        const char* entrada;
        std::optional<size_t> conteudo;  // nothing: the read fails
        size_t resto;
    };
    const Caso casos[] = {
        {"vazio", "", std::nullopt, 0},
        {"só a tag", "30", std::nullopt, 0},
        {"conteúdo vazio", "30 00", 0, 0},
        {"curto com resto", "04 02 AA BB CC", 2, 1},
        {"um octeto de tamanho, não mínimo", "04 81 02 AA BB", 2, 0},
        {"quatro octetos de tamanho", "04 84 00 00 00 01 AA", 1, 0},
        {"cinco octetos de tamanho", "04 85 00 00 00 00 01 AA", std::nullopt, 0},
        {"tamanho indefinido", "30 80 04 00 00 00", std::nullopt, 0},
        {"cabeçalho truncado", "04 82 01", std::nullopt, 0},
        {"conteúdo além da entrada", "04 03 AA BB", std::nullopt, 0},
        {"tamanho enorme", "04 84 FF FF FF FF AA", std::nullopt, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const Bytes entrada = hex(c.entrada);
        auto e = ler_tlv(entrada);
        ASSERT_EQ(e.has_value(), c.conteudo.has_value());
        // The failure was the expected one, and there is no element to look at.
        if (!e) continue;
        EXPECT_EQ(e->tag, entrada[0]);
        EXPECT_EQ(e->conteudo.size(), *c.conteudo);
        EXPECT_EQ(e->resto.size(), c.resto);
    }
}

// Tag 23 (UTCTime) has two-digit years: 49 means 2049 and 50 means 1950. Tag 24 (GeneralizedTime)
// has four. Seconds may be missing and then count as 0, but day, hour and minute must be readable.
// What follows the seconds is not read, so a fraction is dropped and +0300 leaves 12:00 as it
// stands.
TEST(LerDataAsn1, Formatos) {
    struct Caso {
        uint8_t tag;
        const char* texto;
        const char* esperado;  // null: nothing
        int64_t segundos;
    };
    const Caso casos[] = {
        {23, "491231235959Z", "2049-12-31T23:59:59Z", 2524607999},
        {23, "500101000000Z", "1950-01-01T00:00:00Z", -631152000},
        {23, "2501011200Z", "2025-01-01T12:00:00Z", 1735732800},
        {24, "20250101120000.123Z", "2025-01-01T12:00:00Z", 1735732800},
        {23, "250101120000+0300", "2025-01-01T12:00:00Z", 1735732800},
        {23, "250101120000ZZZ", "2025-01-01T12:00:00Z", 1735732800},
        {23, "2501011200a", "2025-01-01T12:00:00Z", 1735732800},  // seconds unreadable: 0
        {24, "19700101000000Z", "1970-01-01T00:00:00Z", 0},
        {23, "250101120", nullptr, 0},     // minute cut short
        {23, "25013112x0Z", nullptr, 0},   // hour not a number
        {24, "202Z", nullptr, 0},
        {4, "250101120000Z", nullptr, 0},  // not a time type
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        auto data = ler_data_asn1(c.tag, teste::texto(c.texto));
        ASSERT_EQ(data.has_value(), c.esperado != nullptr);
        if (!data) continue;
        EXPECT_EQ(data->texto, c.esperado);
        EXPECT_EQ(data->segundos, c.segundos);
    }
    // FF can't occur in UTF-8, so the text is refused as a whole.
    EXPECT_FALSE(ler_data_asn1(23, hex("32 35 FF 31 30 31 31 32 30 30 5A")));  // invalid UTF-8
}

// Days before 1970 are negative. For 2000-03-01, 30 years of 365 days plus 7 leap days give 10957,
// and January and February add 31+29, which makes 11017. The 1600 row needs the rule that
// centuries divisible by 400 are leap years.
TEST(DiasDesde1970, CalendarioGregoriano) {
    struct Caso {
        int64_t ano, mes, dia, dias;
    };
    const Caso casos[] = {
        {1970, 1, 1, 0},       {1969, 12, 31, -1},     {2000, 3, 1, 11017},
        {2024, 2, 29, 19782},  {1600, 2, 29, -135081}, {1, 1, 1, -719162},
    };
    for (const auto& c : casos) EXPECT_EQ(dias_desde_1970(c.ano, c.mes, c.dia), c.dias) << c.ano << "-" << c.mes;
}

TEST(NomeComum, TiposDeTextoEOrdem) {
    using namespace teste;
    // Differs from the commonName OID only in its last octet, so the whole OID has to be compared.
    const Bytes organizacao = seq({tlv(0x06, hex("55 04 0A")), tlv(0x0C, texto("Empresa"))});
    struct Caso {
        const char* nome;
        Bytes conteudo;
        std::string esperado;
    };
    // The last commonName wins, even an empty one, but an attribute without a value leaves the
    // earlier name in place. The string tag picks the decoding. BMPString takes two octets per
    // unit, drops an odd last octet and joins surrogates: D83D DE00 is 0x10000 + 0x3D*0x400 +
    // 0x200 = U+1F600. PrintableString is read as Latin-1. Broken sequences become U+FFFD, and the
    // truncated E2 82 gives just one.
    const Caso casos[] = {
        {"UTF8String", rdn(atributo_cn(texto("Fulano de Tal"))), "Fulano de Tal"},
        {"sem commonName", rdn(organizacao), ""},
        {"dois commonName: vale o último",
         juntar({rdn(atributo_cn(texto("Primeiro"))), rdn(organizacao), rdn(atributo_cn(texto("Segundo")))}),
         "Segundo"},
        {"o último vazio apaga o anterior",
         juntar({rdn(atributo_cn(texto("Primeiro"))), rdn(atributo_cn({}))}), ""},
        {"dois atributos no mesmo RDN",
         rdn(juntar({atributo_cn(texto("A")), atributo_cn(texto("B"))})), "B"},
        {"BMPString de 5 octetos dá dois caracteres", rdn(atributo_cn(hex("00 41 00 E7 00"), 0x1E)), "A\u00E7"},
        {"BMPString com surrogate sozinho", rdn(atributo_cn(hex("D8 00 00 41"), 0x1E)), "\uFFFDA"},
        {"BMPString fora do plano básico", rdn(atributo_cn(hex("D8 3D DE 00"), 0x1E)), "\U0001F600"},
        {"PrintableString como Latin-1", rdn(atributo_cn(hex("4A 6F E3 6F"), 0x13)), "Jo\u00E3o"},
        {"UTF8String inválido", rdn(atributo_cn(hex("41 C3 28 E2 82"), 0x0C)), "A\uFFFD(\uFFFD"},
        {"valor ausente é ignorado", rdn(juntar({atributo_cn(texto("Fica")), seq({tlv(0x06, hex("55 04 03"))})})),
         "Fica"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(nome_comum(c.conteudo), c.esperado);
    }
}

// Covers each amount of fill. The last case needs "/", which the URL alphabet replaces with "_".
TEST(Base64, CodificaPadrao) {
    const std::pair<const char*, const char*> casos[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xFF\xFE", "//4="},
    };
    for (const auto& [claro, codificado] : casos) EXPECT_EQ(codificar_base64(teste::texto(claro)), codificado);
}

// Each octet string has one accepted spelling. In "Zm9=" the last digit is 61, binary 111101,
// whose two low bits belong to no octet and must be zero; "Zm8=" ends in 60, binary 111100, and
// passes.
TEST(Base64, DecodificaSoFormaCanonica) {
    const std::pair<const char*, std::optional<std::string>> casos[] = {
        {"", ""},
        {"Zm9v", "foo"},
        {"Zm8=", "fo"},
        {"Zg==", "f"},
        {"//4=", "\xFF\xFE"},
        {"Zm8", std::nullopt},         // fill missing
        {"Zg", std::nullopt},
        {"Zm9=", std::nullopt},        // stray bits
        {"Zh==", std::nullopt},
        {"Zm9v\nYmFy", std::nullopt},  // line break inside
        {"Zm9 v", std::nullopt},
        {"Zg=a", std::nullopt},
        {"====", std::nullopt},
        {"Z===", std::nullopt},
        {"Zm-_", std::nullopt},        // URL alphabet
    };
    for (const auto& [entrada, esperado] : casos) {
        SCOPED_TRACE(entrada);
        auto octetos = decodificar_base64(entrada);
        ASSERT_EQ(octetos.has_value(), esperado.has_value());
        if (octetos) {
            EXPECT_EQ(std::string(octetos->begin(), octetos->end()), *esperado);
        }
    }
}

// Trimming works on characters, not octets, so U+00A0 and U+3000 go as a whole. It stops at an
// invalid octet, which is why the space next to \xFF or \xC3 stays.
TEST(Unicode, AparaEspacosUnicode) {
    const std::pair<const char*, const char*> casos[] = {
        {"  ab  ", "ab"},
        {"\t\r\nab\n", "ab"},
        {"\u00A0ab\u3000", "ab"},
        {"\u2028a b\u2029", "a b"},
        {"   ", ""},
        {"\xFF ab", "\xFF ab"},  // invalid UTF-8 is not white space
        {"ab \xC3", "ab \xC3"},
    };
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(aparar_espacos(entrada), esperado) << entrada;
}

}  // namespace
}  // namespace certstore
