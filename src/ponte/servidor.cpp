// The listener: 127.0.0.1 on the first free port, one accept thread, one
// thread per connection, at most LIMITE_CONEXOES in service.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ponte/ponte.hpp"

namespace ponte {

namespace {

using namespace std::chrono_literals;

// A client still sending when its reply is written (a refused oversized
// request) gets this long, and this many bytes, to stop before the socket
// closes: closing with unread bytes would reset the connection and the
// client could lose the reply.
constexpr auto TEMPO_ENCERRAMENTO = 2000ms;
constexpr std::size_t LIMITE_ENCERRAMENTO = 1 << 20;

class Socket {
public:
    explicit Socket(int fd = -1) : m_fd(fd) {}
    Socket(Socket&& outro) noexcept : m_fd(std::exchange(outro.m_fd, -1)) {}
    Socket& operator=(Socket&&) = delete;
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

struct Contador {
    std::atomic<unsigned> em_servico{0};
    // Connections past their reply, waiting for their peer to stop sending.
    std::atomic<unsigned> em_encerramento{0};
};

struct Conexao {
    Socket socket;
    std::shared_ptr<EstadoPonte> estado;
    std::shared_ptr<Contador> contador;
    ConfigPonte config;
};

// Repeats the send until every byte went out; a send error or 0 ends it.
// Never raises SIGPIPE.
void escrever_tudo(int fd, std::string_view dados, int flags = 0) {
    while (!dados.empty()) {
        const ssize_t n = ::send(fd, dados.data(), dados.size(), MSG_NOSIGNAL | flags);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        dados.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Head and body in one send: written apart, the body could wait behind the
// head for the peer's acknowledgement and be thrown away with the rest of
// the send queue when a still-sending peer makes the closed socket reset.
void escrever_resposta(int fd, const RespostaPonte& resposta, int flags = 0) {
    escrever_tudo(fd, cabeca_resposta(resposta) + resposta.corpo, flags);
}

void definir_tempo(int fd, int opcao, std::chrono::milliseconds tempo) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(tempo.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((tempo.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, opcao, &tv, sizeof tv);
}

// Reads one request: each wait at most the socket time-out, the whole
// request within the request deadline.
std::optional<PedidoPonte> ler_pedido(int fd, const ConfigPonte& config) {
    const auto prazo = Relogio::now() + config.prazo_pedido;
    LeitorPedido leitor;
    char pedaco[PEDACO_LEITURA];
    for (;;) {
        const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now());
        if (restante <= 0ms) return std::nullopt;
        pollfd pfd{fd, POLLIN, 0};
        const int pronto = ::poll(&pfd, 1, static_cast<int>(std::min(restante, config.tempo_socket).count()) + 1);
        if (pronto < 0 && errno == EINTR) continue;
        if (pronto <= 0) return std::nullopt;
        const ssize_t n = ::recv(fd, pedaco, sizeof pedaco, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        const auto estado = n == 0 ? leitor.fim() : leitor.alimentar({pedaco, static_cast<std::size_t>(n)});
        if (estado == LeitorPedido::Estado::invalido) return std::nullopt;
        if (estado == LeitorPedido::Estado::pronto) return std::move(leitor.pedido());
    }
}

// Before the socket closes: when bytes of the peer are still unread, or the
// request was refused before its end (the rest may still be on its way),
// half-close and let the peer finish sending. At most LIMITE_CONEXOES
// connections wait like this at once; beyond that they close at once.
void encerrar(int fd, Contador& contador, bool pedido_inteiro) {
    char espia;
    if (pedido_inteiro && ::recv(fd, &espia, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) return;
    struct Espera {
        Contador& contador;
        ~Espera() { contador.em_encerramento.fetch_sub(1); }
    } espera{contador};
    if (contador.em_encerramento.fetch_add(1) >= LIMITE_CONEXOES) return;
    ::shutdown(fd, SHUT_WR);
    const auto prazo = Relogio::now() + TEMPO_ENCERRAMENTO;
    std::size_t descartados = 0;
    char lixo[PEDACO_LEITURA];
    while (descartados < LIMITE_ENCERRAMENTO) {
        const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now());
        if (restante <= 0ms) return;
        pollfd pfd{fd, POLLIN, 0};
        const int pronto = ::poll(&pfd, 1, static_cast<int>(restante.count()));
        if (pronto < 0 && errno == EINTR) continue;
        if (pronto <= 0) return;
        const ssize_t n = ::recv(fd, lixo, sizeof lixo, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;
        descartados += static_cast<std::size_t>(n);
    }
}

// The connection's slot, released once: after the reply is written, or when
// the handling ends in any other way.
class Vaga {
public:
    explicit Vaga(Contador& contador) : m_contador(contador) {}
    Vaga(const Vaga&) = delete;
    ~Vaga() { liberar(); }
    void liberar() {
        if (!m_liberada) m_contador.em_servico.fetch_sub(1);
        m_liberada = true;
    }

private:
    Contador& m_contador;
    bool m_liberada = false;
};

void tratar_conexao(Conexao& conexao, Vaga& vaga) {
    const int fd = conexao.socket.fd();
    definir_tempo(fd, SO_RCVTIMEO, conexao.config.tempo_socket);
    definir_tempo(fd, SO_SNDTIMEO, conexao.config.tempo_socket);
    auto pedido = ler_pedido(fd, conexao.config);
    std::optional<RespostaPonte> resposta;
    if (!pedido) {
        resposta = resposta_erro(400, "Pedido inválido.");
    } else {
        resposta = responder(*conexao.estado, *pedido);
    }
    if (resposta) escrever_resposta(fd, *resposta);
    vaga.liberar();
    encerrar(fd, *conexao.contador, pedido.has_value());
}

void thread_conexao(std::unique_ptr<Conexao> conexao) {
    Vaga vaga(*conexao->contador);
    try {
        tratar_conexao(*conexao, vaga);
    } catch (...) {
        // Unexpected failure: the connection closes without a reply.
    }
}

void aceitar_conexoes(Socket escuta, std::shared_ptr<EstadoPonte> estado, ConfigPonte config) {
    auto contador = std::make_shared<Contador>();
    for (;;) {
        const int fd = ::accept4(escuta.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors and the like: do not spin.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                std::this_thread::sleep_for(50ms);
            continue;
        }
        Socket socket(fd);
        if (contador->em_servico.load() >= LIMITE_CONEXOES) {
            escrever_resposta(fd, resposta_erro(429, "Muitas conexões."), MSG_DONTWAIT);
            continue;
        }
        contador->em_servico.fetch_add(1);
        auto conexao = std::make_unique<Conexao>(Conexao{std::move(socket), estado, contador, config});
        try {
            std::thread(thread_conexao, std::move(conexao)).detach();
        } catch (...) {
            // Without threads the bridge stops; the listener closes with
            // this function and the program goes on.
            contador->em_servico.fetch_sub(1);
            return;
        }
    }
}

Socket escutar(uint16_t porta) {
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return socket;
    // Lets a restart take its port back while old connections linger in
    // TIME_WAIT; on Linux it never lets two listeners share a port.
    const int um = 1;
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(porta);
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) return Socket();
    if (::listen(socket.fd(), FILA_ESCUTA) != 0) return Socket();
    return socket;
}

}  // namespace

std::optional<uint16_t> abrir_ponte(std::shared_ptr<EstadoPonte> estado, const ConfigPonte& config) {
    for (uint16_t porta : config.portas) {
        Socket escuta = escutar(porta);
        if (escuta.fd() < 0) continue;
        estado->porta = porta;
        try {
            std::thread(aceitar_conexoes, std::move(escuta), estado, config).detach();
        } catch (...) {
            std::fputs("failed to spawn thread\n", stderr);
            std::exit(1);
        }
        return porta;
    }
    return std::nullopt;
}

}  // namespace ponte
