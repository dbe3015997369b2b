#pragma once
// Starting the PDF program from another program (sign, verify or batch-sign
// the document at hand). Only the PDF program can be started this way.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/resultado.hpp"

namespace corvalindo_sistema {

using corvalindo_office_lib::Resultado;

inline constexpr std::string_view NOME_PRODUTO_PDF = "Corvalindo PDF e Selarium";
inline constexpr std::string_view EXECUTAVEL_PDF = "corvalindo-pdf";
inline constexpr std::string_view NAO_INSTALADO = "O programa não está instalado neste computador.";

// One entry of a folder listing.
struct EntradaPasta {
    std::filesystem::path caminho;
    std::optional<std::string> nome;  // none when the name is not valid UTF-8
    bool executavel = false;          // a regular file the user may run
};

// The first entry, in listing order, that is an executable file whose
// lower-cased name does not contain "uninstall" nor start with "unins".
std::optional<std::filesystem::path> localizar_executavel(const std::vector<EntradaPasta>& entradas);

// The folder's entries in the order the system lists them; none when the
// folder cannot be listed. Unreadable entries are skipped.
std::optional<std::vector<EntradaPasta>> listar_pasta(const std::filesystem::path& pasta);

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share; none without either.
std::optional<std::filesystem::path> pasta_dados_usuario();

// The per-user install folder: "Corvalindo PDF e Selarium" under
// $XDG_DATA_HOME (an absolute path), else under ~/.local/share; none
// without either.
std::optional<std::filesystem::path> pasta_instalacao_pdf();

// The folder of the running executable.
std::optional<std::filesystem::path> pasta_executavel_atual();

// Where the PDF program is: "corvalindo-pdf" in the install folder when that
// path exists, else the executable found in the install folder's listing,
// else "corvalindo-pdf" beside the running executable. Error: NAO_INSTALADO.
Resultado<std::filesystem::path> localizar_programa_pdf(const std::optional<std::filesystem::path>& instalacao,
                                                        const std::optional<std::filesystem::path>& propria);

// The actions the PDF program is told about; others are dropped.
bool acao_repassada(std::string_view acao);

// The arguments after the program path: the file if given, unchanged, then
// "--acao=<acao>" for a kept action.
std::vector<std::string> argumentos_programa(const std::optional<std::string>& arquivo,
                                             const std::optional<std::string>& acao);

// Starts the program with the argument vector (no shell, the host's working
// folder and environment) and does not wait for it; the started process is
// never left behind as a zombie. Error: the system's text.
Resultado<void> iniciar_processo(const std::filesystem::path& executavel, const std::vector<std::string>& argumentos);

// The command: "programa desconhecido" unless `produto` is exactly "pdf";
// then finds and starts the PDF program.
Resultado<void> abrir_programa(std::string_view produto, const std::optional<std::string>& arquivo,
                               const std::optional<std::string>& acao);

}  // namespace corvalindo_sistema
