/*
 * Checks that a second start of a program hands its arguments to the one already running. Most
 * tests start helper programs through Processo and compare the lines they print: "primaria",
 * "encaminhada" or a tab-separated "msg" line with the folder and arguments. The others call the
 * functions inside the test process and turn a GLib context by hand. Helpers find each other
 * through the socket folder under XDG_RUNTIME_DIR, so where roles matter a test reads "primaria"
 * from the first before it starts the second.
 */
#include "sistema/instancia_unica.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "apoio.hpp"

namespace corvalindo_sistema {
namespace {

namespace fs = std::filesystem;

// A started helper program with its standard output read line by line.
class Processo {
public:
    // The child enters `pasta` before it runs the helper, because the working folder is part of
    // what a second start forwards. Exit code 9 means that the folder or the program could not be
    // used.
    Processo(const std::vector<std::string>& argumentos, const fs::path& pasta) {
        int canal[2];
        // Close-on-exec drops both pipe ends in the helper; the copy dup2 puts on standard output
        // does not carry the flag and stays open.
        if (::pipe2(canal, O_CLOEXEC) != 0) std::abort();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(canal[1], STDOUT_FILENO);
            // _exit skips the exit handlers and stream buffers that the child copied from the test
            // process.
            if (::chdir(pasta.c_str()) != 0) ::_exit(9);
            std::vector<char*> argv;
            // The array borrows the strings' memory; they stay alive until execv replaces the
            // process.
            argv.push_back(const_cast<char*>(INSTANCIA_AUXILIAR));
            for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(INSTANCIA_AUXILIAR, argv.data());
            ::_exit(9);
        }
        ::close(canal[1]);
        // With the parent's write end closed above, read reports the end of output once the helper
        // is gone.
        m_saida = canal[0];
    }
    // Kills before waiting, since a helper still expecting messages might not end by itself. After
    // esperar, m_pid is -1 and this step is skipped.
    ~Processo() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            esperar();
        }
        ::close(m_saida);
    }

    // The next line, or none after `ms` milliseconds or at the end.
    std::optional<std::string> linha(int ms = 5000) {
        // One deadline covers the whole call, so output arriving in small pieces does not extend
        // the wait.
        auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (true) {
            // The buffer is searched before the pipe is read: one read can bring "primaria" and a
            // "msg" line together, and the second then waits here for the next call.
            if (auto fim = m_buffer.find('\n'); fim != std::string::npos) {
                std::string linha = m_buffer.substr(0, fim);
                m_buffer.erase(0, fim + 1);
                return linha;
            }
            auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
            if (restante.count() <= 0) return std::nullopt;
            pollfd p{m_saida, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(restante.count())) <= 0) return std::nullopt;
            char bloco[4096];
            ssize_t n = ::read(m_saida, bloco, sizeof bloco);
            // At the end of output, text without a closing newline stays in the buffer and is not
            // returned.
            if (n <= 0) return std::nullopt;
            m_buffer.append(bloco, static_cast<std::size_t>(n));
        }
    }

    // The exit code (-1 when killed).
    int esperar() {
        int estado = 0;
        ::waitpid(m_pid, &estado, 0);
        // The number may be reused by the system once collected, so it is forgotten here and the
        // destructor leaves it alone.
        m_pid = -1;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }
    // Leaves m_pid set, so that esperar can still collect the process; call it before esperar, not
    // after.
    void matar() { ::kill(m_pid, SIGKILL); }

private:
    pid_t m_pid = -1;
    int m_saida = -1;
    // Bytes read from the pipe but not yet returned as a line.
    std::string m_buffer;
};

// `raiz` must stay declared before `runtime`, whose initializer reads its path. Helpers inherit
// the variable when they are forked.
class InstanciaUnica : public ::testing::Test {
protected:
    apoio::PastaTemporaria raiz;
    apoio::Ambiente runtime{"XDG_RUNTIME_DIR", raiz.caminho().string()};
    fs::path socket(const std::string& id) const { return raiz / "corvalindo" / (id + ".sock"); }
};

TEST_F(InstanciaUnica, SegundaPartidaEncaminhaArgumentosEPasta) {
    fs::create_directories(raiz / "processos" / "2024");
    Processo primeira({"quorvane.pdf", "2", "inicial.pdf"}, raiz.caminho());
    ASSERT_EQ(primeira.linha(), "primaria");
    EXPECT_TRUE(fs::exists(socket("quorvane.pdf")));

    // The file name stays relative and the sender's folder travels beside it, so the first program
    // can work out which file was meant.
    Processo segunda({"quorvane.pdf", "0", "contrato.pdf", "--acao=assinar"}, raiz / "processos" / "2024");
    EXPECT_EQ(segunda.linha(), "encaminhada");
    EXPECT_EQ(segunda.esperar(), 0);
    EXPECT_EQ(primeira.linha(), "msg\t" + (raiz / "processos" / "2024").string() + "\tcontrato.pdf\t--acao=assinar");

    // Any bytes travel unchanged, the empty argument too.
    Processo terceira({"quorvane.pdf", "0", "", "a\tb\nc", "\xff\xfe.pdf"}, raiz.caminho());
    EXPECT_EQ(terceira.linha(), "encaminhada");
    // The helper prints special bytes escaped to keep a message on one line: a tab as \t, byte
    // 0xff as octal \377. The empty argument shows as two tabs in a row.
    EXPECT_EQ(primeira.linha(), "msg\t" + raiz.caminho().string() + "\t\t" + "a\\tb\\nc\t\\377\\376.pdf");

    // Started with "2", the first helper is expected to end by itself after the two messages
    // above.
    EXPECT_EQ(primeira.esperar(), 0);
    EXPECT_FALSE(fs::exists(socket("quorvane.pdf")));  // removed on the way out
}

// A running "quorvane.pdf" must not capture a start of "quorvane.zevud": the identifier is part of
// the socket's name, so both become primary.
TEST_F(InstanciaUnica, OutroIdentificadorEhOutroPrograma) {
    Processo pdf({"quorvane.pdf", "1"}, raiz.caminho());
    ASSERT_EQ(pdf.linha(), "primaria");
    Processo outro({"quorvane.zevud", "0"}, raiz.caminho());
    EXPECT_EQ(outro.linha(), "primaria");
}

// Neither start waits for the other, so either may win; eight rounds give the race several chances
// to go wrong.
TEST_F(InstanciaUnica, DuasPrimeirasPartidasAoMesmoTempo) {
    for (int rodada = 0; rodada < 8; ++rodada) {
        Processo a({"quorvane.pdf", "1", "a.pdf"}, raiz.caminho());
        Processo b({"quorvane.pdf", "1", "b.pdf"}, raiz.caminho());
        auto la = a.linha(), lb = b.linha();
        ASSERT_TRUE(la && lb);
        ASSERT_TRUE((*la == "primaria" && *lb == "encaminhada") || (*la == "encaminhada" && *lb == "primaria"))
            << *la << " / " << *lb;
        // The roles are read from the output. If b won, a printed "encaminhada" and b must receive
        // "a.pdf".
        Processo& primaria = *la == "primaria" ? a : b;
        std::string outro = *la == "primaria" ? "b.pdf" : "a.pdf";
        EXPECT_EQ(primaria.linha(), "msg\t" + raiz.caminho().string() + "\t" + outro);
        EXPECT_EQ(a.esperar(), 0);
        EXPECT_EQ(b.esperar(), 0);
    }
}

TEST_F(InstanciaUnica, MensagensAntesDoCallbackEsperam) {
    // Set before the first helper starts, because the child copies the environment at the fork.
    apoio::Ambiente atraso("ATRASO_RECEBER_MS", "600");
    Processo primeira({"quorvane.pdf", "2"}, raiz.caminho());
    ASSERT_EQ(primeira.linha(), "primaria");
    {
        // The senders run without the delay, so just the first program is late in taking messages.
        apoio::Ambiente sem("ATRASO_RECEBER_MS", std::nullopt);
        Processo x({"quorvane.pdf", "0", "x.pdf"}, raiz.caminho());
        EXPECT_EQ(x.linha(), "encaminhada");  // answered while the callback is not there yet
        // Started after x has its answer, which fixes the arrival order checked below.
        Processo y({"quorvane.pdf", "0", "y.pdf"}, raiz.caminho());
        EXPECT_EQ(y.linha(), "encaminhada");
    }
    EXPECT_EQ(primeira.linha(), "msg\t" + raiz.caminho().string() + "\tx.pdf");  // in arrival order
    EXPECT_EQ(primeira.linha(), "msg\t" + raiz.caminho().string() + "\ty.pdf");
}

TEST_F(InstanciaUnica, PrimeiraMortaNaoPrendeAsSeguintes) {
    Processo primeira({"quorvane.pdf", "1"}, raiz.caminho());
    ASSERT_EQ(primeira.linha(), "primaria");
    // SIGKILL gives the program no chance to remove its socket. Waiting for it afterwards makes
    // sure it is gone before the next start.
    primeira.matar();
    primeira.esperar();
    ASSERT_TRUE(fs::exists(socket("quorvane.pdf")));  // left behind
    Processo nova({"quorvane.pdf", "1"}, raiz.caminho());
    // A socket file with nobody listening must not count as a running program; the new start takes
    // over the path and receives "z.pdf" there.
    EXPECT_EQ(nova.linha(), "primaria");
    Processo seguinte({"quorvane.pdf", "0", "z.pdf"}, raiz.caminho());
    EXPECT_EQ(seguinte.linha(), "encaminhada");
    EXPECT_EQ(nova.linha(), "msg\t" + raiz.caminho().string() + "\tz.pdf");
}

TEST_F(InstanciaUnica, PastaPrivada) {
    {
        // Without a runtime folder the fallback lies under TMPDIR and carries the user's number:
        // user 1000 gets "corvalindo-1000".
        apoio::Ambiente sem("XDG_RUNTIME_DIR", std::nullopt);
        apoio::Ambiente tmp("TMPDIR", raiz.caminho().string());
        auto pasta = pasta_instancias();
        ASSERT_TRUE(pasta) << pasta.error();
        EXPECT_EQ(*pasta, raiz / ("corvalindo-" + std::to_string(::geteuid())));
        struct stat info {};
        ::stat(pasta->c_str(), &info);
        // The mask drops the file type bits and leaves the permissions: the owner alone may enter.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // Giving a folder to another user takes root, so this part is skipped for ordinary users.
    if (::geteuid() == 0) {
        // Another user's runtime folder (kept across sudo) is passed over.
        fs::create_directories(raiz / "outro");
        ::chown((raiz / "outro").c_str(), 65534, 65534);
        apoio::Ambiente alheio("XDG_RUNTIME_DIR", (raiz / "outro").string());
        apoio::Ambiente tmp("TMPDIR", raiz.caminho().string());
        EXPECT_EQ(pasta_instancias().value(), raiz / "corvalindo-0");
        EXPECT_FALSE(fs::exists(raiz / "outro" / "corvalindo"));
    }
    // A folder others may enter, or a link, is refused: the start runs on its own.
    fs::create_directories(raiz / "corvalindo");
    ::chmod((raiz / "corvalindo").c_str(), 0755);
    // The variable points at the fixture's folder again here, and the 0755 mode is what must cause
    // the refusal.
    auto resultado = tentar_primaria("quorvane.pdf", {{"prog"}, "/"});
    ASSERT_TRUE(std::holds_alternative<SemEncaminhamento>(resultado));
    fs::remove(raiz / "corvalindo");
    fs::create_directories(raiz / "alvo");
    ::chmod((raiz / "alvo").c_str(), 0700);
    // The link's target is a proper 0700 folder, so the link itself must be the reason to refuse.
    fs::create_directory_symlink(raiz / "alvo", raiz / "corvalindo");
    EXPECT_TRUE(std::holds_alternative<SemEncaminhamento>(tentar_primaria("quorvane.pdf", {{"prog"}, "/"})));
    fs::remove(raiz / "corvalindo");
    // With the link gone, the identifier is what remains to refuse: "../x" would place the socket
    // outside its folder.
    EXPECT_TRUE(std::holds_alternative<SemEncaminhamento>(tentar_primaria("../x", {{"prog"}, "/"})));
    EXPECT_TRUE(std::holds_alternative<SemEncaminhamento>(tentar_primaria("", {{"prog"}, "/"})));
}

TEST_F(InstanciaUnica, NaMesmaPartidaEntregaNoContextoPrincipal) {
    auto resultado = tentar_primaria("quorvane.pdf", {{"prog"}, "/"});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanciaPrimaria>>(resultado));
    auto& primaria = std::get<std::unique_ptr<InstanciaPrimaria>>(resultado);
    // A context of the test's own lets it decide when the callback may run.
    GMainContext* contexto = g_main_context_new();
    std::vector<MensagemInstancia> recebidas;
    primaria->receber([&](MensagemInstancia m) { recebidas.push_back(std::move(m)); }, contexto);

    // The answer comes back although the context has not been turned yet, so sending does not
    // depend on the callback having run.
    auto segunda = tentar_primaria("quorvane.pdf", {{"prog", "n.pdf"}, "/home/ana"});
    EXPECT_TRUE(std::holds_alternative<Encaminhada>(segunda));
    EXPECT_TRUE(recebidas.empty());  // only on the context's own turn
    // Turns the context without blocking, for about one second at most (200 times 5 ms).
    for (int i = 0; i < 200 && recebidas.empty(); ++i) {
        g_main_context_iteration(contexto, FALSE);
        if (recebidas.empty()) ::usleep(5000);
    }
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].argumentos, (std::vector<std::string>{"prog", "n.pdf"}));
    EXPECT_EQ(recebidas[0].pasta, "/home/ana");
    // The instance goes first, as its callback refers to `recebidas`; the loop then runs whatever
    // is still ready in the context before it is released.
    primaria.reset();
    while (g_main_context_iteration(contexto, FALSE)) {
    }
    g_main_context_unref(contexto);
}

// Another user who reaches the socket (here the folder is opened up on
// purpose) is not listened to: no answer, no callback.
TEST_F(InstanciaUnica, OutroUsuarioNaoEhOuvido) {
    if (::geteuid() != 0) GTEST_SKIP() << "precisa de root para falar como outro usuário";
    auto resultado = tentar_primaria("quorvane.pdf", {{"prog"}, "/"});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanciaPrimaria>>(resultado));
    auto& primaria = std::get<std::unique_ptr<InstanciaPrimaria>>(resultado);
    GMainContext* contexto = g_main_context_new();
    int chamadas = 0;
    primaria->receber([&](MensagemInstancia) { ++chamadas; }, contexto);
    ::chmod(raiz.caminho().c_str(), 0755);
    ::chmod((raiz / "corvalindo").c_str(), 0755);
    ::chmod(primaria->caminho_socket().c_str(), 0666);

    // The modes were opened above so that the connection succeeds; the refusal then has to come
    // from the listening program and not from the file system.
    pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        // The group changes first, because after setuid the process no longer has the right to
        // change it. Exit codes: 7 no switch, 2 no connection, 1 no answer, 0 answered.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(7);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un endereco{};
        endereco.sun_family = AF_UNIX;
        std::snprintf(endereco.sun_path, sizeof endereco.sun_path, "%s", primaria->caminho_socket().c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) ::_exit(2);
        // A well-formed message, so its content gives no reason for the refusal.
        std::string quadro = codificar_mensagem({{"prog", "invasor.pdf"}, "/"});
        ::send(fd, quadro.data(), quadro.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char c;
        ::_exit(::recv(fd, &c, 1, 0) == 1 ? 0 : 1);
    }
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 1);  // connected, then closed without an answer
    // About 100 ms of turns, so that a wrongly queued message would have time to reach the
    // callback.
    for (int i = 0; i < 20; ++i) {
        g_main_context_iteration(contexto, FALSE);
        ::usleep(5000);
    }
    EXPECT_EQ(chamadas, 0);
    primaria.reset();
    g_main_context_unref(contexto);
}

TEST(MensagemInstancia, QuadrosMalFormadosSaoRecusados) {
    // The explicit length 3 keeps the zero byte inside the string; without it the text would end
    // at "a".
    MensagemInstancia mensagem{{"prog", "", std::string("a\0b", 3), "\xff"}, "/pasta", "token_TIME42"};
    std::string quadro = codificar_mensagem(mensagem);
    auto lida = decodificar_mensagem(quadro);
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->argumentos, mensagem.argumentos);
    EXPECT_EQ(lida->pasta, mensagem.pasta);
    EXPECT_EQ(lida->token_ativacao, mensagem.token_ativacao);

    std::string muitos = "crv2";
    std::uint32_t quantidade = LIMITE_ARGUMENTOS + 1;
    muitos.append(reinterpret_cast<const char*>(&quantidade), 4);
    std::string tamanho_enorme = quadro;
    // Bytes 0 to 3 are the mark and 4 to 7 the count, so this changes the number after them. Read
    // as little-endian, it becomes more than two billion, far beyond the bytes present.
    tamanho_enorme[8] = '\xff';
    tamanho_enorme[11] = '\x7f';
    // Besides short and altered frames, one with a single extra byte is refused: the content must
    // fill the frame exactly.
    for (const std::string& ruim : {std::string(), std::string("crv2"), "xrv2" + quadro.substr(4),
                                    quadro.substr(0, quadro.size() - 1), quadro + "x", muitos, tamanho_enorme})
        EXPECT_EQ(decodificar_mensagem(ruim), std::nullopt);
}

}  // namespace
}  // namespace corvalindo_sistema
