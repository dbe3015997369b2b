/*
 * Checks the address and version rules with tables of inputs and expected results, without a
 * desktop or a network. The opener cases cover which addresses are allowed and what is left of a
 * mailto: address once its fields are filtered. The version cases cover ordering first and then
 * the manifest evaluation that builds on it. Each loop prints its input on failure, so a broken
 * row can be found.
 */
#include <gtest/gtest.h>

#include "shell/plugins.hpp"

namespace cs = corvalindo_shell;
using cs::json;

namespace {

TEST(Opener, SoEnderecosDosEsquemasPermitidos) {
    const std::vector<std::string> padroes = {"mailto:*", "tel:*", "http://*", "https://*"};
    struct Caso {
        const char* url;
        bool permitida;
    } casos[] = {
        {"https://corvalindo.com.br/ajuda", true},
        {"HTTPS://corvalindo.com.br", true},
        {"http://localhost:8080/", true},
        {"mailto:suporte@corvalindo.com.br?subject=Ajuda", true},
        {"tel:+5511999999999", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)", false},
        {"data:text/html,<script>", false},
        {"corvalindo://app/index.html", false},
        {"smb://servidor/pasta", false},
        {"/home/ana/doc.pdf", false},
        {"https://", false},
        {"https:evil", false},
        {"https://a.com/\nfile:///x", false},
        {" https://a.com", false},
        {"", false},
    };
    for (const auto& c : casos) EXPECT_EQ(cs::url_permitida(c.url, padroes), c.permitida) << c.url;
    EXPECT_FALSE(cs::url_permitida("https://a.com", {}));
}

// Rows cover a field dropped between two kept ones, a query that vanishes entirely, names in mixed
// case or escaped, an empty field between "&&", a "subject" without '=', and a fragment. The https
// row shows that other schemes pass through with their query untouched.
TEST(Opener, CorreioLevaSoOsCamposDaMensagem) {
    struct Caso {
        const char* url;
        const char* enviado;
    } casos[] = {
        {"mailto:ana@x.com.br?subject=Peti%C3%A7%C3%A3o&attach=/etc/passwd&body=oi",
         "mailto:ana@x.com.br?subject=Peti%C3%A7%C3%A3o&body=oi"},
        {"mailto:ana@x.com.br?attach=%2Fhome%2Fana%2F.ssh%2Fid_rsa", "mailto:ana@x.com.br"},
        {"MAILTO:ana@x.com.br?ATTACH=/a&Attachment=/b&%61ttach=/c&X-Mailer=y&CC=b@x&Bcc=c@x&to=d@x",
         "MAILTO:ana@x.com.br?CC=b@x&Bcc=c@x&to=d@x"},
        {"mailto:?to=a@x&&subject&body=a%26b#attach=/x", "mailto:?to=a@x&subject&body=a%26b"},
        {"mailto:a@x", "mailto:a@x"},
        {"https://x.com.br/?attach=/etc/passwd", "https://x.com.br/?attach=/etc/passwd"},
    };
    for (const auto& c : casos) EXPECT_EQ(cs::endereco_para_o_sistema(c.url), c.enviado) << c.url;
}

TEST(Versoes, Comparacao) {
    struct Caso {
        const char* a;
        const char* b;
        // An empty optional means that one side could not be parsed, which differs from 0 for
        // equal versions.
        std::optional<int> ordem;
    } casos[] = {
        {"0.4.21", "0.4.20", 1},  {"0.4.20", "0.4.20", 0}, {"0.4.9", "0.4.20", -1}, {"v1.0.0", "0.9.99", 1},
        {"1.0.0-beta.2", "1.0.0", -1}, {"1.0.0-beta.10", "1.0.0-beta.2", 1}, {"1.0.0-alpha", "1.0.0-beta", -1},
        {"1.0.0+build.5", "1.0.0", 0}, {"1.0", "1.0.0", 0},
        {"1.x.0", "1.0.0", std::nullopt}, {"", "1.0.0", std::nullopt}, {"1.0.0-", "1.0.0", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(cs::comparar_versoes(c.a, c.b), c.ordem) << c.a << " vs " << c.b;
}

TEST(Versoes, Manifesto) {
    // The "platforms" key is ignored, and the 'v' must be gone from the reported version.
    auto novo = cs::avaliar_manifesto(R"({"version":"v0.4.21","notes":"Correções","pub_date":"2026-12-01T10:00:00Z",
                                          "platforms":{}})", "0.4.20");
    ASSERT_TRUE(novo);
    EXPECT_EQ(*novo, json({{"version", "0.4.21"}, {"currentVersion", "0.4.20"}, {"date", "2026-12-01T10:00:00Z"},
                           {"body", "Correções"}}));
    // An equal or older version is a success holding null, not an error.
    EXPECT_EQ(cs::avaliar_manifesto(R"({"version":"0.4.20"})", "0.4.20").value(), json(nullptr));
    EXPECT_EQ(cs::avaliar_manifesto(R"({"version":"0.3.0"})", "0.4.20").value(), json(nullptr));
    EXPECT_EQ(cs::avaliar_manifesto("<html>", "0.4.20").error(), "o servidor de atualizações respondeu algo que não é um manifesto");
    EXPECT_EQ(cs::avaliar_manifesto(R"({"notes":"x"})", "0.4.20").error(), "o manifesto de atualização não informa a versão");
    EXPECT_EQ(cs::avaliar_manifesto(R"({"version":"nova"})", "0.4.20").error(), "o manifesto de atualização traz uma versão inválida: nova");
}

}  // namespace
