// Choice of port: the first free one of the list, nothing when all are taken.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "roteiro.hpp"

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

}  // namespace
}  // namespace ponte
