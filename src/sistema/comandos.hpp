#pragma once
// The twelve commands the host answers, with the arguments each one takes,
// as data: the dispatcher looks a name up here and checks the arguments
// before the command does anything.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvalindo_sistema {

enum class TipoArgumento { texto };

struct ArgumentoComando {
    std::string_view nome;
    TipoArgumento tipo;
    bool obrigatorio;
};

// Plain commands run on the main thread and finish before the call returns;
// certificate commands are handed to the worker pool.
enum class ExecucaoComando { principal, certificados };

struct ComandoSistema {
    std::string_view nome;
    std::span<const ArgumentoComando> argumentos;
    ExecucaoComando execucao;
};

std::span<const ComandoSistema> comandos_sistema();

// The command of exactly this name (case-sensitive), or null.
const ComandoSistema* procurar_comando(std::string_view nome);

// Why the arguments were refused: the argument's name, and either missing
// (absent, or null when required) or of another JSON type than `esperado`.
// The shell words the text (its standard argument errors).
struct ProblemaArgumento {
    std::string argumento;
    bool ausente = false;
    std::string esperado;  // "texto"; empty when missing
};

// Checks the arguments (a JSON object; anything else counts as no
// arguments) against the command's table. Extra members are ignored; an
// optional argument may be absent or null.
std::optional<ProblemaArgumento> conferir_argumentos(const ComandoSistema& comando, const nlohmann::json& argumentos);

// The name of the JSON type expected for an argument type.
std::string_view nome_tipo(TipoArgumento tipo);

}  // namespace corvalindo_sistema
