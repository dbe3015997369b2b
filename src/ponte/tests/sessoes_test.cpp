// Sessions, consent and the consent text, with a clock the test moves.
#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "roteiro.hpp"

namespace ponte {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// The ids of the three scripted certificates, in the same order.
const std::string A(40, 'a'), B(40, 'b'), C(40, 'c');

// Calls the session functions directly, below the routes, with a clock that moves only when a test
// changes `agora`. Expiry can then be checked to the second without sleeping.
class Sessoes : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda reads the fixture's field on each call, so `agora += 1s` takes effect in the
        // bridge at once.
        estado->agora = [this] { return agora; };
    }

    // A granted session's code for the certificate.
    std::string sessao(const std::string& id) {
        // Checked with EXPECT because GoogleTest's ASSERT macros return without a value and cannot
        // be used in a function that returns a string.
        auto resposta = pedir_sessao(*estado, id, origem, origem);
        EXPECT_TRUE(resposta);
        EXPECT_EQ(resposta->status, 200) << resposta->corpo;
        return json::parse(resposta->corpo).at("sessao");
    }

    RespostaPonte assinar(const std::string& codigo, const std::string& id) {
        return assinar_com_sessao(*estado, codigo, id, "SHA-256", "AAEC", origem);
    }

    std::shared_ptr<teste::FonteRoteiro> fonte = std::make_shared<teste::FonteRoteiro>();
    std::shared_ptr<teste::ConsentimentoRoteiro> consentimento = std::make_shared<teste::ConsentimentoRoteiro>();
    std::shared_ptr<EstadoPonte> estado = teste::estado_roteiro(fonte, consentimento, 47631);
    Relogio::time_point agora = Relogio::time_point() + 1000h;
    const std::string origem{origem_permitida()};
};

// The reply states the limits the other tests use up: 600 seconds and 200 signatures. The code is
// read out first because it is random, then put back into the expected text.
TEST_F(Sessoes, RespostaDaSessaoConcedida) {
    auto resposta = pedir_sessao(*estado, A, origem, origem);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 200);
    const std::string codigo = json::parse(resposta->corpo).at("sessao");
    EXPECT_EQ(resposta->corpo, R"({"expira_s":600,"restantes":200,"sessao":")" + codigo + "\"}");
    EXPECT_EQ(resposta->origem, origem);
    EXPECT_TRUE(std::regex_match(codigo, std::regex("[0-9a-f]{64}")));
}

// Signatures 1 to 200 succeed and the 201st gets 401 without reaching the source, whose counter
// stays at 200. The used-up session must also be gone from the map.
TEST_F(Sessoes, DuzentasAssinaturasENaoMais) {
    const auto codigo = sessao(A);
    for (int i = 1; i <= 200; ++i) ASSERT_EQ(assinar(codigo, A).status, 200) << i;
    const auto resposta = assinar(codigo, A);
    EXPECT_EQ(resposta.status, 401);
    EXPECT_EQ(resposta.corpo, R"({"erro":"Autorização ausente, vencida ou esgotada. Peça a permissão de novo."})");
    EXPECT_EQ(fonte->assinaturas(), 200);
    EXPECT_TRUE(estado->sessoes.empty());
}

// A use is spent even when the source fails: three failed attempts take the count from 200 to 197.
// The source's message reaches the caller unchanged with a 500.
TEST_F(Sessoes, AssinaturaQueFalhaContaIgual) {
    const auto codigo = sessao(A);
    fonte->falha_assinar = "O usuário cancelou a digitação do PIN.";
    for (int i = 0; i < 3; ++i) {
        const auto resposta = assinar(codigo, A);
        EXPECT_EQ(resposta.status, 500);
        EXPECT_EQ(resposta.corpo, R"({"erro":"O usuário cancelou a digitação do PIN."})");
    }
    EXPECT_EQ(estado->sessoes.at(codigo).restantes, 197u);
}

// The end of the session is exclusive: at 599 seconds it still signs, and at exactly 600 it is
// refused.
TEST_F(Sessoes, VenceAosSeiscentosSegundos) {
    const auto codigo = sessao(A);
    agora += 599s;
    EXPECT_EQ(assinar(codigo, A).status, 200);
    agora += 1s;
    EXPECT_EQ(assinar(codigo, A).status, 401);
}

// Asking for another certificate gives 403, not 401, and costs nothing: the count stays at 200,
// the source is not called, and the session still works for its own certificate.
TEST_F(Sessoes, OutroCertificadoNaoGastaASessao) {
    const auto codigo = sessao(A);
    const auto resposta = assinar(codigo, B);
    EXPECT_EQ(resposta.status, 403);
    EXPECT_EQ(resposta.corpo, R"({"erro":"Esta autorização é de outro certificado."})");
    EXPECT_EQ(estado->sessoes.at(codigo).restantes, 200u);
    EXPECT_EQ(assinar(codigo, A).status, 200);
    EXPECT_EQ(fonte->assinaturas(), 1);
}

// Codes must match exactly, with no trimming and no case folding. The variants are an empty code,
// the code in upper case, one with a trailing space and one missing its first digit.
TEST_F(Sessoes, CodigosQueNaoValem) {
    const auto codigo = sessao(A);
    std::string maiusculo = codigo;
    for (auto& c : maiusculo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& errado : {std::string(), maiusculo, codigo + " ", codigo.substr(1)})
        EXPECT_EQ(assinar(errado, A).status, 401) << errado;
    EXPECT_EQ(fonte->assinaturas(), 0);
}

// Sessions open one second apart, so they expire at seconds 600 to 608 after the start. Opening
// the ninth drops the first, which would expire soonest. The clock has then moved only 9 seconds,
// so the 401 for the first code comes from that removal and not from expiry.
TEST_F(Sessoes, NonaSessaoTiraAQueVenceAntes) {
    std::vector<std::string> codigos;
    const std::string ids[] = {A, B, C};
    for (int i = 0; i < 9; ++i) {
        codigos.push_back(sessao(ids[i % 3]));
        agora += 1s;
    }
    EXPECT_EQ(estado->sessoes.size(), 8u);
    EXPECT_EQ(assinar(codigos[0], A).status, 401);
    for (int i = 1; i < 9; ++i) EXPECT_EQ(assinar(codigos[i], ids[i % 3]).status, 200) << i;
    // Two sessions of one certificate stay independent; every code differs.
    EXPECT_EQ(std::set<std::string>(codigos.begin(), codigos.end()).size(), 9u);
}

// The queue holds a refusal and then a missing answer. The third request finds it empty and is
// allowed; it would get 429 if either earlier call had left the consent lock taken.
TEST_F(Sessoes, RecusaFechamentoEFaltaDeResposta) {
    consentimento->roteiro({false, std::nullopt});
    auto negada = pedir_sessao(*estado, A, origem, origem);
    ASSERT_TRUE(negada);
    EXPECT_EQ(negada->status, 403);
    EXPECT_EQ(negada->corpo, R"({"erro":"Você negou o uso do certificado."})");
    // No answer at all: no reply, and the consent lock is free again.
    EXPECT_FALSE(pedir_sessao(*estado, A, origem, origem));
    EXPECT_TRUE(estado->sessoes.empty());
    EXPECT_EQ(pedir_sessao(*estado, A, origem, origem)->status, 200);
}

// Ids are compared as they are: upper case, empty or with a trailing space all give 404, and the
// dialog is never shown.
TEST_F(Sessoes, IdDeOutraFormaNaoEncontrado) {
    std::string maiusculo(40, 'A');
    for (const std::string& id : {maiusculo, std::string(), A + " "}) {
        auto resposta = pedir_sessao(*estado, id, origem, origem);
        EXPECT_EQ(resposta->status, 404) << id;
    }
    EXPECT_TRUE(consentimento->textos().empty());
}

// The scripted consent would allow this request, so the failing generator alone causes the 500,
// and no half-made session may stay in the map.
TEST_F(Sessoes, SemCodigoAleatorioNadaFicaGuardado) {
    estado->gerar_codigo = [] { return Resultado<std::string>(falha("O sistema não conseguiu gerar um código aleatório.")); };
    auto resposta = pedir_sessao(*estado, A, origem, origem);
    EXPECT_EQ(resposta->status, 500);
    EXPECT_EQ(resposta->corpo, R"({"erro":"O sistema não conseguiu gerar um código aleatório."})");
    EXPECT_TRUE(estado->sessoes.empty());
}

// Holds one dialog open on a second thread and checks what other requests get meanwhile. `segurar`
// must come before the thread starts, and `esperar_pedido` makes sure the first request is really
// inside the dialog before the second is sent. The second gets 429 at once, even though it is for
// another certificate.
TEST_F(Sessoes, UmDialogoPorVez) {
    consentimento->segurar();
    auto primeiro = std::async(std::launch::async, [&] { return pedir_sessao(*estado, A, origem, origem); });
    consentimento->esperar_pedido();
    auto segundo = pedir_sessao(*estado, B, origem, origem);
    EXPECT_EQ(segundo->status, 429);
    EXPECT_EQ(segundo->corpo,
              R"({"erro":"Já existe uma autorização aguardando resposta no programa. Responda a ela primeiro."})");
    // Signing is not held up by an open dialog.
    EXPECT_EQ(assinar("0", A).status, 401);
    // Must come before `get`, which would otherwise wait forever for the held dialog.
    consentimento->soltar();
    EXPECT_EQ(primeiro.get()->status, 200);
    EXPECT_EQ(pedir_sessao(*estado, B, origem, origem)->status, 200);
}

// The whole text is pinned, line breaks included. The two results differ in the holder's name and
// in the PIN sentence, which appears just before the question for a certificate on a token.
TEST(TextoConsentimento, ComEsemToken) {
    auto certificados = teste::certificados_roteiro();
    const std::string comum_inicio =
        "O site https://a.example quer usar o certificado digital de:\n"
        "\n";
    const std::string comum_fim =
        "para ASSINAR documentos neste computador.\n"
        "\n"
        "A permissão vale por 10 minutos e até 200 assinaturas. O certificado e a chave não saem do computador; o "
        "site só recebe a assinatura de cada resumo que ele enviar.\n";
    EXPECT_EQ(texto_consentimento("https://a.example", certificados[0]),
              comum_inicio + "MARIA DA SILVA:12345678909\n(emitido por AC Teste; válido até 2027-03-31)\n\n" +
                  comum_fim + "\nPermitir?");
    EXPECT_EQ(texto_consentimento("https://a.example", certificados[1]),
              comum_inicio + "JOÃO \"TOKEN\" PEREIRA\n(emitido por AC Teste; válido até 2027-03-31)\n\n" + comum_fim +
                  "Como o certificado está em token/cartão, o PIN será pedido por este programa a cada assinatura.\n"
                  "\nPermitir?");
}

// The date shown is the first 10 bytes of the expiry text, and shorter texts are shown whole. In
// the last case "2026-03-3" fills 9 bytes and the two-byte "é" takes the 10th and 11th, so a cut
// at 10 would split the character; the text is kept whole instead.
TEST(TextoConsentimento, Validade) {
    const std::pair<std::string, std::string> casos[] = {
        {"2026-03-31T23:59:59Z", "2026-03-31"},
        {"2026-03-31", "2026-03-31"},
        {"2026-03", "2026-03"},
        {"", ""},
        {"2026-03-3\xC3\xA9xyz", "2026-03-3\xC3\xA9xyz"},  // 10th byte inside a character
    };
    for (const auto& [valido_ate, data] : casos) {
        auto certificado = teste::certificados_roteiro()[0];
        certificado.valido_ate = valido_ate;
        const auto texto = texto_consentimento("o", certificado);
        // Searching up to the closing parenthesis makes a date that was left too long fail as
        // well.
        EXPECT_NE(texto.find("; válido até " + data + ")\n"), std::string::npos) << valido_ate;
    }
}

// Uses the real generator, not a scripted one. Fifty codes must all have the right form and leave
// fifty entries in the set, so a single repeat fails the test.
TEST(CodigoSessao, SessentaEQuatroDigitosDiferentesACadaVez) {
    std::set<std::string> vistos;
    for (int i = 0; i < 50; ++i) {
        auto codigo = gerar_codigo_sessao();
        ASSERT_TRUE(codigo);
        ASSERT_TRUE(std::regex_match(*codigo, std::regex("[0-9a-f]{64}")));
        vistos.insert(*codigo);
    }
    EXPECT_EQ(vistos.size(), 50u);
}

// Each entry holds a certificate id, an expiry time and the uses left. An empty map has no oldest
// session. "b" is inserted before "a" with the same expiry, yet "a" is expected, so insertion
// order does not settle a tie.
TEST(Purga, MaisAntigaEPurga) {
    MapaSessoes mapa;
    const auto t = Relogio::time_point() + 1h;
    EXPECT_FALSE(sessao_mais_antiga(mapa));
    mapa["b"] = {"x", t + 5s, 1};
    mapa["a"] = {"x", t + 5s, 1};
    mapa["c"] = {"x", t + 9s, 0};
    mapa["d"] = {"x", t + 1s, 3};
    EXPECT_EQ(sessao_mais_antiga(mapa), "d");
    // An expiry equal to the current time already counts as expired, which agrees with the refusal
    // at exactly 600 seconds. "c" goes although it has 8 seconds left, because it has no uses.
    purgar_sessoes(mapa, t + 1s);  // d expired at that instant, c used up
    EXPECT_EQ(mapa.size(), 2u);
    EXPECT_EQ(sessao_mais_antiga(mapa), "a");  // ties: the first the map visits
}

}  // namespace
}  // namespace ponte
