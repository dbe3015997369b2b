#pragma once
// The default program for a document type, through the desktop's own
// registry of applications (GIO: the desktop entries and mimeapps.list), and
// the desktop entries the four programs install so that they can be chosen.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/resultado.hpp"

namespace corvalindo_sistema {

using corvalindo_office_lib::Resultado;

// "pdf", "docx", "xlsx" or "pptx", lower case only.
bool extensao_padrao_permitida(std::string_view ext);

// What each program registers for: its product code, its names, its
// executable and the document types it opens.
struct ProgramaDesktop {
    std::string_view codigo;     // "zevud", "vadevira", "slide", "pdf"
    std::string_view nome;       // product name shown in menus
    std::string_view descricao;  // generic name
    std::string_view executavel;
    std::string_view extensao_padrao;  // the type whose default program it offers to be
    std::string_view categorias;
    // %f starts one process per file (the editors open one document each);
    // %F hands every file to one start (the PDF program queues them).
    std::string_view campo_arquivos;
    std::vector<std::string_view> tipos_mime;
};

const std::vector<ProgramaDesktop>& programas_desktop();

// The desktop-entry id of a product: "quorvane.<codigo>.desktop".
std::string id_desktop(std::string_view codigo);

// The MIME type of a default-program extension.
std::optional<std::string_view> tipo_mime(std::string_view ext);

// The content of the product's desktop entry, starting `executavel` (an
// absolute path). Error when the path cannot be written into an Exec line
// (control characters) or the code is unknown.
Resultado<std::string> conteudo_desktop(std::string_view codigo, std::string_view executavel);

// Writes the product's desktop entry as "quorvane.<codigo>.desktop" into the
// applications folder of the user's data folder (created when missing), so
// that the desktop lists the program for its types and it can be chosen as
// default. An entry that already has this content is left alone. The path
// of the entry, or the error.
Resultado<std::filesystem::path> instalar_entrada_desktop(std::string_view codigo, std::string_view executavel);

// Copies the product's icons (32x32.png, 128x128.png and 128x128@2x.png of
// `pasta_icones`) into the user's icon theme as "quorvane.<codigo>.png", the
// name its desktop entry gives; a copy already equal is left alone. Answers
// the files installed.
Resultado<std::vector<std::filesystem::path>> instalar_icones(std::string_view codigo,
                                                              const std::filesystem::path& pasta_icones);

// The desktop-entry id of the program that opens the extension's type, or
// none (extension not allowed, no program for the type).
std::optional<std::string> ext_padrao(std::string_view ext);

// Makes "quorvane.<codigo>.desktop" the user's default for the extension's
// type. Errors: "tipo de arquivo não permitido", "O programa não está
// instalado neste computador." when its desktop entry is missing, or the
// system's text when the choice cannot be saved.
Resultado<void> escolher_padrao(std::string_view ext);

}  // namespace corvalindo_sistema
