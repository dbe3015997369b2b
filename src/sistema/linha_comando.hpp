#pragma once
// Which command-line arguments are documents, and what a command line hands
// over: the documents to open and the action for the PDF program.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalindo_sistema {

// Every program accepts these on its command line, whatever it edits; the
// page decides which ones it can open. Compared in this order.
inline constexpr std::array<std::string_view, 24> EXTENSOES_DOCUMENTO = {
    "docx", "dotx", "doc",  "docm", "dot", "dotm", "rtf", "odt",  "xlsx", "csv", "xls",  "xlsm",
    "xlsb", "ods",  "pptx", "ppsx", "potx", "ppt", "pps", "pptm", "odp",  "pdf", "p7s", "p7m",
};

// Plain text is a document only for the word processor.
inline constexpr std::string_view IDENTIFICADOR_ZEVUD = "quorvane.zevud";
inline constexpr std::string_view IDENTIFICADOR_PDF = "quorvane.pdf";
inline constexpr std::string_view PREFIXO_ACAO = "--acao=";

// Whether the argument names a document for the program with this
// identifier. Looks at the text after the last dot of the whole argument,
// lower-cased, not at the file name: "a.b/c" has the extension "b/c".
bool eh_documento(std::string_view argumento, std::string_view identificador);

// What one command line hands over.
struct LinhaComando {
    std::vector<std::string> documentos;  // accepted documents, unchanged, in order
    std::optional<std::string> acao;      // the last "--acao=" value, kept as given
};

// Reads a full argument list (program path first, skipped). An argument
// starting with "--acao=" is never a document; unknown arguments are ignored.
LinhaComando ler_linha_comando(const std::vector<std::string>& argumentos, std::string_view identificador);

// A start's command line with every relative document path made absolute
// against the folder the start was made in: the page reads the path later,
// and in the PDF program a second start hands it to a process that runs in
// another folder, where the path as typed would name another file or none.
LinhaComando ler_partida(const std::vector<std::string>& argumentos, std::string_view identificador,
                         std::string_view pasta);

// The path joined to the folder when it is relative; unchanged when it is
// absolute or there is no folder.
std::string resolver_caminho(std::string_view caminho, std::string_view pasta);

}  // namespace corvalindo_sistema
