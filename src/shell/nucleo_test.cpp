/*
 * Drives the shell's platform-free core with no window or main loop. Each routing test sends a
 * command by name through rotear_comando against a fake application and reads the outcome from a
 * capture that counts the answers. The fixture mixes the real plugins with two small ones, one
 * whose operation is not permitted and one that throws, so every refusal path can be reached. The
 * remaining tests use replies, argument readers and the builder directly, without routing.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/apoio_test.hpp"
#include "shell/shell.hpp"

namespace cs = corvalindo_shell;
using cs::json;

namespace {

using cs::teste::Captura;

// The application the routing tests run against.
struct AppRota : cs::teste::AppFalso {
    AppRota() {
        c.versao = "0.4.20";
        c.produto.nome_produto = "Corvalindo PDF e Selarium";
        c.produto.identificador = "quorvane.pdf";
        c.permissoes.janelas = {"main"};
        // The last two entries are deliberate: "dialog" is registered without operations and
        // "falha" throws. "plugin:process|exit" is left out although that operation exists.
        c.permissoes.operacoes = {"plugin:app|version",   "plugin:app|name",     "plugin:app|identifier",
                                  "plugin:event|emit",    "plugin:event|listen", "plugin:window|destroy",
                                  "plugin:dialog|open",   "plugin:teste|falha"};
    }
};

struct Rota : ::testing::Test {
    AppRota app;
    std::vector<cs::Plugin> plugins{cs::plugin_app(), cs::plugin_eventos(), cs::plugin_janela(),
                                    cs::plugin_vazio("dialog")};
    std::vector<std::string> vistos;  // names the handler saw
    int exits = 0;
    // Shows the three ways a handler can behave: answer and return true, throw, or return false
    // for a command it does not know.
    cs::ManipuladorComandos manipulador = [this](cs::PedidoComando& p) {
        vistos.push_back(p.comando);
        if (p.comando == "take_pending_file") {
            p.resposta.resolver(nullptr);
            return true;
        }
        if (p.comando == "quebra") throw std::runtime_error("defeito");
        return false;
    };

    Rota() {
        cs::Plugin processo{"process", {}, {}};
        // The operation is real and counts its runs, so a refused call with exits still at 0 shows
        // that the permission list stopped it.
        processo.operacoes["exit"] = [this](cs::Aplicativo&, cs::PedidoComando& p) {
            ++exits;
            p.resposta.resolver(nullptr);
        };
        plugins.push_back(std::move(processo));
        cs::Plugin teste{"teste", {}, {}};
        teste.operacoes["falha"] = [](cs::Aplicativo&, cs::PedidoComando& p) {
            // at() throws on the missing key before resolver is entered, so the only answer is the
            // one the router sends after catching the exception.
            p.resposta.resolver(json::parse("{}").at("nao-existe"));  // nlohmann throws
        };
        plugins.push_back(std::move(teste));
    }

    // The request is destroyed before the caller looks at the capture, so a reply that was dropped
    // shows up as the destructor's rejection.
    std::shared_ptr<Captura> chamar(const std::string& comando, json argumentos = json::object()) {
        auto captura = std::make_shared<Captura>();
        cs::PedidoComando pedido{comando, std::move(argumentos), cs::Resposta(captura), &app};
        cs::rotear_comando(app, plugins, manipulador, pedido);
        return captura;
    }
};

TEST_F(Rota, ConsultasDoAplicativo) {
    EXPECT_EQ(chamar("plugin:app|version")->valor, json("0.4.20"));
    EXPECT_EQ(chamar("plugin:app|name")->valor, json("Corvalindo PDF e Selarium"));
    EXPECT_EQ(chamar("plugin:app|identifier")->valor, json("quorvane.pdf"));
}

// Names are matched exactly: a change of case or a trailing space makes a command unknown.
// "plugin:app" fails on the permission list, before the missing bar is noticed.
TEST_F(Rota, RecusasComOTextoPadrao) {
    struct Caso {
        const char* comando;
        const char* erro;
    } casos[] = {
        {"xyz", "comando desconhecido: xyz"},
        {"Take_Pending_File", "comando desconhecido: Take_Pending_File"},
        {"take_pending_file ", "comando desconhecido: take_pending_file "},
        {"plugin:process|exit", "operação não permitida: plugin:process|exit"},
        {"plugin:app", "operação não permitida: plugin:app"},
        {"plugin:fs|read_file", "operação não permitida: plugin:fs|read_file"},
        // Listed, but its plugin has no such operation (yet).
        {"plugin:dialog|open", "comando desconhecido: plugin:dialog|open"},
        {"quebra", "erro interno ao executar quebra"},
        {"plugin:teste|falha", "erro interno ao executar plugin:teste|falha"},
    };
    for (const auto& c : casos) {
        auto r = chamar(c.comando);
        // Exactly one answer, even where the router's catch and the reply's destructor both had
        // the chance to send one.
        EXPECT_EQ(r->respostas, 1) << c.comando;
        EXPECT_EQ(r->erro, std::optional<std::string>(c.erro)) << c.comando;
    }
}

TEST_F(Rota, OperacaoForaDaListaNaoChegaAoPlugin) {
    chamar("plugin:process|exit");
    EXPECT_EQ(exits, 0);
}

TEST_F(Rota, ComandosSemPrefixoVaoAoManipulador) {
    auto r = chamar("take_pending_file");
    EXPECT_EQ(r->valor, json(nullptr));
    chamar("plugin:app|version");
    // The permitted plugin command is missing from the list, so prefixed commands do not pass
    // through the handler.
    EXPECT_EQ(vistos, std::vector<std::string>{"take_pending_file"});
}

TEST_F(Rota, EventosValidamONome) {
    EXPECT_EQ(chamar("plugin:event|emit", {{"event", "arquivos-pendentes"}, {"payload", {1, 2}}})->valor, json(nullptr));
    ASSERT_EQ(app.emitidos.size(), 1u);
    EXPECT_EQ(app.emitidos[0].first, "arquivos-pendentes");
    EXPECT_EQ(app.emitidos[0].second, json({1, 2}));
    // Quotes and parentheses could end a string in page script, so such a name is refused and
    // nothing is emitted, as the unchanged count below confirms.
    EXPECT_EQ(chamar("plugin:event|emit", {{"event", "a\");alert(1);//"}})->erro,
              std::optional<std::string>("argumento inválido: event (esperado nome de evento)"));
    EXPECT_EQ(chamar("plugin:event|emit")->erro, std::optional<std::string>("argumento ausente: event"));
    EXPECT_EQ(app.emitidos.size(), 1u);
    auto a = chamar("plugin:event|listen", {{"event", "x"}})->valor;
    auto b = chamar("plugin:event|listen", {{"event", "x"}})->valor;
    // Two listeners for the same event get different ids, so one can be removed without the other.
    EXPECT_NE(a, b);
}

TEST_F(Rota, DestruirResponde) {
    auto r = chamar("plugin:window|destroy");
    EXPECT_EQ(r->valor, json(nullptr));
    EXPECT_EQ(app.destruicoes, 1);
}

TEST_F(Rota, JanelaDesconhecidaRecusadaSemTocarNaPrincipal) {
    struct Caso {
        json argumentos;
        std::optional<std::string> erro;
    } casos[] = {
        {{{"label", "main"}}, std::nullopt},
        {json::object(), std::nullopt},
        {{{"label", "outra"}}, "não existe a janela “outra”; a única janela é “main”"},
        {{{"label", ""}}, "não existe a janela “”; a única janela é “main”"},
        {{{"label", 1}}, "argumento inválido: label (esperado texto)"},
    };
    // Running total of permitted calls. Only the first two cases have no error, so it goes 1, 2
    // and then stays at 2, and a refused label that still destroyed the window would break the
    // comparison.
    int esperadas = 0;
    for (const auto& c : casos) {
        auto r = chamar("plugin:window|destroy", c.argumentos);
        EXPECT_EQ(r->erro, c.erro) << c.argumentos.dump();
        esperadas += !c.erro;
        EXPECT_EQ(app.destruicoes, esperadas) << c.argumentos.dump();
    }
}

TEST(Resposta, UmaSoVezEDescartadaSemRespostaRejeita) {
    auto c = std::make_shared<Captura>();
    {
        // The inner scope ends the reply's life before the counts are checked, so an extra
        // rejection from its destructor would be seen.
        cs::Resposta r(c);
        r.resolver(1);
        // This second answer must be dropped: the first one has already emptied the destination.
        r.rejeitar("tarde demais");
        EXPECT_TRUE(r.respondida());
    }
    EXPECT_EQ(c->respostas, 1);
    EXPECT_EQ(c->valor, json(1));

    auto d = std::make_shared<Captura>();
    { cs::Resposta r(d); }
    EXPECT_EQ(d->erro, std::optional<std::string>("o programa não respondeu a este pedido"));
}

// "z" stays before "a", where a sorting JSON type would swap them. The blanks are removed and
// "ação" is written with ASCII escapes.
TEST(Resposta, TextoJsonMantemAOrdemDasChaves) {
    auto c = std::make_shared<Captura>();
    cs::Resposta(c).resolver_texto_json(R"({"z": 1, "a": ["ação"], "m": null})");
    EXPECT_EQ(c->texto, std::optional<std::string>(R"({"z":1,"a":["a\u00e7\u00e3o"],"m":null})"));
    auto d = std::make_shared<Captura>();
    // The text ends in the middle of an object. The single answer is the parse error, and the
    // temporary's destructor adds none.
    cs::Resposta(d).resolver_texto_json("{\"z\": ");
    EXPECT_EQ(d->respostas, 1);
    EXPECT_EQ(d->erro, std::optional<std::string>("erro interno: resposta que não é JSON"));
}

TEST(Argumentos, TextoObrigatorioEOpcional) {
    // One key for each kind of value the readers tell apart: text, number, null and list. The key
    // "ausente" is left out on purpose.
    json a = {{"nome", "certificados.json"}, {"numero", 3}, {"nulo", nullptr}, {"lista", json::array()}};
    struct Caso {
        const char* nome;
        std::optional<std::string> valor;
        std::string erro;
    } obrigatorios[] = {
        {"nome", "certificados.json", ""},
        {"ausente", std::nullopt, "argumento ausente: ausente"},
        {"nulo", std::nullopt, "argumento ausente: nulo"},
        {"numero", std::nullopt, "argumento inválido: numero (esperado texto)"},
        {"lista", std::nullopt, "argumento inválido: lista (esperado texto)"},
    };
    for (const auto& c : obrigatorios) {
        auto r = cs::ler_texto(a, c.nome);
        if (c.valor)
            EXPECT_EQ(r.value(), *c.valor);
        else
            EXPECT_EQ(r.error(), c.erro) << c.nome;
    }
    // The optional reader treats absence and null as success without a value, where ler_texto
    // gives an error for both.
    EXPECT_EQ(cs::ler_texto_opcional(a, "ausente").value(), std::nullopt);
    EXPECT_EQ(cs::ler_texto_opcional(a, "nulo").value(), std::nullopt);
    EXPECT_EQ(cs::ler_texto_opcional(a, "nome").value(), std::optional<std::string>("certificados.json"));
    EXPECT_EQ(cs::ler_texto_opcional(a, "numero").error(), "argumento inválido: numero (esperado texto)");
    // Arguments that are an array and not an object read as if the name were missing, without
    // throwing.
    EXPECT_EQ(cs::ler_texto(json::array(), "nome").error(), "argumento ausente: nome");
}

TEST(Construtor, PluginsNaOrdemSemRepetirEEstadosPorTipo) {
    cs::Construtor c;
    EXPECT_TRUE(c.registrar_plugin(cs::plugin_vazio("dialog")));
    EXPECT_TRUE(c.registrar_plugin(cs::plugin_vazio("fs")));
    // The repeated name is refused and the list keeps its two entries in registration order.
    EXPECT_FALSE(c.registrar_plugin(cs::plugin_vazio("dialog")));
    ASSERT_EQ(c.plugins().size(), 2u);
    EXPECT_EQ(c.plugins()[1].nome, "fs");

    struct Estado {
        int n = 7;
    };
    // A state that has not been registered is reported as a null pointer, so callers can test for
    // it.
    EXPECT_EQ(c.estados().obter<Estado>(), nullptr);
    EXPECT_TRUE(c.gerenciar<Estado>());
    Estado* e = c.estados().obter<Estado>();
    ASSERT_NE(e, nullptr);
    e->n = 8;
    // A second registration of the same type returns false and keeps the existing object: n is
    // still 8 and was not reset to the initial 7.
    EXPECT_FALSE(c.gerenciar<Estado>());
    EXPECT_EQ(c.estados().obter<Estado>()->n, 8);
}

}  // namespace
