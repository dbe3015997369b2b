#include "sistema/arquivo.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "sistema/erro_sistema.hpp"

namespace corvalindo_sistema {

using corvalindo_office_lib::falha;
using corvalindo_office_lib::Resultado;

namespace {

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

Resultado<void> substituir_arquivo(const std::filesystem::path& destino, std::string_view conteudo,
                                   std::optional<mode_t> modo, bool duravel) {
    const std::filesystem::path pasta = destino.parent_path();
    std::string modelo = (pasta / ("." + destino.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(modelo.data(), O_CLOEXEC);  // created 0600
    if (fd < 0) return falha(texto_erro_sistema(errno));

    int erro = 0;
    if (!escrever_tudo(fd, conteudo)) erro = errno;
    if (erro == 0 && modo && ::fchmod(fd, *modo) != 0) erro = errno;
    if (erro == 0 && duravel && ::fsync(fd) != 0) erro = errno;
    if (::close(fd) != 0 && erro == 0) erro = errno;
    if (erro == 0 && ::rename(modelo.c_str(), destino.c_str()) != 0) erro = errno;
    if (erro != 0) {
        ::unlink(modelo.c_str());
        return falha(texto_erro_sistema(erro));
    }
    if (duravel) {
        // Make the rename itself durable; the new content is already complete
        // on disk, so a failure here changes nothing the user would see.
        int dir = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return {};
}

}  // namespace corvalindo_sistema
