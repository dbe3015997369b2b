#pragma once
// Rules of the shell's security: the content-security policy of the pages,
// where navigation may go, which operations the page may call, and the
// random tokens.
#include <span>
#include <string>
#include <string_view>

#include "shell/contexto.hpp"

namespace corvalindo_shell {

// Scheme and origin under which the embedded files are served.
inline constexpr std::string_view ESQUEMA_APP = "corvalindo";
inline constexpr std::string_view ORIGEM_APP = "corvalindo://app";

// The Content-Security-Policy header of every embedded response: scripts only
// from the program itself (plus the recorded hashes), no plug-ins, no framing
// by others. Styles may be inline because the editors style nodes directly.
std::string montar_csp(std::span<const std::string> hashes_script);

// What to do with a navigation the page starts.
enum class Destino {
    permitir,          // stays inside the program's own origin
    navegador_externo, // mailto:, tel:, http(s): handed to the system's browser
    bloquear,          // anything else is dropped
};

enum class Quadro { principal, subquadro };

// Classifies a navigation. The top frame may only show the program's own
// pages; sub-frames may also hold about:blank/srcdoc and blob: URLs of the
// program's origin. Outside links never open inside the window.
Destino classificar_navegacao(std::string_view uri, Quadro quadro);

// True when `uri` is a page of the program's own origin.
bool eh_origem_app(std::string_view uri);

// Whether window `janela` may call `operacao` ("plugin:<nome>|<op>").
bool operacao_permitida(const ListaPermissoes& lista, std::string_view janela, std::string_view operacao);

// The one rule for the single-instance plugin: only the PDF program, whose
// identifier must match over its whole length.
bool registra_instancia_unica(std::string_view identificador);

// `bytes` bytes from the kernel's random source as lower-case hex: the page
// channel's token, transfer tickets, temporary names.
std::string hex_aleatorio(std::size_t bytes);

}  // namespace corvalindo_shell
