#pragma once
// Test doubles of the shell's tests: a reply destination that records how a
// call was answered, and a minimal application without a window.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/shell.hpp"

namespace corvalindo_shell::teste {

// Records how a call was answered (and how many times).
struct Captura : DestinoResposta {
    int respostas = 0;
    std::optional<json> valor;
    std::optional<std::string> erro;
    std::optional<std::string> texto;  // JSON text passed through as it is
    void resolver(const json& v) override { ++respostas, valor = v; }
    void rejeitar(const std::string& t) override { ++respostas, erro = t; }
    void resolver_texto(const std::string& t) override { ++respostas, texto = t; }
    bool respondida() const { return respostas > 0; }
};

// An application with a build context the test fills in, recording the
// events it emits and the window destructions it is asked for.
struct AppFalso : Aplicativo {
    BuildContext c;
    EstadosGerenciados e;
    std::vector<std::pair<std::string, json>> emitidos;
    int destruicoes = 0;
    const BuildContext& contexto() const override { return c; }
    EstadosGerenciados& estados() override { return e; }
    void emitir(std::string_view evento, const json& carga) override { emitidos.emplace_back(evento, carga); }
    void destruir_janela() override { ++destruicoes; }
};

// The whole file as bytes (empty when it cannot be read).
inline std::string ler(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace corvalindo_shell::teste
