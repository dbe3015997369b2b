// Host and Origin checks and the routes, on parsed requests.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "roteiro.hpp"

namespace ponte {
namespace {

using json = nlohmann::json;

// Requests spell this port out as text in their Host header, and the default host of `pedido`
// repeats the digits. Change the number here and the host literals in this file must change with
// it, or the rows that expect success are refused.
constexpr uint16_t PORTA = 47631;

// GoogleTest builds a new fixture for each test, so a failure text set on the source, an open
// session or a recorded consent text does not reach the next test. The tests call `responder`
// directly on a request built in memory, with no socket involved.
class Rotas : public ::testing::Test {
protected:
    std::shared_ptr<teste::FonteRoteiro> fonte = std::make_shared<teste::FonteRoteiro>();
    std::shared_ptr<teste::ConsentimentoRoteiro> consentimento = std::make_shared<teste::ConsentimentoRoteiro>();
    // Must stay declared after `fonte` and `consentimento`, since members are initialised in
    // declaration order and this one copies both pointers. The test and the state then share the
    // same two objects, so a change made through `fonte` is seen by the next request.
    std::shared_ptr<EstadoPonte> estado = teste::estado_roteiro(fonte, consentimento, PORTA);
    const std::string origem{origem_permitida()};

    // Absent and empty headers are told apart here: `std::nullopt` leaves Origin out, while the
    // text "null" is sent as a real value. An empty `host` leaves the Host header out, which the
    // "sem host" row relies on. The header names are written in lower case as map keys.
    PedidoPonte pedido(std::string metodo, std::string caminho, std::optional<std::string> origem_pedido,
                       std::string corpo = "", std::string host = "127.0.0.1:47631") {
        PedidoPonte p;
        p.metodo = std::move(metodo);
        p.caminho = std::move(caminho);
        if (!host.empty()) p.cabecalhos["host"] = std::move(host);
        if (origem_pedido) p.cabecalhos["origin"] = *origem_pedido;
        p.corpo = std::move(corpo);
        return p;
    }
};

// Runs a table of single requests against one shared state and pins the status, the exact body and
// whether an origin comes back. The rows also fix how cases are told apart: OPTIONS gets 204 even
// for an unknown path, GET on a path other than the status one gets 405, and POST on an unknown
// path gets 404.
TEST_F(Rotas, TabelaDoProtocolo) {
    struct Caso {
        const char* nome;
        PedidoPonte pedido;
        uint16_t status;
        std::string corpo;
        bool com_origem;
    };
    // Bodies are compared as text, so key order and spacing count. The program name and version
    // must match the identity that `estado_roteiro` sets.
    const std::string status_ok =
        R"({"app":"Corvalindo PDF e Selarium","ponte":"corvalindo","protocolo":1,"versao":"0.4.20"})";
    const std::string host_negado = R"({"erro":"Host não permitido."})";
    const std::string origem_negada = R"({"erro":"Origem não permitida."})";
    const std::string invalido = R"({"erro":"Pedido inválido."})";
    // Equals the id of the first scripted certificate, so the "cadeia" row finds a chain.
    const std::string id_a = std::string(40, 'a');
    // Only text that does not parse as JSON gives 400, such as "{" or "{} x". An empty body, a
    // list, a numeric id and 30000 nested brackets all pass that step, yield no usable id and end
    // in the source's own failure, a 500. The upper-case origin row replaces the first five
    // characters, the scheme, and keeps the rest, so only letter case differs.
    const Caso casos[] = {
        {"status sem origem", pedido("GET", "/ponte/status", std::nullopt), 200, status_ok, false},
        {"status com a origem", pedido("GET", "/ponte/status", origem), 200, status_ok, true},
        {"status, localhost", pedido("GET", "/ponte/status", std::nullopt, "", "localhost:47631"), 200, status_ok,
         false},
        {"status, origem null", pedido("GET", "/ponte/status", "null"), 403, origem_negada, false},
        {"status, outro site", pedido("GET", "/ponte/status", "https://mal.example"), 403, origem_negada, false},
        {"status, origem com barra", pedido("GET", "/ponte/status", origem + "/"), 403, origem_negada, false},
        {"status, origem em maiúsculas", pedido("GET", "/ponte/status", "HTTPS" + origem.substr(5)), 403,
         origem_negada, false},
        {"host sem porta", pedido("GET", "/ponte/status", std::nullopt, "", "127.0.0.1"), 403, host_negado, false},
        {"host em maiúsculas", pedido("GET", "/ponte/status", std::nullopt, "", "LOCALHOST:47631"), 403, host_negado,
         false},
        {"host IPv6", pedido("GET", "/ponte/status", std::nullopt, "", "[::1]:47631"), 403, host_negado, false},
        {"host de outra porta", pedido("GET", "/ponte/status", std::nullopt, "", "localhost:47632"), 403,
         host_negado, false},
        {"porta com zero à esquerda", pedido("GET", "/ponte/status", std::nullopt, "", "localhost:047631"), 403,
         host_negado, false},
        {"nome de outro site", pedido("POST", "/ponte/listar", origem, "", "assinador.example:47631"), 403,
         host_negado, false},
        {"sem host", pedido("GET", "/ponte/status", std::nullopt, "", ""), 403, host_negado, false},
        {"preflight", pedido("OPTIONS", "/qualquer", origem), 204, "", true},
        {"preflight sem origem", pedido("OPTIONS", "/ponte/assinar", std::nullopt), 403, origem_negada, false},
        {"preflight de outro site", pedido("OPTIONS", "/ponte/assinar", "https://mal.example"), 403, origem_negada,
         false},
        {"listar sem origem", pedido("POST", "/ponte/listar", std::nullopt), 403, origem_negada, false},
        {"GET de outro caminho", pedido("GET", "/ponte/Status", origem), 405,
         R"({"erro":"Método não permitido."})", true},
        {"POST do status", pedido("POST", "/ponte/status", origem), 404, R"({"erro":"Caminho desconhecido."})",
         true},
        {"caminho desconhecido", pedido("POST", "/ponte/outra", origem), 404,
         R"({"erro":"Caminho desconhecido."})", true},
        {"corpo incompleto", pedido("POST", "/ponte/cadeia", origem, "{"), 400, invalido, true},
        {"corpo não JSON no listar", pedido("POST", "/ponte/listar", origem, "x"), 400, invalido, true},
        {"lixo depois do JSON", pedido("POST", "/ponte/cadeia", origem, "{} x"), 400, invalido, true},
        {"cadeia sem corpo", pedido("POST", "/ponte/cadeia", origem), 500,
         R"({"erro":"Identificação do certificado inválida."})", true},
        {"cadeia com lista", pedido("POST", "/ponte/cadeia", origem, "[1,2]"), 500,
         R"({"erro":"Identificação do certificado inválida."})", true},
        {"JSON aninhado fundo", pedido("POST", "/ponte/cadeia", origem, std::string(30000, '[') + std::string(30000, ']')),
         500, R"({"erro":"Identificação do certificado inválida."})", true},
        {"cadeia com id numérico", pedido("POST", "/ponte/cadeia", origem, R"({"id":1})"), 500,
         R"({"erro":"Identificação do certificado inválida."})", true},
        {"cadeia", pedido("POST", "/ponte/cadeia", origem, " {\"id\":\"" + id_a + "\"} \n"), 200,
         R"(["SU5URVI=","UkFJWg=="])", true},
        {"assinar sem sessão", pedido("POST", "/ponte/assinar", origem, R"({"id":"x"})"), 401,
         R"({"erro":"Autorização ausente, vencida ou esgotada. Peça a permissão de novo."})", true},
        {"sessão de id desconhecido", pedido("POST", "/ponte/sessao", origem, R"({"id":"AAAA"})"), 404,
         R"({"erro":"Certificado não encontrado neste computador."})", true},
    };
    for (const auto& caso : casos) {
        const auto resposta = responder(*estado, caso.pedido);
        // Stops the test when there is no reply, because the lines below dereference it.
        ASSERT_TRUE(resposta) << caso.nome;
        EXPECT_EQ(resposta->status, caso.status) << caso.nome;
        EXPECT_EQ(resposta->corpo, caso.corpo) << caso.nome;
        // A refused Host or Origin carries no origin back, and neither does a status request that
        // sent none. Later errors such as 400, 404 or 500 do carry it.
        EXPECT_EQ(resposta->origem.has_value(), caso.com_origem) << caso.nome;
        if (resposta->origem) {
            EXPECT_EQ(*resposta->origem, origem) << caso.nome;
        }
    }
    // No row may reach the dialog, including the session request for an unknown id: its 404 comes
    // before the user is asked anything.
    EXPECT_TRUE(consentimento->textos().empty());
}

// The expected text comes from the store's own list writer, so the route must pass that output on
// unchanged and ignore unknown fields in the body. Parsing it as well proves that the quotes in
// the second holder's name are escaped properly.
TEST_F(Rotas, ListaIgualAoComandoDoHost) {
    const auto resposta = responder(*estado, pedido("POST", "/ponte/listar", origem, "{\"ignorado\":true}"));
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 200);
    std::string esperado;
    certstore::escrever_lista_certificados(esperado, teste::certificados_roteiro());
    EXPECT_EQ(resposta->corpo, esperado);
    EXPECT_EQ(json::parse(resposta->corpo).size(), 3u);
}

// Opening a session also lists the certificates to find the id, so a failed listing must surface
// there as a 500 with the same text, not as a 404, and before any dialog.
TEST_F(Rotas, FalhasDaFonteChegamComOTextoDela) {
    fonte->falha_listar = "Não foi possível abrir o repositório de certificados do sistema.";
    for (const char* caminho : {"/ponte/listar", "/ponte/sessao"}) {
        const auto resposta = responder(*estado, pedido("POST", caminho, origem, R"({"id":"x"})"));
        ASSERT_TRUE(resposta);
        EXPECT_EQ(resposta->status, 500) << caminho;
        EXPECT_EQ(resposta->corpo, R"({"erro":"Não foi possível abrir o repositório de certificados do sistema."})");
        EXPECT_TRUE(resposta->origem);
    }
    EXPECT_TRUE(consentimento->textos().empty());
}

// Goes through the whole exchange: the consent queue is empty, so the request is allowed, and the
// code in the reply then authorises a signature. The scripted signature echoes its arguments,
// which shows that id, algorithm and digest arrive unchanged and in that order.
TEST_F(Rotas, SessaoEAssinaturaPelosCampos) {
    const std::string id = std::string(40, 'a');
    auto resposta = responder(*estado, pedido("POST", "/ponte/sessao", origem, R"({"id":")" + id + R"("})"));
    ASSERT_TRUE(resposta);
    ASSERT_EQ(resposta->status, 200) << resposta->corpo;
    const std::string codigo = json::parse(resposta->corpo).at("sessao");

    auto assinar = pedido("POST", "/ponte/assinar", origem,
                          R"({"id":")" + id + R"(","algoritmo":"SHA-256","resumoB64":"AAEC","extra":[1]})");
    // The session code travels in this header, not in the JSON body.
    assinar.cabecalhos["x-ponte-sessao"] = codigo;
    resposta = responder(*estado, assinar);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(resposta->status, 200);
    EXPECT_EQ(resposta->corpo, R"({"assinaturaB64":"sig:)" + id + R"(:SHA-256:AAEC"})");
}

}  // namespace
}  // namespace ponte
