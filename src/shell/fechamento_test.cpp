// The close request: when the page is asked, when the window closes at once,
// and how the event plugin learns what the page listens to.
#include <gtest/gtest.h>

#include "shell/apoio_test.hpp"
#include "shell/fechamento.hpp"
#include "shell/shell.hpp"

namespace cs = corvalindo_shell;
using cs::DecisaoFechamento;
using cs::json;

namespace {

using Relogio = cs::GuardaFechamento::Relogio;

// Each case runs its steps in order on one fresh guard, so a step sees the state left by those
// before it. The times are passed in as numbers, so the five seconds go by without any real
// waiting.
TEST(GuardaFechamento, SequenciasDePedidos) {
    using std::chrono::milliseconds;
    const auto t0 = Relogio::now();
    // Each step: [page listens, ms since t0, the page took the event before this request, expected]
    struct Passo {
        bool ouve;
        int ms;
        bool respondeu_antes;
        DecisaoFechamento esperado;
    };
    struct Caso {
        const char* nome;
        std::vector<Passo> passos;
    } casos[] = {
        {"sem ouvinte fecha já", {{false, 0, false, DecisaoFechamento::fechar}}},
        {"página que responde é avisada a cada pedido",
         {{true, 0, false, DecisaoFechamento::avisar_pagina},
          {true, 100, true, DecisaoFechamento::avisar_pagina},
          {true, 20000, true, DecisaoFechamento::avisar_pagina}}},
        {"página muda: segundo pedido cedo aguarda, depois de 5 s força",
         {{true, 0, false, DecisaoFechamento::avisar_pagina},
          {true, 4999, false, DecisaoFechamento::aguardar},
          {true, 5000, false, DecisaoFechamento::forcar}}},
        {"ouvinte removido depois: fecha",
         {{true, 0, false, DecisaoFechamento::avisar_pagina}, {false, 10, false, DecisaoFechamento::fechar}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        cs::GuardaFechamento guarda;
        for (const auto& p : c.passos) {
            // Clears the mark of the previous request; this is why the step at 20000 ms warns the
            // page again instead of forcing the close.
            if (p.respondeu_antes) guarda.pagina_respondeu();
            EXPECT_EQ(guarda.pedir(p.ouve, t0 + milliseconds(p.ms)), p.esperado) << p.ms;
        }
    }
}

// Six seconds is past the limit of five, so without nova_pagina the second request would answer
// forcar. The new page must get its own warning and its own full wait.
TEST(GuardaFechamento, NovaPaginaEsqueceOAvisoSemResposta) {
    const auto t0 = Relogio::now();
    cs::GuardaFechamento guarda;
    EXPECT_EQ(guarda.pedir(true, t0), DecisaoFechamento::avisar_pagina);
    guarda.nova_pagina();
    EXPECT_EQ(guarda.pedir(true, t0 + std::chrono::seconds(6)), DecisaoFechamento::avisar_pagina);
}

TEST(PluginEventos, AnotaOsEventosQueAPaginaOuve) {
    auto ouvintes = std::make_shared<cs::OuvintesPagina>();
    auto plugin = cs::plugin_eventos(ouvintes);
    cs::teste::AppFalso app;
    // Runs one operation of the plugin as the page would call it, and hands back the capture that
    // holds its answer.
    auto chamar = [&](const std::string& op, json argumentos) {
        auto captura = std::make_shared<cs::teste::Captura>();
        // The capture is shared with the Resposta, so the test can still read the answer after the
        // request is gone.
        cs::PedidoComando pedido{"plugin:event|" + op, std::move(argumentos), cs::Resposta(captura), &app};
        plugin.operacoes.at(op)(app, pedido);
        return captura;
    };
    const std::string evento(cs::EVENTO_PEDIDO_FECHAMENTO);
    // Two listeners on the same event get separate ids. Removing the first must leave the event
    // listened to, and only removing the second ends it.
    auto a = chamar("listen", {{"event", evento}});
    auto b = chamar("listen", {{"event", evento}});
    chamar("listen", {{"event", "outro"}});
    EXPECT_TRUE(ouvintes->ouve(evento));
    chamar("unlisten", {{"event", evento}, {"eventId", *a->valor}});
    EXPECT_TRUE(ouvintes->ouve(evento));
    chamar("unlisten", {{"event", evento}, {"eventId", *b->valor}});
    EXPECT_FALSE(ouvintes->ouve(evento));
    // Removal goes by id, so the listener of the other event is untouched.
    EXPECT_TRUE(ouvintes->ouve("outro"));
    ouvintes->limpar();
    EXPECT_FALSE(ouvintes->ouve("outro"));
}

}  // namespace
