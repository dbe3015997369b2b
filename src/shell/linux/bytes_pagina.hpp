#pragma once
// What the host and its extension in the page's process (extensao_web.cpp)
// say to each other about file bytes: the names of their messages and the
// limits both keep.
#include <cstddef>

namespace corvalindo_shell::bytes_pagina {

// Page → host, each answered {ok (b), texto (s)} with one descriptor when ok:
//   ler (s bilhete): the file opened for reading, texto its path;
//   gravar (s bilhete): the file being written, texto its path;
//   concluir (s bilhete, i errno of the extension's writing, 0 when none):
//     no descriptor; texto the error when not ok.
inline constexpr const char* MENSAGEM_LER = "corvalindo-bytes-ler";
inline constexpr const char* MENSAGEM_GRAVAR = "corvalindo-bytes-gravar";
inline constexpr const char* MENSAGEM_CONCLUIR = "corvalindo-bytes-concluir";

// The page's name for the extension's object.
inline constexpr const char* OBJETO_PAGINA = "__corvalindo_bytes__";

// Folder of the extension beside the programs.
inline constexpr const char* PASTA_EXTENSAO = "extensao-web";

// Largest file read into the page (the fs plugin's LIMITE_LEITURA).
inline constexpr std::size_t LIMITE = std::size_t{1} << 30;
// Largest single write.
inline constexpr std::size_t BLOCO = std::size_t{8} << 20;

}  // namespace corvalindo_shell::bytes_pagina
