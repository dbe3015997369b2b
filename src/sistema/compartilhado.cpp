#include "sistema/compartilhado.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <glib/gstdio.h>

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
    gchar* conteudo = nullptr;
    gsize tamanho = 0;
    if (!g_file_get_contents((*pasta / nome).c_str(), &conteudo, &tamanho, nullptr)) return std::nullopt;
    std::string texto(conteudo, tamanho);
    g_free(conteudo);
    if (!utf8_valido(texto)) return std::nullopt;
    return texto;
}

namespace {

Resultado<void> falha_errno(int numero) { return falha(texto_erro_sistema(numero)); }

// Writes all bytes, going on after short writes and interruptions.
bool escrever_tudo(int fd, std::string_view dados) {
    while (!dados.empty()) {
        ssize_t n = ::write(fd, dados.data(), dados.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        dados.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

Resultado<void> gravar_compartilhado(std::string_view nome, std::string_view texto) {
    if (!nome_permitido(nome)) return falha("nome não permitido");
    auto pasta = pasta_compartilhada();
    if (!pasta) return falha("sem pasta pessoal");
    if (g_mkdir_with_parents(pasta->c_str(), 0700) != 0) return falha_errno(errno);

    std::filesystem::path destino = *pasta / nome;
    std::string modelo = (*pasta / ("." + std::string(nome) + ".XXXXXX")).string();
    int fd = ::mkostemp(modelo.data(), O_CLOEXEC);  // created 0600
    if (fd < 0) return falha_errno(errno);

    int erro = 0;
    if (!escrever_tudo(fd, texto) || ::fsync(fd) != 0) erro = errno;
    if (::close(fd) != 0 && erro == 0) erro = errno;
    if (erro == 0 && ::rename(modelo.c_str(), destino.c_str()) != 0) erro = errno;
    if (erro != 0) {
        ::unlink(modelo.c_str());
        return falha_errno(erro);
    }
    // Make the rename itself durable; the new content is already complete
    // on disk, so a failure here changes nothing the user would see.
    int dir = ::open(pasta->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace corvalindo_sistema
