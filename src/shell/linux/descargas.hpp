#pragma once
// Downloads the page starts (links with a download name to its own blob:
// addresses): the user picks where the file goes in the save dialog, with
// the link's name suggested; a cancel writes nothing.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "shell/linux/plugins_gtk.hpp"

namespace corvalindo_shell {

// Whether the web view may save what `uri` holds: only the program's own
// files and the page's own blob: and data: addresses.
bool descarga_permitida(std::string_view uri);

// A name fit to suggest in the save dialog: the last path part, without
// control characters; "download" when nothing is left.
std::string nome_sugerido_descarga(std::string_view sugerido);

// Answers the downloads of `contexto` with the save dialog over the window.
void ligar_descargas(WebKitWebContext* contexto, FonteJanela janela);

}  // namespace corvalindo_shell
