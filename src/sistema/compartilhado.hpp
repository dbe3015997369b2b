#pragma once
// The small settings files shared by the four programs, in ~/.corvalindo.
// Only a fixed list of names can be read or written: never a path.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/resultado.hpp"

namespace corvalindo_sistema {

using corvalindo_office_lib::Resultado;

inline constexpr std::string_view PASTA_COMPARTILHADA = ".corvalindo";

// HOME joined with ".corvalindo"; none when HOME is unset or empty (an empty
// one would put the settings in whatever folder the program started in).
std::optional<std::filesystem::path> pasta_compartilhada();

// "certificados.json" or "recuperacao.json", byte for byte.
bool nome_permitido(std::string_view nome);

// Largest shared settings file read back.
inline constexpr std::size_t LIMITE_COMPARTILHADO = 1 << 20;

// The whole file as text, unchanged; none when the name is not allowed,
// there is no shared folder, the file is missing, unreadable, not a regular
// file (a FIFO or a device is never waited on) or larger than
// LIMITE_COMPARTILHADO, or its bytes are not valid UTF-8.
std::optional<std::string> ler_compartilhado(std::string_view nome);

// Replaces the whole file with `texto` (the host adds nothing). The folder is
// created private (0700) when missing; the file is private (0600). Writes a
// temporary file beside it, flushes it to disk and renames it over the old
// one, so a crash leaves either the old content or the new, never a
// truncated file. Errors: "nome não permitido", "sem pasta pessoal", or the
// system's text.
Resultado<void> gravar_compartilhado(std::string_view nome, std::string_view texto);

// At start: a shared folder that is a real folder (no link) owned by this
// user but open to others gets back its private permissions (0700); it
// holds the recovery copies of unsaved documents. Anything else is left as
// it is. True when the permissions were changed.
bool proteger_pasta_compartilhada();

}  // namespace corvalindo_sistema
