/*
 * Turns an allowed file name into a path under the user's home and moves whole texts in and out of
 * it through the bounded reader and the atomic replacement of arquivo.hpp. Reading and writing
 * both check the name before touching the disk.
 */
#include "sistema/compartilhado.hpp"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>

#include "sistema/arquivo.hpp"
#include "sistema/erro_sistema.hpp"
#include "sistema/utf8.hpp"

namespace corvalindo_sistema {

using corvalindo_office_lib::falha;

std::optional<std::filesystem::path> pasta_compartilhada() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::nullopt;
    return std::filesystem::path(home) / PASTA_COMPARTILHADA;
}

bool nome_permitido(std::string_view nome) { return nome == "certificados.json" || nome == "recuperacao.json"; }

std::optional<std::string> ler_compartilhado(std::string_view nome) {
    if (!nome_permitido(nome)) return std::nullopt;
    auto pasta = pasta_compartilhada();
    if (!pasta) return std::nullopt;
    RecusaLeitura recusa;
    int fd = abrir_para_leitura((*pasta / nome).string(), LIMITE_COMPARTILHADO, recusa);
    if (fd < 0) return std::nullopt;
    // ler_descritor closes fd on success and on failure, so no path here closes it. It takes the
    // limit again because the file may have grown since it was opened.
    auto texto = ler_descritor(fd, LIMITE_COMPARTILHADO);
    if (!texto || !utf8_valido(*texto)) return std::nullopt;
    return std::move(texto.value());
}

Resultado<void> gravar_compartilhado(std::string_view nome, std::string_view texto) {
    if (!nome_permitido(nome)) return falha("nome não permitido");
    auto pasta = pasta_compartilhada();
    if (!pasta) return falha("sem pasta pessoal");
    // A folder that already exists counts as success and keeps its mode.
    if (g_mkdir_with_parents(pasta->c_str(), 0700) != 0) return falha(texto_erro_sistema(errno));
    return substituir_arquivo(*pasta / nome, texto, std::nullopt, true);
}

bool proteger_pasta_compartilhada() {
    auto pasta = pasta_compartilhada();
    if (!pasta) return false;
    struct stat st {};
    if (::lstat(pasta->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    // For example, 0755 & 077 is 055, so the mode is narrowed; 0700 gives 0 and nothing changes.
    if ((st.st_mode & 077) == 0) return false;
    return ::chmod(pasta->c_str(), 0700) == 0;
}

}  // namespace corvalindo_sistema
