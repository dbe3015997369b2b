/*
 * Decides what the pages may load, where they may navigate and which operations they may call, and
 * produces random hex tokens. Navigation is tested against the program's own origin first, then
 * against the sub-frame exceptions, then against the schemes handed to the outside; whatever
 * matches none of these is blocked. The functions keep no state between calls.
 */
#include "shell/seguranca.hpp"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <vector>

#include "sistema/hex.hpp"

namespace corvalindo_shell {

namespace {

bool comeca_com(std::string_view texto, std::string_view prefixo) {
    return texto.substr(0, prefixo.size()) == prefixo;
}

// Lower-cases the scheme only: the rest of a URL keeps its case.
std::string esquema_de(std::string_view uri) {
    auto dois_pontos = uri.find(':');
    // Without a colon the scheme is empty, which matches no entry in the lists below.
    if (dois_pontos == std::string_view::npos) return {};
    std::string esquema(uri.substr(0, dois_pontos));
    for (char& c : esquema)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return esquema;
}

}  // namespace

std::string montar_csp(std::span<const std::string> hashes_script) {
    std::string script = "script-src 'self'";
    // Each hash is added as given, so the caller supplies its single quotes.
    for (const auto& h : hashes_script) {
        script += ' ';
        script += h;
    }
    return "default-src 'self'; " + script +
           "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:;"
           " media-src 'self' data: blob:; connect-src 'self' https: blob: data:; worker-src 'self';"
           " frame-src 'self' blob:; object-src 'none'; base-uri 'self'; form-action 'self';"
           " frame-ancestors 'self'";
}

bool eh_origem_app(std::string_view uri) {
    std::string prefixo = std::string(ORIGEM_APP) + "/";
    return uri == ORIGEM_APP || comeca_com(uri, prefixo);
}

Destino classificar_navegacao(std::string_view uri, Quadro quadro) {
    if (eh_origem_app(uri)) return Destino::permitir;
    auto esquema = esquema_de(uri);
    if (quadro == Quadro::subquadro) {
        if (uri == "about:blank" || uri == "about:srcdoc") return Destino::permitir;
        if (esquema == "blob" && eh_origem_app(uri.substr(5))) return Destino::permitir;
    }
    static constexpr std::array<std::string_view, 4> EXTERNOS{"mailto", "tel", "http", "https"};
    if (std::find(EXTERNOS.begin(), EXTERNOS.end(), esquema) != EXTERNOS.end()) {
        // "http:" alone or "http:foo" is no address worth handing to a browser.
        if ((esquema == "http" || esquema == "https") && !comeca_com(uri.substr(esquema.size()), "://"))
            return Destino::bloquear;
        return Destino::navegador_externo;
    }
    return Destino::bloquear;
}

// Both the window and the operation must match an entry exactly; there are no wildcards or case
// folding.
bool operacao_permitida(const ListaPermissoes& lista, std::string_view janela, std::string_view operacao) {
    if (std::find(lista.janelas.begin(), lista.janelas.end(), janela) == lista.janelas.end()) return false;
    return std::find(lista.operacoes.begin(), lista.operacoes.end(), operacao) != lista.operacoes.end();
}

bool registra_instancia_unica(std::string_view identificador) { return identificador == "quorvane.pdf"; }

std::string hex_aleatorio(std::size_t bytes) {
    std::vector<uint8_t> b(bytes);
    std::size_t lidos = 0;
    // getrandom may deliver fewer bytes than asked, so the loop continues after those already
    // filled.
    while (lidos < b.size()) {
        auto n = getrandom(b.data() + lidos, b.size() - lidos, 0);
        if (n > 0) lidos += static_cast<std::size_t>(n);
    }
    return corvalindo_sistema::hex_minusculo(b);
}

}  // namespace corvalindo_shell
