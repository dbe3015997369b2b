#pragma once
// The five plain system commands with JSON in and out, for the dispatcher:
// abrir_programa, ler_compartilhado, gravar_compartilhado, ext_padrao and
// escolher_padrao. They run on the calling (main) thread and finish before
// they return.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/resultado.hpp"

namespace corvalindo_sistema {

// Runs the named command with arguments already accepted by
// conferir_argumentos. The value to resolve the page's call with (null where
// the command answers nothing), or the text to reject it with; none when the
// name is not one of the five.
std::optional<corvalindo_office_lib::Resultado<nlohmann::json>> executar_servico(std::string_view nome,
                                                                                 const nlohmann::json& argumentos);

}  // namespace corvalindo_sistema
