/*
 * Runs a table of service calls, each a name with JSON arguments, and compares every outcome with
 * the expected one. A helper folds the result of a call into one flag and one JSON value, so
 * successes and rejections fit the same table. The rows share one temporary folder and run in
 * order, so what one row writes a later row can read.
 */
#include "sistema/servicos.hpp"

#include <gtest/gtest.h>

#include "apoio.hpp"

namespace corvalindo_sistema {
namespace {

using json = nlohmann::json;

// What the page gets: the value, or the rejection text.
struct Resposta {
    bool resolvida;
    json valor;
};

Resposta chamar(std::string_view nome, const json& argumentos) {
    auto resultado = executar_servico(nome, argumentos);
    // The outer empty result and the inner error both give resolvida = false; only the text in
    // valor tells them apart.
    if (!resultado) return {false, "não tratado"};
    if (!*resultado) return {false, resultado->error()};
    return {true, resultado->value()};
}

TEST(Servicos, RespostasDaPagina) {
    // Declared before the two environment objects, so it is destroyed after them.
    apoio::PastaTemporaria raiz;
    apoio::Ambiente home("HOME", raiz.caminho().string());
    apoio::Ambiente dados("XDG_DATA_HOME", (raiz / "dados").string());
    struct Caso {
        const char* nome;
        json argumentos;
        bool resolvida;
        json valor;  // the value, or the rejection text
    };
    // Row order matters: the first read expects null, the second expects the text written between
    // them. The "../" name then resolves to null instead of returning that text.
    const Caso casos[] = {
        {"ler_compartilhado", {{"nome", "recuperacao.json"}}, true, nullptr},
        {"gravar_compartilhado", {{"nome", "recuperacao.json"}, {"texto", "{\"a\":1}\n"}}, true, nullptr},
        {"ler_compartilhado", {{"nome", "recuperacao.json"}}, true, "{\"a\":1}\n"},
        {"ler_compartilhado", {{"nome", "../recuperacao.json"}}, true, nullptr},
        {"gravar_compartilhado", {{"nome", "Recuperacao.json"}, {"texto", ""}}, false, "nome não permitido"},
        {"abrir_programa", {{"produto", "PDF"}}, false, "programa desconhecido"},
        {"abrir_programa", {{"produto", "pdf"}, {"acao", "lote"}}, false,
         "O programa não está instalado neste computador."},
        {"ext_padrao", {{"ext", ".pdf"}}, true, nullptr},
        {"escolher_padrao", {{"ext", "doc"}}, false, "tipo de arquivo não permitido"},
        {"take_pending_file", json::object(), false, "não tratado"},
        {"listar_certificados", json::object(), false, "não tratado"},
    };
    for (const auto& caso : casos) {
        auto resposta = chamar(caso.nome, caso.argumentos);
        EXPECT_EQ(resposta.resolvida, caso.resolvida) << caso.nome << " " << caso.argumentos.dump();
        EXPECT_EQ(resposta.valor, caso.valor) << caso.nome << " " << caso.argumentos.dump();
    }
}

}  // namespace
}  // namespace corvalindo_sistema
