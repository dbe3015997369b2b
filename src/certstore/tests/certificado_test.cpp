/*
 * Builds small certificates in DER and checks how they become entries of the certificate list. A
 * Modelo holds the fields, montar encodes them, and montar_registro reads the result back against
 * the fixed time AGORA, so expiry doesn't depend on the clock of the machine. Further tests cover
 * the order and duplicates of the whole list, the exact JSON written for it and the rule that
 * tells token providers by name. The key and signature inside the certificates are dummies:
 * parsing is tested, not verification.
 */
#include "certstore/base64.hpp"
#include "certstore/certificado.hpp"
#include "der_construtor.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace certstore {
namespace {

using namespace teste;

const Bytes OID_KEY_USAGE = tlv(0x06, hex("55 1D 0F"));
const Bytes OID_BASIC_CONSTRAINTS = tlv(0x06, hex("55 1D 13"));
const Bytes CRITICA = tlv(0x01, hex("FF"));

// The critical flag is written only when true, since DER omits a field that has its default value.
// The value therefore comes second or third in the SEQUENCE, and the reader has to cope with both.
Bytes extensao(const Bytes& oid, const Bytes& valor, bool critica = false) {
    return critica ? seq({oid, CRITICA, tlv(0x04, valor)}) : seq({oid, tlv(0x04, valor)});
}
// The first octet of bits counts the unused bits at the end. "07 80" thus holds a single bit, the
// first one, which is digitalSignature.
Bytes uso_chave(const char* bits) { return extensao(OID_KEY_USAGE, tlv(0x03, hex(bits)), true); }
Bytes restricoes(const Bytes& conteudo) { return extensao(OID_BASIC_CONSTRAINTS, tlv(0x30, conteudo), true); }

// Returns a whole Name, with tag and length. The country is there in each case, so a null cn gives
// a name that has attributes but no commonName.
Bytes nome(const char* cn) {
    Bytes o = rdn(seq({tlv(0x06, hex("55 04 06")), tlv(0x13, texto("BR"))}));
    if (cn) o = juntar({o, rdn(atributo_cn(texto(cn)))});
    return tlv(0x30, o);
}

Bytes utc(const char* t) { return tlv(0x17, texto(t)); }

// A certificate shaped like a real one, with only what the listing reads.
struct Modelo {
    bool versao = true;
    // Only the content of the INTEGER, so that tests can try odd encodings; montar adds the tag.
    // The names and dates below are complete elements.
    Bytes serie = hex("01");
    Bytes emissor = nome("AC Teste");
    Bytes sujeito = nome("FULANO DE TAL:12345678901");
    Bytes inicio = utc("240101000000Z");
    Bytes fim = utc("340101000000Z");
    std::optional<Bytes> extensoes = Bytes{};  // content of the Extensions SEQUENCE
};

Bytes montar(const Modelo& m) {
    const Bytes algoritmo = seq({tlv(0x06, hex("2A 86 48 86 F7 0D 01 01 0B")), tlv(0x05, {})});
    // The bit string begins with its count of unused bits, 00, and wraps an RSA key of modulus 5
    // and exponent 3, which is enough to be well formed.
    const Bytes chave = seq({seq({tlv(0x06, hex("2A 86 48 86 F7 0D 01 01 01")), tlv(0x05, {})}),
                             tlv(0x03, hex("00 30 06 02 01 05 02 01 03"))});
    // Versions count from zero, so 2 means v3. A v1 certificate leaves the element out, and the
    // serial number then comes first.
    Bytes tbs = m.versao ? tlv(0xA0, tlv(0x02, hex("02"))) : Bytes{};
    // These fields are told apart mainly by position, so their order must stay as the X.509
    // standard sets it.
    tbs = juntar({tbs, tlv(0x02, m.serie), algoritmo, m.emissor, seq({m.inicio, m.fim}), m.sujeito, chave});
    // No value leaves the [3] element out; an empty value writes an Extensions with nothing in it.
    // Both forms are tested.
    if (m.extensoes) tbs = juntar({tbs, tlv(0xA3, tlv(0x30, *m.extensoes))});
    return seq({tlv(0x30, tbs), algoritmo, tlv(0x03, hex("00 01 02 03"))});
}

constexpr int64_t AGORA = 1765670400;  // 2025-12-14T00:00:00Z

TEST(MontarRegistro, CampoAPartirDoDer) {
    const Bytes der = montar(Modelo{.serie = hex("00 A1 B2")});
    auto r = montar_registro(der, true, AGORA);
    ASSERT_TRUE(r);
    // The id is the SHA-1 of the complete DER, so two copies of one certificate get the same id
    // wherever they were found.
    EXPECT_EQ(r->id, sha1_hex(der));
    EXPECT_EQ(r->id.size(), 40u);
    EXPECT_EQ(decodificar_base64(r->der_b64), der);
    EXPECT_EQ(r->titular, "FULANO DE TAL:12345678901");
    EXPECT_EQ(r->emissor, "AC Teste");
    // The leading 00 only keeps the INTEGER positive and is not shown.
    EXPECT_EQ(r->serie, "A1B2");
    EXPECT_EQ(r->valido_de, "2024-01-01T00:00:00Z");
    EXPECT_EQ(r->valido_ate, "2034-01-01T00:00:00Z");
    EXPECT_TRUE(r->token);
    // Holds although the certificate has no keyUsage: a missing extension doesn't restrict the
    // key.
    EXPECT_TRUE(r->uso_assinatura);
    EXPECT_FALSE(r->vencido);
}

// A certificate is listed unless it says it can't sign. A readable keyUsage must have one of its
// first two bits, 0x80 or 0x40: "05 20" sets only the third and is left out, as is "01 06". A true
// cA also leaves it out. An extension that is empty or of the wrong type counts as absent. When
// one is repeated the last counts, so the row with four extensions is listed although its first
// two would each exclude it.
TEST(MontarRegistro, QuemPodeAssinar) {
    struct Caso {
        const char* nome;
        std::optional<Bytes> extensoes;
        bool listado;
    };
    const Caso casos[] = {
        {"sem extensões", std::nullopt, true},
        {"Extensions vazio", Bytes{}, true},
        {"digitalSignature", uso_chave("07 80"), true},
        {"só nonRepudiation", uso_chave("06 40"), true},
        {"só keyEncipherment", uso_chave("05 20"), false},
        {"keyCertSign e cRLSign", uso_chave("01 06"), false},
        {"BIT STRING sem bits", uso_chave("00"), true},
        {"keyUsage fora de BIT STRING", extensao(OID_KEY_USAGE, tlv(0x04, hex("80"))), true},
        {"keyUsage sem a marca de crítica", extensao(OID_KEY_USAGE, tlv(0x03, hex("05 20"))), false},
        {"extnValue que não é OCTET STRING",
         seq({OID_KEY_USAGE, CRITICA, tlv(0x03, tlv(0x03, hex("05 20")))}), true},
        {"cA verdadeiro", restricoes(tlv(0x01, hex("FF"))), false},
        {"cA falso", restricoes(tlv(0x01, hex("00"))), true},
        {"basicConstraints vazio", restricoes({}), true},
        {"cA com conteúdo vazio", restricoes(tlv(0x01, {})), true},
        {"só pathLen", restricoes(tlv(0x02, hex("00"))), true},
        {"a última ocorrência vale",
         juntar({restricoes(tlv(0x01, hex("FF"))), uso_chave("05 20"), restricoes(tlv(0x01, hex("00"))),
                 uso_chave("07 80")}),
         true},
        {"OID de 4 octetos é ignorado", extensao(tlv(0x06, hex("55 1D 0F 00")), tlv(0x03, hex("05 20"))), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Modelo m;
        m.extensoes = c.extensoes;
        EXPECT_EQ(montar_registro(montar(m), false, AGORA).has_value(), c.listado);
    }
}

// A leading 00 is dropped, but one octet stays, so a serial of zero reads "00" and not as empty
// text. Zeros further in are kept, as in 7F0001.
TEST(MontarRegistro, NumeroDeSerie) {
    const std::pair<const char*, const char*> casos[] = {
        {"00 A1", "A1"}, {"00 00", "00"}, {"0F", "0F"}, {"00 80", "80"}, {"", ""}, {"7F 00 01", "7F0001"},
    };
    for (const auto& [serie, esperado] : casos) {
        auto r = montar_registro(montar(Modelo{.serie = hex(serie)}), false, AGORA);
        ASSERT_TRUE(r) << serie;
        EXPECT_EQ(r->serie, esperado) << serie;
    }
}

// Only the holder gets a replacement text; a missing issuer name stays empty.
TEST(MontarRegistro, NomesAusentes) {
    auto r = montar_registro(montar(Modelo{.emissor = nome(nullptr), .sujeito = nome(nullptr)}), false, AGORA);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->titular, "(sem nome)");
    EXPECT_EQ(r->emissor, "");
}

// notAfter is the last valid second: at exactly AGORA the certificate still holds, one second
// later it has expired.
TEST(MontarRegistro, VencimentoNoSegundoExato) {
    const Bytes der = montar(Modelo{.fim = utc("251214000000Z")});
    EXPECT_FALSE(montar_registro(der, false, AGORA)->vencido);
    EXPECT_TRUE(montar_registro(der, false, AGORA + 1)->vencido);
}

TEST(MontarRegistro, DerMalFormadoFicaDeFora) {
    const Bytes bom = montar(Modelo{});
    // The outer length now promises one octet more than there is.
    Bytes truncado(bom.begin(), bom.end() - 1);
    Bytes indefinido = bom;
    // Octet 1 starts the outer length. 0x80 there announces an indefinite length, which BER allows
    // and DER doesn't.
    indefinido[1] = 0x80;
    struct Caso {
        const char* nome;
        Bytes der;
    };
    // An unreadable certificate gives no record at all, even if only its end date is bad. The
    // five-octet length states a plain 3 that would fit the input, so it is refused for its form
    // alone. An empty fim leaves the validity with a single date.
    const Caso casos[] = {
        {"vazio", {}},
        {"truncado", truncado},
        {"tamanho indefinido", indefinido},
        {"tamanho de cinco octetos", juntar({hex("30 85 00 00 00 00 03"), hex("02 01 01")})},
        {"data ilegível", montar(Modelo{.fim = utc("3401")})},
        {"data de outro tipo", montar(Modelo{.fim = tlv(0x04, texto("340101000000Z"))})},
        {"validade sem notAfter", montar(Modelo{.fim = {}})},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_FALSE(montar_registro(c.der, false, AGORA));
    }
    EXPECT_TRUE(montar_registro(montar(Modelo{.versao = false, .serie = hex("05")}), false, AGORA)) << "v1 sem versão";
}

TEST(MontarLista, SemRepeticaoValidosAntesPorValidadeDecrescente) {
    // Equal arguments give identical DER, hence the same id. The token flag is kept outside the
    // DER and doesn't make a copy different.
    auto copia = [](const char* cn, const char* fim, bool token = false) {
        return CopiaCertificado{montar(Modelo{.sujeito = nome(cn), .fim = utc(fim)}), token};
    };
    const std::vector<CopiaCertificado> copias = {
        copia("A", "300101000000Z"),
        copia("Vencido antigo", "200101000000Z"),
        copia("B", "350101000000Z", true),
        copia("Mesma data de A", "300101000000Z"),
        copia("Vencido recente", "240101000000Z"),
        copia("A", "300101000000Z", true),  // the same certificate again: the first one wins
        {hex("30 03 02 01"), false},        // unreadable
    };
    const auto lista = montar_lista(copias, AGORA);
    std::vector<std::string> titulares;
    for (const auto& r : lista) titulares.push_back(r.titular);
    // B (2035) leads the valid ones. A and its namesake in date both end in 2030 and keep their
    // input order. The expired ones follow, 2024 before 2020, and the unreadable copy is skipped.
    EXPECT_EQ(titulares, (std::vector<std::string>{"B", "A", "Mesma data de A", "Vencido recente", "Vencido antigo"}));
    // Shows which copy of A was kept: the first has token false, the repeated one true.
    EXPECT_FALSE(lista[1].token);
}

TEST(EscreverLista, BytesExatos) {
    std::string vazio;
    escrever_lista_certificados(vazio, {});
    EXPECT_EQ(vazio, "[]");

    // The holder's name mixes what JSON must escape (quote, backslash, line feed, control
    // character) with accented letters, which are written as they are. The second entry shows the
    // same for "/" and U+2028.
    CertificadoInstalado a{"ab12", "MAo=", "JOSÉ \"ZÉ\" \\ SILVA\n\x01", "AC", "0F", "2024-01-01T00:00:00Z",
                           "2030-01-01T00:00:00Z", true, true, false};
    CertificadoInstalado b = a;
    b.titular = "B/\u2028";
    b.emissor = "";
    b.token = false;
    b.vencido = true;
    // Text already in the string must survive, since the writer appends to it.
    std::string saida = "x";
    escrever_lista_certificados(saida, {a, b});
    EXPECT_EQ(saida,
              "x[{\"id\":\"ab12\",\"der_b64\":\"MAo=\",\"titular\":\"JOSÉ \\\"ZÉ\\\" \\\\ SILVA\\n\\u0001\","
              "\"emissor\":\"AC\",\"serie\":\"0F\",\"valido_de\":\"2024-01-01T00:00:00Z\","
              "\"valido_ate\":\"2030-01-01T00:00:00Z\",\"token\":true,\"uso_assinatura\":true,\"vencido\":false},"
              "{\"id\":\"ab12\",\"der_b64\":\"MAo=\",\"titular\":\"B/\u2028\",\"emissor\":\"\",\"serie\":\"0F\","
              "\"valido_de\":\"2024-01-01T00:00:00Z\",\"valido_ate\":\"2030-01-01T00:00:00Z\",\"token\":false,"
              "\"uso_assinatura\":true,\"vencido\":true}]");
}

TEST(TokenPeloProvedor, RegraDoNome) {
    std::u16string longo = u"Microsoft";
    // Fills up to exactly 4,096 units, so "token" begins just past the part that is examined.
    longo.append(4096 - longo.size(), u'x');
    longo += u"token";
    // A provider counts as a token unless its name starts with "Microsoft" in any letter case;
    // such a name needs a mention of a smart card or token. An empty or shorter name can't have
    // the prefix and so counts as a token. The name with a NUL is built with its length, 9+1+6 =
    // 16, because a constructor that takes only the pointer would stop at the NUL and lose the
    // part under test.
    const std::pair<std::u16string, bool> casos[] = {
        {u"Microsoft Software Key Storage Provider", false},
        {u"MICROSOFT Enhanced RSA and AES Cryptographic Provider", false},
        {u"Microsoft Smart Card Key Storage Provider", true},
        {u"Microsoft Base SMART CARD Crypto Provider", true},
        {u"microsoft smartcard", true},
        {u"Microsoft Token", true},
        {u"SafeNet Authentication Service", true},
        {u"", true},                        // no provider name
        {u"Microsof", true},                // shorter than 9 octets
        {u"Microsoft", false},
        {std::u16string(u"Microsoft\0 token", 16), false},  // cut at the NUL
        {longo, false},                     // judged on its first 4,096 units
        {u"Microsoft To\u212Aen", true},    // full lower-casing: K (Kelvin) becomes k
        {u"Microsoft \xD800", false},       // unpaired surrogate
    };
    for (const auto& [nome, token] : casos) EXPECT_EQ(token_pelo_provedor(nome), token) << nome.size();
}

}  // namespace
}  // namespace certstore
