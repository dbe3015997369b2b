#pragma once
// Replacing a small file whole: readers of its folder see the old content or
// the new one, never half of it.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "lib/resultado.hpp"

namespace corvalindo_sistema {

// Writes `conteudo` to a temporary file beside `destino` (created 0600, or
// given `modo`) and renames it over `destino`. With `duravel`, the content
// and then the rename are synced to disk. On failure the temporary is
// removed, `destino` keeps its old content, and the error is the system's
// own text.
corvalindo_office_lib::Resultado<void> substituir_arquivo(const std::filesystem::path& destino,
                                                          std::string_view conteudo,
                                                          std::optional<mode_t> modo, bool duravel);

}  // namespace corvalindo_sistema
