// Choice of port: the first free one of the list, nothing when all are taken.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include "roteiro.hpp"
#include "shell/shell.hpp"

namespace ponte {
namespace {

// Another program's listener on 127.0.0.1:<porta> (with SO_REUSEADDR, as
// servers usually set it, so earlier runs' TIME_WAIT do not get in the way).
int ocupar(uint16_t porta, bool reuseport = false) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int um = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    if (reuseport) ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &um, sizeof um);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(porta);
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::shared_ptr<EstadoPonte> novo_estado() {
    return teste::estado_roteiro(std::make_shared<teste::FonteRoteiro>(),
                                 std::make_shared<teste::ConsentimentoRoteiro>(), 0);
}

// One sequence, because a bridge once started keeps its port for the life
// of the process.
TEST(Portas, PrimeiraLivreDepoisNenhuma) {
    const int outro = ocupar(47631);
    ASSERT_GE(outro, 0) << "a porta 47631 já estava ocupada";

    auto estado = novo_estado();
    EXPECT_EQ(abrir_ponte(estado), 47632);
    EXPECT_EQ(estado->porta, 47632);

    // The bridge's port cannot be shared, not even by a socket asking for
    // SO_REUSEPORT.
    EXPECT_LT(ocupar(47632, true), 0);

    // Every descriptor the bridge opens is closed on exec.
    int abertos_sem_cloexec = 0;
    for (int fd = 3; fd < 1024; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && fd != outro && !(flags & FD_CLOEXEC)) {
            sockaddr_in local{};
            socklen_t tamanho = sizeof local;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &tamanho) == 0 &&
                ntohs(local.sin_port) == 47632)
                ++abertos_sem_cloexec;
        }
    }
    EXPECT_EQ(abertos_sem_cloexec, 0);

    std::vector<int> outros;
    for (uint16_t porta : {47633, 47634, 47635}) outros.push_back(ocupar(porta));
    for (int fd : outros) ASSERT_GE(fd, 0);
    EXPECT_EQ(abrir_ponte(novo_estado()), std::nullopt);

    // Once a port is free again, a new start takes it.
    ::close(outros.back());
    EXPECT_EQ(abrir_ponte(novo_estado()), 47635);

    for (int fd : outros) ::close(fd);
    ::close(outro);
}

class AplicativoFalso final : public corvalindo_shell::Aplicativo {
public:
    explicit AplicativoFalso(std::string identificador) {
        m_contexto.produto.identificador = std::move(identificador);
        m_contexto.produto.nome_produto = "Corvalindo PDF e Selarium";
        m_contexto.versao = "9.8.7";
    }
    const corvalindo_shell::BuildContext& contexto() const override { return m_contexto; }
    corvalindo_shell::EstadosGerenciados& estados() override { return m_estados; }
    void emitir(std::string_view, const corvalindo_shell::json&) override {}
    void destruir_janela() override {}

private:
    corvalindo_shell::BuildContext m_contexto;
    corvalindo_shell::EstadosGerenciados m_estados;
};

bool porta_livre(uint16_t porta) {
    const int fd = ocupar(porta);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::string status_em(uint16_t porta) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(porta);
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string resposta;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0) {
        const std::string pedido = "GET /ponte/status HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(porta) + "\r\n\r\n";
        (void)::send(fd, pedido.data(), pedido.size(), MSG_NOSIGNAL);
        char pedaco[4096];
        pollfd pfd{fd, POLLIN, 0};
        while (::poll(&pfd, 1, 5000) > 0) {
            const ssize_t n = ::recv(fd, pedaco, sizeof pedaco, 0);
            if (n <= 0) break;
            resposta.append(pedaco, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return resposta.substr(resposta.find("\r\n\r\n") + 4);
}

// Runs after the test above, which leaves 47631 free again.
TEST(Portas, SoOProgramaPdfIniciaAPonte) {
    ASSERT_TRUE(porta_livre(47631));
    for (const char* outro : {"quorvane.zevud", "quorvane.pd", "quorvane.pdf ", "QUORVANE.PDF", ""}) {
        AplicativoFalso app(outro);
        ponte::iniciar_ponte(app, std::make_shared<teste::FonteRoteiro>());
        EXPECT_TRUE(porta_livre(47631)) << outro;
    }
    AplicativoFalso pdf("quorvane.pdf");
    ponte::iniciar_ponte(pdf, std::make_shared<teste::FonteRoteiro>());
    EXPECT_FALSE(porta_livre(47631));
    EXPECT_EQ(status_em(47631),
              R"({"app":"Corvalindo PDF e Selarium","ponte":"corvalindo","protocolo":1,"versao":"9.8.7"})");
}

}  // namespace
}  // namespace ponte
