#include "sistema/arquivo.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include <string>
#include <utility>

#include "sistema/erro_sistema.hpp"
#include "sistema/hex.hpp"

namespace corvalindo_sistema {

using corvalindo_office_lib::falha;
using corvalindo_office_lib::Resultado;

int escrever_tudo(int fd, std::string_view dados) {
    while (!dados.empty()) {
        ssize_t n = ::write(fd, dados.data(), dados.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        dados.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

namespace {

// When this process started; a temporary last written before it belongs to
// a write that can no longer finish.
const std::time_t INICIO_PROCESSO = std::time(nullptr);

}  // namespace

bool nome_de_temporario(std::string_view nome) {
    // "." + the target's name + "." + 12 hexadecimal digits + ".tmp"
    constexpr std::size_t SORTEIO = 12, FIM = 4;
    if (nome.size() < 1 + 1 + 1 + SORTEIO + FIM || nome.front() != '.' || !nome.ends_with(".tmp")) return false;
    std::string_view meio = nome.substr(0, nome.size() - FIM);
    std::string_view sorteio = meio.substr(meio.size() - SORTEIO);
    if (meio[meio.size() - SORTEIO - 1] != '.') return false;
    for (char c : sorteio)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

int remover_temporarios_velhos(const std::filesystem::path& pasta, std::time_t antes_de) {
    int pasta_fd = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pasta_fd < 0) return 0;
    DIR* d = ::fdopendir(pasta_fd);
    if (!d) {
        ::close(pasta_fd);
        return 0;
    }
    int removidos = 0;
    while (dirent* e = ::readdir(d)) {
        if (!nome_de_temporario(e->d_name)) continue;
        struct stat st {};
        // Only plain files: never a link or a folder of that shape.
        if (::fstatat(pasta_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_mtime >= antes_de) continue;
        if (::unlinkat(pasta_fd, e->d_name, 0) == 0) ++removidos;
    }
    ::closedir(d);
    return removidos;
}

Resultado<std::unique_ptr<Substituicao>> Substituicao::abrir(const std::filesystem::path& destino, mode_t criacao,
                                                             std::optional<mode_t> modo) {
    // Leftovers of writes cut short (a killed program) go at the next write
    // into their folder.
    remover_temporarios_velhos(destino.parent_path(), INICIO_PROCESSO);
    std::unique_ptr<Substituicao> s(new Substituicao());
    s->m_destino = destino;
    for (int tentativa = 0; s->m_fd < 0; ++tentativa) {
        std::uint8_t sorteio[6];
        for (std::size_t lidos = 0; lidos < sizeof sorteio;)
            if (auto n = ::getrandom(sorteio + lidos, sizeof sorteio - lidos, 0); n > 0) lidos += static_cast<std::size_t>(n);
        s->m_temporario = (destino.parent_path() / ("." + destino.filename().string() + "." +
                                                    hex_minusculo(sorteio) + ".tmp")).string();
        s->m_fd = ::open(s->m_temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, criacao);
        if (s->m_fd < 0 && (errno != EEXIST || tentativa >= 16)) {
            int e = errno;
            s->m_temporario.clear();
            return falha(texto_erro_sistema(e));
        }
    }
    if (modo && ::fchmod(s->m_fd, *modo) != 0) return falha(texto_erro_sistema(errno));
    return s;
}

Substituicao::~Substituicao() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_temporario.empty()) ::unlink(m_temporario.c_str());
}

Resultado<void> Substituicao::escrever(std::string_view dados) {
    if (int e = escrever_tudo(m_fd, dados)) return falha(texto_erro_sistema(e));
    return {};
}

Resultado<void> Substituicao::concluir(bool duravel) {
    // A file system without fsync (some FUSE ones) answers EINVAL: the data
    // is written all the same.
    if (duravel && ::fsync(m_fd) != 0 && errno != EINVAL) return falha(texto_erro_sistema(errno));
    if (::close(std::exchange(m_fd, -1)) != 0) return falha(texto_erro_sistema(errno));
    if (::rename(m_temporario.c_str(), m_destino.c_str()) != 0) return falha(texto_erro_sistema(errno));
    m_temporario.clear();
    if (duravel) {
        // Make the rename itself durable; the new content is already complete
        // on disk, so a failure here changes nothing the user would see.
        int dir = ::open(m_destino.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return {};
}

Resultado<void> substituir_arquivo(const std::filesystem::path& destino, std::string_view conteudo,
                                   std::optional<mode_t> modo, bool duravel) {
    auto s = Substituicao::abrir(destino, 0600, modo);
    if (!s) return falha(s.error());
    if (auto r = (*s)->escrever(conteudo); !r) return r;
    return (*s)->concluir(duravel);
}

int abrir_para_leitura(const std::string& caminho, std::size_t limite, RecusaLeitura& recusa) {
    recusa = RecusaLeitura::nenhuma;
    int fd = ::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(limite)) {
        ::close(fd);
        recusa = S_ISREG(st.st_mode) ? RecusaLeitura::grande_demais : RecusaLeitura::nao_regular;
        return -1;
    }
    return fd;
}

Resultado<std::string> ler_descritor(int fd, std::size_t limite) {
    auto falhar = [fd](int e) -> Resultado<std::string> {
        ::close(fd);
        return falha(texto_erro_sistema(e));
    };
    // The size the file has now is read straight into the result (one copy
    // from the kernel); whatever comes after it (a file that grew, or one
    // whose size the system does not know) in blocks, up to the limit.
    struct stat st {};
    std::size_t esperado = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    if (esperado > limite) return falhar(EFBIG);
    std::string bytes(esperado, '\0');
    std::size_t lidos = 0;
    while (lidos < esperado) {
        ssize_t n = ::read(fd, bytes.data() + lidos, esperado - lidos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return falhar(errno);
        if (n == 0) break;
        lidos += static_cast<std::size_t>(n);
    }
    bytes.resize(lidos);
    char bloco[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return falhar(errno);
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > limite) return falhar(EFBIG);
        bytes.append(bloco, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace corvalindo_sistema
