#pragma once
// The host's start-up and the three hooks it installs into the shell.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "lib/resultado.hpp"
#include "shell/shell.hpp"

namespace corvalindo_sistema {
class InstanciaPrimaria;
}

namespace corvalindo_office_lib {

// What the host itself keeps for the life of the process, besides the three
// pending states: a managed state of the shell's application, created by
// montar_construtor and reached through the application by the hooks.
struct EstadoAplicativo {
    // The first start's command line (program path first) and the folder it
    // was made in, against which relative documents are resolved (empty when
    // it could not be read).
    std::vector<std::string> argumentos;
    std::string pasta;
};

// The run routine: builds the configuration, assembles the shell and runs
// window "main" until it closes, for the command line the program entry
// hands over (program path first). Never returns: the process ends here.
[[noreturn]] void iniciar_aplicativo(std::vector<std::string> argumentos);

// Command handler: answers whether it took the call (whatever its outcome).
// Names it does not take get the shell's unknown-command error.
bool despachar_comando(corvalindo_shell::PedidoComando& pedido);

// Setup hook: runs once on the main thread when the event loop is ready,
// before any command is answered. Never fails.
void preparar_aplicativo(corvalindo_shell::Aplicativo& app);

// Second-start callback of the PDF program: the second process's arguments
// (program path first), its working folder and its activation token (empty
// when its desktop gave none).
void tratar_segunda_instancia(corvalindo_shell::Aplicativo& app, std::vector<std::string> argumentos,
                              std::string pasta, std::string token_ativacao);

// Steps 3 to 6 of start-up: plugins in their order (single-instance first,
// and only in the PDF program), the managed states (the three pending ones
// and EstadoAplicativo holding `inicio`), the handler and the hook.
// `primaria`: the listening end of the PDF program's single instance; its
// second starts reach tratar_segunda_instancia once the loop runs.
void montar_construtor(corvalindo_shell::Construtor& construtor, const corvalindo_shell::BuildContext& contexto,
                       EstadoAplicativo inicio = {},
                       std::shared_ptr<corvalindo_sistema::InstanciaPrimaria> primaria = nullptr);

// Why building on the configuration thread failed.
enum class FalhaThread { criacao, panico };

struct ErroThread {
    FalhaThread tipo;
    std::string texto;
};

// Runs `construir` on a new thread with an 8 MiB stack and waits for it.
// The value, or why it failed: the thread could not be created (the
// system's text), or `construir` threw (its message).
template <class T>
std::variant<T, ErroThread> construir_em_thread(std::function<T()> construir);

inline constexpr std::size_t PILHA_CONFIGURACAO = 8 * 1024 * 1024;

// Untyped core of construir_em_thread.
std::optional<ErroThread> executar_em_thread(std::size_t pilha, const std::function<void()>& corpo);

template <class T>
std::variant<T, ErroThread> construir_em_thread(std::function<T()> construir) {
    std::optional<T> valor;
    auto erro = executar_em_thread(PILHA_CONFIGURACAO, [&] { valor.emplace(construir()); });
    if (erro) return *erro;
    return std::move(*valor);
}

}  // namespace corvalindo_office_lib
