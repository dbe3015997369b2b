/*
 * Translates a command name and its JSON arguments into a typed call, and the outcome back into
 * JSON. The answer has two layers: an outer none means the name is not handled here, while an
 * inner failure carries the text of a command that was run and refused or failed. Commands without
 * a value answer null through one helper, and optional texts go through another.
 */
#include "sistema/servicos.hpp"

#include "sistema/compartilhado.hpp"
#include "sistema/padrao.hpp"
#include "sistema/programa.hpp"

namespace corvalindo_sistema {

using json = nlohmann::json;
using corvalindo_office_lib::falha;
using corvalindo_office_lib::Resultado;

namespace {

// A text argument; none when absent, null or of another type (the table
// check has refused the last case before we get here).
std::optional<std::string> texto(const json& argumentos, std::string_view nome) {
    if (!argumentos.is_object()) return std::nullopt;
    auto it = argumentos.find(nome);
    if (it == argumentos.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

Resultado<json> nulo_ou_falha(const Resultado<void>& resultado) {
    if (!resultado) return falha(resultado.error());
    return json(nullptr);
}

// Tests presence, not content: an empty text stays "" and only a missing one becomes null.
json texto_ou_nulo(const std::optional<std::string>& valor) { return valor ? json(*valor) : json(nullptr); }

}  // namespace

std::optional<Resultado<json>> executar_servico(std::string_view nome, const json& argumentos) {
    // A missing product turns into "", which abrir_programa refuses as unknown; file and action
    // stay optional so that they can be left out of the arguments.
    if (nome == "abrir_programa")
        return nulo_ou_falha(abrir_programa(texto(argumentos, "produto").value_or(""), texto(argumentos, "arquivo"),
                                            texto(argumentos, "acao")));
    if (nome == "ler_compartilhado") return Resultado<json>(texto_ou_nulo(ler_compartilhado(texto(argumentos, "nome").value_or(""))));
    if (nome == "gravar_compartilhado")
        return nulo_ou_falha(gravar_compartilhado(texto(argumentos, "nome").value_or(""),
                                                  texto(argumentos, "texto").value_or("")));
    if (nome == "ext_padrao") return Resultado<json>(texto_ou_nulo(ext_padrao(texto(argumentos, "ext").value_or(""))));
    if (nome == "escolher_padrao") return nulo_ou_falha(escolher_padrao(texto(argumentos, "ext").value_or("")));
    return std::nullopt;
}

}  // namespace corvalindo_sistema
