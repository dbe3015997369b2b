/*
 * Keeps the command table as compile-time constants and answers questions about it, running
 * nothing itself. A caller finds a row by name with procurar_comando and passes that row with the
 * JSON arguments to conferir_argumentos, which walks the row's argument list. The rows are
 * constant, so there is no shared state to guard.
 */
#include "sistema/comandos.hpp"

#include <algorithm>
#include <array>

namespace corvalindo_sistema {

namespace {

using T = TipoArgumento;
using E = ExecucaoComando;

constexpr std::array<ArgumentoComando, 3> ARGS_ABRIR_PROGRAMA = {{
    {"produto", T::texto, true},
    {"arquivo", T::texto, false},
    {"acao", T::texto, false},
}};
constexpr std::array<ArgumentoComando, 1> ARGS_LER_COMPARTILHADO = {{{"nome", T::texto, true}}};
constexpr std::array<ArgumentoComando, 2> ARGS_GRAVAR_COMPARTILHADO = {{
    {"nome", T::texto, true},
    {"texto", T::texto, true},
}};
constexpr std::array<ArgumentoComando, 1> ARGS_EXTENSAO = {{{"ext", T::texto, true}}};
constexpr std::array<ArgumentoComando, 1> ARGS_CADEIA = {{{"id", T::texto, true}}};
constexpr std::array<ArgumentoComando, 3> ARGS_ASSINAR_RESUMO = {{
    {"id", T::texto, true},
    {"algoritmo", T::texto, true},
    {"resumoB64", T::texto, true},
}};

// Each row holds a span over one of the arrays above, which must therefore have static storage; {}
// is an empty span, for a command without arguments.
constexpr std::array<ComandoSistema, 12> COMANDOS = {{
    {"take_pending_file", {}, E::principal},
    {"take_pending_acao", {}, E::principal},
    {"take_pending_files", {}, E::principal},
    {"abrir_programa", ARGS_ABRIR_PROGRAMA, E::principal},
    {"ler_compartilhado", ARGS_LER_COMPARTILHADO, E::principal},
    {"gravar_compartilhado", ARGS_GRAVAR_COMPARTILHADO, E::principal},
    {"ext_padrao", ARGS_EXTENSAO, E::principal},
    {"escolher_padrao", ARGS_EXTENSAO, E::principal},
    {"listar_certificados", {}, E::certificados},
    {"cadeia_certificados", ARGS_CADEIA, E::certificados},
    {"assinar_resumo", ARGS_ASSINAR_RESUMO, E::certificados},
    {"diagnostico_certificados", {}, E::certificados},
}};

bool tipo_confere(TipoArgumento tipo, const nlohmann::json& valor) {
    switch (tipo) {
        case T::texto: return valor.is_string();
    }
    return false;
}

}  // namespace

std::span<const ComandoSistema> comandos_sistema() { return COMANDOS; }

// The pointer leads into COMANDOS, so it stays valid for the whole program and must not be freed.
const ComandoSistema* procurar_comando(std::string_view nome) {
    auto it = std::find_if(COMANDOS.begin(), COMANDOS.end(), [&](const ComandoSistema& c) { return c.nome == nome; });
    return it == COMANDOS.end() ? nullptr : &*it;
}

std::string_view nome_tipo(TipoArgumento tipo) {
    switch (tipo) {
        case T::texto: return "texto";
    }
    return "";
}

// Stops at the first problem, in table order. For abrir_programa, {"arquivo": 5} reports "produto"
// as missing, while {"produto": "x", "arquivo": 5} reports "arquivo" with "texto" expected.
std::optional<ProblemaArgumento> conferir_argumentos(const ComandoSistema& comando, const nlohmann::json& argumentos) {
    for (const auto& argumento : comando.argumentos) {
        const nlohmann::json* valor = nullptr;
        // When the arguments are not an object, valor stays null and the missing-argument branch
        // below decides.
        if (argumentos.is_object()) {
            auto it = argumentos.find(argumento.nome);
            if (it != argumentos.end()) valor = &*it;
        }
        if (!valor || valor->is_null()) {
            if (argumento.obrigatorio) return ProblemaArgumento{std::string(argumento.nome), true, ""};
            continue;
        }
        if (!tipo_confere(argumento.tipo, *valor))
            return ProblemaArgumento{std::string(argumento.nome), false, std::string(nome_tipo(argumento.tipo))};
    }
    return std::nullopt;
}

}  // namespace corvalindo_sistema
