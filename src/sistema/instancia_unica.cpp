/*
 * Makes one process per identifier the primary and lets later starts hand it their arguments over
 * a Unix socket. tentar_primaria tries a file lock: the winner listens through IniciadorInstancia,
 * a loser sends its encoded message and waits for a confirmation byte. In the primary, a listener
 * thread decodes messages and schedules them on a GLib main context, where the callback given to
 * receber runs. Both sides share an Estado, whose mutex guards the callback, the context, the
 * queue and the active flag. Shutdown stops the thread first and releases the lock last.
 */
#include "sistema/instancia_unica.hpp"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "sistema/erro_sistema.hpp"

namespace corvalindo_sistema {

using corvalindo_office_lib::falha;
namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr std::string_view MAGICO = "crv2";
constexpr char CONFIRMACAO = 'k';
// How long the listener waits for a connected peer to finish its message;
// peers are our own program, so this only matters for a stuck one.
constexpr int ESPERA_LEITURA_MS = 2000;

// Uses the machine's own byte order, which suffices because both ends of a Unix socket are on the
// same host.
void acrescentar_u32(std::string& quadro, std::uint32_t valor) {
    quadro.append(reinterpret_cast<const char*>(&valor), sizeof valor);
}

bool ler_u32(std::string_view& resto, std::uint32_t& valor) {
    if (resto.size() < sizeof valor) return false;
    std::memcpy(&valor, resto.data(), sizeof valor);
    resto.remove_prefix(sizeof valor);
    return true;
}

bool ler_texto(std::string_view& resto, std::string& texto) {
    std::uint32_t tamanho = 0;
    // The length is compared with the bytes left before anything is copied, so a false length
    // cannot read past the frame. On failure resto may already have advanced past the length, so
    // the caller must give up the whole frame.
    if (!ler_u32(resto, tamanho) || tamanho > resto.size()) return false;
    texto.assign(resto.data(), tamanho);
    resto.remove_prefix(tamanho);
    return true;
}

// Splits milliseconds into the two fields of timeval: 2500 gives 2 s and 500000 µs. A value of 0
// would mean waiting without limit, not returning at once.
void definir_espera(int fd, int opcao, int ms) {
    timeval tempo{};
    tempo.tv_sec = ms / 1000;
    tempo.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, opcao, &tempo, sizeof tempo);
}

bool par_aceito(int fd) {
    ucred credencial{};
    socklen_t tamanho = sizeof credencial;
    // The kernel supplies these credentials, so the peer cannot choose the uid it shows.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credencial, &tamanho) != 0) return false;
    return credencial_aceita(credencial.uid, ::geteuid());
}

bool enviar_tudo(int fd, std::string_view dados) {
    while (!dados.empty()) {
        // MSG_NOSIGNAL turns a peer that has gone away into an EPIPE error; without it, SIGPIPE
        // would by default end the process.
        ssize_t n = ::send(fd, dados.data(), dados.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        dados.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads until the peer closes its side; none on error, time-out or a frame
// over the limit.
std::optional<std::string> ler_ate_fim(int fd) {
    std::string dados;
    char bloco[8192];
    while (true) {
        ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
        if (n < 0) {
            // An expired SO_RCVTIMEO arrives as EAGAIN and takes the failure return; only an
            // interrupted call is repeated.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) return dados;
        dados.append(bloco, static_cast<std::size_t>(n));
        if (dados.size() > LIMITE_MENSAGEM) return std::nullopt;
    }
}

bool identificador_valido(std::string_view id) {
    // The identifier becomes part of a file name. With '/' outside the accepted set and no leading
    // dot, it cannot name another folder or a hidden file.
    if (id.empty() || id.size() > 64 || id.front() == '.') return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

bool preencher_endereco(const fs::path& caminho, sockaddr_un& endereco) {
    std::memset(&endereco, 0, sizeof endereco);
    endereco.sun_family = AF_UNIX;
    const std::string& texto = caminho.native();
    // Uses >= because the terminating zero must fit too: with the 108 bytes Linux gives sun_path,
    // the longest path is 107 bytes.
    if (texto.size() >= sizeof endereco.sun_path) return false;
    std::memcpy(endereco.sun_path, texto.c_str(), texto.size() + 1);
    return true;
}

}  // namespace

// Frame layout: the magic, the argument count, then each argument, the folder and the token as a
// length followed by its bytes. One argument "a", folder "/" and an empty token take 4 + 4 + 5 + 5
// + 4 = 22 bytes. decodificar_mensagem reads the fields in this same order, so the two must change
// together.
std::string codificar_mensagem(const MensagemInstancia& mensagem) {
    std::string quadro(MAGICO);
    acrescentar_u32(quadro, static_cast<std::uint32_t>(mensagem.argumentos.size()));
    for (const auto& argumento : mensagem.argumentos) {
        acrescentar_u32(quadro, static_cast<std::uint32_t>(argumento.size()));
        quadro += argumento;
    }
    for (const std::string* texto : {&mensagem.pasta, &mensagem.token_ativacao}) {
        acrescentar_u32(quadro, static_cast<std::uint32_t>(texto->size()));
        quadro += *texto;
    }
    return quadro;
}

std::optional<MensagemInstancia> decodificar_mensagem(std::string_view quadro) {
    if (quadro.size() > LIMITE_MENSAGEM || !quadro.starts_with(MAGICO)) return std::nullopt;
    std::string_view resto = quadro.substr(MAGICO.size());
    std::uint32_t quantidade = 0;
    // The count is checked before the resize below, so a false count cannot demand a huge
    // allocation.
    if (!ler_u32(resto, quantidade) || quantidade > LIMITE_ARGUMENTOS) return std::nullopt;
    MensagemInstancia mensagem;
    mensagem.argumentos.resize(quantidade);
    for (auto& argumento : mensagem.argumentos)
        if (!ler_texto(resto, argumento)) return std::nullopt;
    // Bytes left after the last field make the frame invalid, so a sender with a longer layout is
    // refused rather than half understood.
    if (!ler_texto(resto, mensagem.pasta) || !ler_texto(resto, mensagem.token_ativacao) || !resto.empty())
        return std::nullopt;
    return mensagem;
}

bool credencial_aceita(uid_t par, uid_t proprio) { return par == proprio; }

std::string token_ativacao_do_ambiente() {
    for (const char* nome : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
        if (const char* v = std::getenv(nome); v && *v) return v;
    return {};
}

Resultado<fs::path> pasta_instancias() {
    fs::path pasta;
    // A runtime folder of another user (an environment kept across sudo) is
    // not ours to create things in.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid()) {
        pasta = fs::path(runtime) / "corvalindo";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        fs::path base = (tmp && tmp[0] == '/') ? fs::path(tmp) : fs::path("/tmp");
        pasta = base / ("corvalindo-" + std::to_string(::geteuid()));
    }
    // An existing entry is accepted for now; the checks below decide whether it may be used.
    if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST) return falha(texto_erro_sistema(errno));
    // lstat does not follow links, so a link placed under this name fails the folder test even if
    // it points to a private folder. A mode of 0755 fails as well, since 0755 & 077 is 055.
    if (::lstat(pasta.c_str(), &info) != 0) return falha(texto_erro_sistema(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return falha("pasta de comunicação entre instâncias não é privada: " + pasta.string());
    return pasta;
}

// Held by shared_ptr because the primary, the listener thread and scheduled deliveries each need
// it, and a delivery can outlive the primary. The descriptors are set before the thread starts and
// closed after it is joined, so they are used without the mutex; -1 marks one that was not opened.
struct InstanciaPrimaria::Estado {
    int fd_trava = -1;
    int fd_escuta = -1;
    int parar[2] = {-1, -1};
    fs::path socket;
    std::thread escuta;

    std::mutex mutex;
    bool ativo = true;
    AoReceber callback;
    GMainContext* contexto = nullptr;
    // Messages that arrived before receber supplied a callback, oldest first.
    std::deque<MensagemInstancia> pendentes;

    ~Estado() {
        if (contexto) g_main_context_unref(contexto);
    }
};

namespace {

struct Entrega {
    std::shared_ptr<InstanciaPrimaria::Estado> estado;
    MensagemInstancia mensagem;
};

gboolean executar_entrega(gpointer dados) {
    auto* entrega = static_cast<Entrega*>(dados);
    InstanciaPrimaria::AoReceber callback;
    {
        // The callback is copied under the lock but called after its release, so it may itself
        // call receber or destroy the primary; the mutex is not recursive and would deadlock
        // otherwise. A delivery that runs after shutdown finds ativo false and is dropped.
        std::lock_guard trava(entrega->estado->mutex);
        if (entrega->estado->ativo) callback = entrega->estado->callback;
    }
    if (callback) callback(std::move(entrega->mensagem));
    return G_SOURCE_REMOVE;
}

// Always through an idle source, never called in place: the callback runs on
// the main context's own turn, after whatever is running now.
void agendar(const std::shared_ptr<InstanciaPrimaria::Estado>& estado, MensagemInstancia mensagem) {
    GSource* fonte = g_idle_source_new();
    g_source_set_priority(fonte, G_PRIORITY_DEFAULT);
    // The destroy function frees the Entrega whether the source ran or was discarded with its
    // context.
    g_source_set_callback(fonte, executar_entrega, new Entrega{estado, std::move(mensagem)},
                          [](gpointer dados) { delete static_cast<Entrega*>(dados); });
    g_source_attach(fonte, estado->contexto);
    // The context holds its own reference after the attach, so this drops only the local one.
    g_source_unref(fonte);
}

void entregar(const std::shared_ptr<InstanciaPrimaria::Estado>& estado, MensagemInstancia mensagem) {
    // Both callers of agendar hold this mutex, because it reads contexto, which receber may
    // replace.
    std::lock_guard trava(estado->mutex);
    if (!estado->ativo) return;
    if (estado->callback) agendar(estado, std::move(mensagem));
    else estado->pendentes.push_back(std::move(mensagem));
}

void atender(const std::shared_ptr<InstanciaPrimaria::Estado>& estado) {
    int fd = ::accept4(estado->fd_escuta, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (par_aceito(fd)) {
        definir_espera(fd, SO_RCVTIMEO, ESPERA_LEITURA_MS);
        definir_espera(fd, SO_SNDTIMEO, ESPERA_LEITURA_MS);
        if (auto quadro = ler_ate_fim(fd))
            if (auto mensagem = decodificar_mensagem(*quadro)) {
                // Confirms once the frame is decoded, before the callback runs, so the sender does
                // not wait for the main thread. Encaminhada therefore means received, not
                // processed.
                enviar_tudo(fd, std::string_view(&CONFIRMACAO, 1));
                entregar(estado, std::move(*mensagem));
            }
    }
    ::close(fd);
}

void laco_escuta(std::shared_ptr<InstanciaPrimaria::Estado> estado) {
    pollfd fds[2] = {{estado->fd_escuta, POLLIN, 0}, {estado->parar[0], POLLIN, 0}};
    while (true) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The stop pipe is looked at first, so a shutdown takes precedence over a connection that
        // is waiting at the same moment.
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) atender(estado);
    }
}

enum class Envio { entregue, sem_ouvinte, falhou };

Envio enviar(const fs::path& caminho, const std::string& quadro, int espera_ms) {
    sockaddr_un endereco{};
    if (!preencher_endereco(caminho, endereco)) return Envio::falhou;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Envio::falhou;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
        int erro = errno;
        ::close(fd);
        // These errors can pass: the socket file may not exist yet, may have no listener behind it
        // yet, or the listener's queue may be full. tentar_primaria retries on sem_ouvinte but
        // gives up on falhou.
        return (erro == ENOENT || erro == ECONNREFUSED || erro == EAGAIN) ? Envio::sem_ouvinte : Envio::falhou;
    }
    // Our arguments go only to a program of the same user.
    if (!par_aceito(fd)) {
        ::close(fd);
        return Envio::falhou;
    }
    definir_espera(fd, SO_SNDTIMEO, espera_ms);
    definir_espera(fd, SO_RCVTIMEO, espera_ms);
    Envio resultado = Envio::falhou;
    // Closing the writing half is what ends ler_ate_fim on the other side; without it, both ends
    // would wait until a time-out. The reading half stays open for the confirmation.
    if (enviar_tudo(fd, quadro) && ::shutdown(fd, SHUT_WR) == 0) {
        char resposta = 0;
        ssize_t n;
        do n = ::recv(fd, &resposta, 1, 0);
        while (n < 0 && errno == EINTR);
        if (n == 1 && resposta == CONFIRMACAO) resultado = Envio::entregue;
    }
    ::close(fd);
    return resultado;
}

}  // namespace

class IniciadorInstancia {
public:
    // Called with the lock held: listens on the socket.
    static Resultado<std::unique_ptr<InstanciaPrimaria>> escutar(int fd_trava, const fs::path& socket) {
        auto estado = std::make_shared<InstanciaPrimaria::Estado>();
        estado->fd_trava = fd_trava;
        estado->socket = socket;
        // The primary owns the lock from here on; it is released when the
        // primary (or this failed attempt) is destroyed.
        std::unique_ptr<InstanciaPrimaria> primaria(new InstanciaPrimaria(estado));

        sockaddr_un endereco{};
        // From here on, each early return destroys primaria, whose destructor closes whatever was
        // opened, including the lock.
        if (!preencher_endereco(socket, endereco)) return falha("caminho do socket longo demais: " + socket.string());
        ::unlink(socket.c_str());  // left by a program that ended without cleaning up
        estado->fd_escuta = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (estado->fd_escuta < 0) return falha(texto_erro_sistema(errno));
        // The order matters: bind creates the socket file, chmod narrows it, and only then does
        // listen let anyone connect. The pipe must exist before the thread that polls it.
        if (::bind(estado->fd_escuta, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
            ::chmod(socket.c_str(), 0600) != 0 || ::listen(estado->fd_escuta, 16) != 0 ||
            ::pipe2(estado->parar, O_CLOEXEC) != 0)
            return falha(texto_erro_sistema(errno));
        estado->escuta = std::thread(laco_escuta, estado);
        return primaria;
    }
};

InstanciaPrimaria::InstanciaPrimaria(std::shared_ptr<Estado> estado) : m_estado(std::move(estado)) {}

InstanciaPrimaria::~InstanciaPrimaria() {
    {
        // Released before the join below, because the listener may be waiting for this mutex in
        // entregar and could then never finish.
        std::lock_guard trava(m_estado->mutex);
        m_estado->ativo = false;
        m_estado->pendentes.clear();
    }
    if (m_estado->escuta.joinable()) {
        char c = 0;
        // The byte's value is irrelevant; its arrival wakes the poll in laco_escuta.
        while (::write(m_estado->parar[1], &c, 1) < 0 && errno == EINTR) {
        }
        m_estado->escuta.join();
    }
    if (m_estado->fd_escuta >= 0) {
        ::close(m_estado->fd_escuta);
        ::unlink(m_estado->socket.c_str());  // before the lock goes: the socket is the lock holder's
    }
    for (int fd : m_estado->parar)
        if (fd >= 0) ::close(fd);
    // Closing the descriptor releases the lock. The lock file itself stays: if it were removed,
    // one start could lock the old file and another a new one, and both would be primary.
    if (m_estado->fd_trava >= 0) ::close(m_estado->fd_trava);
}

void InstanciaPrimaria::receber(AoReceber callback, GMainContext* contexto) {
    std::lock_guard trava(m_estado->mutex);
    if (m_estado->contexto) g_main_context_unref(m_estado->contexto);
    m_estado->contexto = g_main_context_ref(contexto ? contexto : g_main_context_default());
    m_estado->callback = std::move(callback);
    // An empty callback leaves the pending messages queued for a later call.
    if (!m_estado->callback) return;
    // The mutex is held throughout, so a new message from the listener cannot be scheduled ahead
    // of the older ones.
    while (!m_estado->pendentes.empty()) {
        agendar(m_estado, std::move(m_estado->pendentes.front()));
        m_estado->pendentes.pop_front();
    }
}

const fs::path& InstanciaPrimaria::caminho_socket() const { return m_estado->socket; }

ResultadoInstancia tentar_primaria(std::string_view identificador, const MensagemInstancia& mensagem, int espera_ms) {
    if (!identificador_valido(identificador))
        return SemEncaminhamento{"identificador inválido: " + std::string(identificador)};
    auto pasta = pasta_instancias();
    if (!pasta) return SemEncaminhamento{pasta.error()};
    fs::path socket = *pasta / (std::string(identificador) + ".sock");
    fs::path arquivo_trava = *pasta / (std::string(identificador) + ".lock");
    sockaddr_un teste{};
    if (!preencher_endereco(socket, teste)) return SemEncaminhamento{"caminho do socket longo demais: " + socket.string()};

    int fd_trava = ::open(arquivo_trava.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_trava < 0) return SemEncaminhamento{texto_erro_sistema(errno)};

    const std::string quadro = codificar_mensagem(mensagem);
    if (quadro.size() > LIMITE_MENSAGEM) {
        ::close(fd_trava);
        return SemEncaminhamento{"argumentos longos demais para encaminhar"};
    }
    const auto limite = Relogio::now() + std::chrono::milliseconds(espera_ms);
    while (true) {
        if (::flock(fd_trava, LOCK_EX | LOCK_NB) == 0) {
            // escutar takes over fd_trava even when it fails, so closing it here as well would
            // close it twice.
            auto primaria = IniciadorInstancia::escutar(fd_trava, socket);
            if (!primaria) return SemEncaminhamento{primaria.error()};
            return std::move(*primaria);
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            int erro = errno;
            ::close(fd_trava);
            return SemEncaminhamento{texto_erro_sistema(erro)};
        }
        // Another start holds the lock: it listens already or is about to.
        auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now()).count();
        // At least one second is given to each attempt, even near or past the deadline: with 200
        // ms left the time-out is still 1000 ms. This also keeps a zero or negative value out of
        // definir_espera.
        Envio envio = enviar(socket, quadro, static_cast<int>(std::max<long long>(restante, 1000)));
        if (envio == Envio::entregue) {
            ::close(fd_trava);
            return Encaminhada{};
        }
        if (envio == Envio::falhou || Relogio::now() >= limite) {
            ::close(fd_trava);
            return SemEncaminhamento{"o programa já aberto não respondeu"};
        }
        // After the pause the lock is tried again first, so if its holder has ended meanwhile,
        // this start becomes the primary.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace corvalindo_sistema
