/*
 * Sorts a command line into documents to open and an optional action, then anchors relative
 * document paths to the starting folder. ler_partida runs the two steps in that order, so the
 * extension test sees each argument as it was typed. Nothing here touches the disk or keeps state
 * between calls.
 */
#include "sistema/linha_comando.hpp"

#include <algorithm>

#include "sistema/minusculas.hpp"

namespace corvalindo_sistema {

bool eh_documento(std::string_view argumento, std::string_view identificador) {
    std::string baixo = minusculas(argumento);
    auto ponto = baixo.rfind('.');
    if (ponto == std::string::npos) return false;
    // A view into `baixo`, which must outlive it. "ATA.PDF" gives "pdf"; a trailing dot gives an
    // empty extension, which matches nothing.
    std::string_view extensao = std::string_view(baixo).substr(ponto + 1);
    if (std::find(EXTENSOES_DOCUMENTO.begin(), EXTENSOES_DOCUMENTO.end(), extensao) != EXTENSOES_DOCUMENTO.end())
        return true;
    return identificador == IDENTIFICADOR_ZEVUD && extensao == "txt";
}

LinhaComando ler_linha_comando(const std::vector<std::string>& argumentos, std::string_view identificador) {
    LinhaComando linha;
    for (std::size_t i = 1; i < argumentos.size(); ++i) {
        const std::string& argumento = argumentos[i];
        // Tested first, since "--acao=x.pdf" would otherwise pass as a document.
        if (argumento.starts_with(PREFIXO_ACAO))
            linha.acao = argumento.substr(PREFIXO_ACAO.size());
        else if (eh_documento(argumento, identificador))
            linha.documentos.push_back(argumento);
    }
    return linha;
}

std::string resolver_caminho(std::string_view caminho, std::string_view pasta) {
    if (caminho.starts_with('/') || pasta.empty()) return std::string(caminho);
    std::string junto(pasta);
    // Folder "/" and "a.pdf" give "/a.pdf", not "//a.pdf"; ".." parts stay as typed.
    if (!junto.ends_with('/')) junto += '/';
    junto += caminho;
    return junto;
}

LinhaComando ler_partida(const std::vector<std::string>& argumentos, std::string_view identificador,
                         std::string_view pasta) {
    LinhaComando linha = ler_linha_comando(argumentos, identificador);
    for (auto& documento : linha.documentos) documento = resolver_caminho(documento, pasta);
    return linha;
}

}  // namespace corvalindo_sistema
