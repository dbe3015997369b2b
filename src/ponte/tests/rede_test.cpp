// Real clients against running bridges: raw sockets for exact bytes and
// misbehaving peers, curl for an ordinary HTTP client.
//
// Two bridges run in this process: one with the program's time-outs on
// 47631 and one with short time-outs on 47634 for the slow-client cases.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "roteiro.hpp"

namespace ponte {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Many requests below write 47631 or 47634 straight into their Host header, so changing these
// constants alone would turn expected answers into Host refusals.
constexpr uint16_t PORTA = 47631;
constexpr uint16_t PORTA_CURTA = 47634;
// The deadline must stay longer than the receive time-out. A silent client then meets the 1000 ms
// limit first, and a client that keeps dribbling meets only the 2500 ms one.
constexpr auto TEMPO_CURTO = 1000ms;
constexpr auto PRAZO_CURTO = 2500ms;
const std::string ID_A(40, 'a');

// Both bridges share these two objects, so an answer scripted in one test stays in force for
// whichever bridge asks next. They are null until SetUp has run.
std::shared_ptr<teste::FonteRoteiro> g_fonte;
std::shared_ptr<teste::ConsentimentoRoteiro> g_consentimento;

class Pontes : public ::testing::Environment {
public:
    // A failed ASSERT returns from SetUp at once, so the second bridge is not opened when the
    // first port is taken. There is no TearDown: the bridges serve until the process ends.
    void SetUp() override {
        g_fonte = std::make_shared<teste::FonteRoteiro>();
        g_consentimento = std::make_shared<teste::ConsentimentoRoteiro>();
        ConfigPonte config;
        // With a single port in the list the bridge cannot fall back to another one. A busy port
        // shows up here instead of as odd failures later.
        config.portas = {PORTA};
        ASSERT_EQ(abrir_ponte(teste::estado_roteiro(g_fonte, g_consentimento, 0), config), PORTA)
            << "a porta " << PORTA << " está ocupada";
        // Only the port and the two time limits differ from the defaults.
        ConfigPonte curta;
        curta.portas = {PORTA_CURTA};
        curta.tempo_socket = TEMPO_CURTO;
        curta.prazo_pedido = PRAZO_CURTO;
        ASSERT_EQ(abrir_ponte(teste::estado_roteiro(g_fonte, g_consentimento, 0), curta), PORTA_CURTA);
    }
};
// googletest takes ownership of the environment, so the plain new is not deleted here. The
// variable exists to make the registration run during static initialization, before the tests
// start.
const auto* const g_pontes = ::testing::AddGlobalTestEnvironment(new Pontes);

// Owns one blocking loopback connection. A failed connect leaves m_fd at -1, which conectado()
// reports.
class Cliente {
public:
    explicit Cliente(uint16_t porta) {
        // Close-on-exec keeps the descriptor out of the curl processes started by popen. A copy
        // held there would keep the connection open after fechar().
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_port = htons(porta);
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // Deleting the copy keeps two objects from closing the same descriptor. It also rules out
    // moving, which is why a test that needs many clients holds them through unique_ptr.
    Cliente(const Cliente&) = delete;
    ~Cliente() { fechar(); }

    bool conectado() const { return m_fd >= 0; }
    // send may take only part of the data, hence the loop. A failure is dropped silently because
    // the bridge may refuse and close before everything is sent. MSG_NOSIGNAL turns a closed peer
    // into an error instead of a SIGPIPE that would kill the test process.
    void enviar(std::string_view dados) {
        while (!dados.empty()) {
            const ssize_t n = ::send(m_fd, dados.data(), dados.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            dados.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // Also true when the bridge has closed the connection, since poll reports a hang-up as an
    // event.
    bool legivel(std::chrono::milliseconds espera) {
        pollfd pfd{m_fd, POLLIN, 0};
        return ::poll(&pfd, 1, static_cast<int>(espera.count())) > 0;
    }
    // Closes only the sending side: the bridge sees the end of the stream, yet its reply can still
    // be read.
    void fechar_envio() { ::shutdown(m_fd, SHUT_WR); }
    // Resetting m_fd makes a second call harmless, so a test may close early and the destructor
    // can still run.
    void fechar() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    // Everything until the bridge closes (or `espera` passes).
    std::string ler_tudo(std::chrono::milliseconds espera = 15000ms) {
        std::string saida;
        // The deadline is fixed once and the remaining time is worked out again each round, so a
        // reply that trickles in cannot stretch the wait.
        const auto prazo = Relogio::now() + espera;
        char pedaco[4096];
        for (;;) {
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(prazo - Relogio::now());
            if (resta <= 0ms) break;
            pollfd pfd{m_fd, POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(resta.count())) <= 0) break;
            const ssize_t n = ::recv(m_fd, pedaco, sizeof pedaco, 0);
            // Zero is an orderly close and a negative value an error such as a reset. Either way
            // the bytes received so far are returned, so callers cannot tell a cut-off reply from
            // a complete one by this alone.
            if (n <= 0) break;
            saida.append(pedaco, static_cast<std::size_t>(n));
        }
        return saida;
    }

private:
    int m_fd = -1;
};

// One request on one fresh connection, returning the raw reply. An empty string means the bridge
// closed or stayed silent without answering.
std::string trocar(const std::string& pedido, uint16_t porta = PORTA) {
    Cliente cliente(porta);
    EXPECT_TRUE(cliente.conectado());
    cliente.enviar(pedido);
    return cliente.ler_tudo();
}

// A status of 0 marks bytes that did not parse as an HTTP/1.1 reply.
struct Resposta {
    int status = 0;
    std::string cabeca;
    std::string corpo;
    // The leading CRLF ties the match to the start of a header line.
    bool cors() const { return cabeca.find("\r\nAccess-Control-Allow-Origin: ") != std::string::npos; }
};

Resposta analisar(const std::string& bruto) {
    Resposta r;
    const auto fim = bruto.find("\r\n\r\n");
    if (bruto.rfind("HTTP/1.1 ", 0) != 0 || fim == std::string::npos) return r;
    // "HTTP/1.1 " is 9 characters long, so the three digits at position 9 are the status.
    r.status = std::stoi(bruto.substr(9, 3));
    // Keeping the CRLF after the last header lets searches of the form "\r\nName: value\r\n" match
    // that header too.
    r.cabeca = bruto.substr(0, fim + 2);
    r.corpo = bruto.substr(fim + 4);
    return r;
}

std::string origem() { return std::string(origem_permitida()); }

// `extra` goes right before the blank line, so it must consist of whole header lines, each with
// its own CRLF. Content-Length counts `corpo` alone, so text a caller appends to the result lies
// beyond the declared body. The Host fits only the bridge on PORTA.
std::string post(const std::string& caminho, const std::string& corpo, const std::string& extra = "") {
    return "POST " + caminho + " HTTP/1.1\r\nHost: 127.0.0.1:47631\r\nOrigin: " + origem() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(corpo.size()) + "\r\n" + extra +
           "\r\n" + corpo;
}

// curl's answer: "-i" output (head and body).
std::string curl(const std::string& argumentos) {
    // The string goes through the shell, so callers must wrap JSON and header values in single
    // quotes. Error text is merged into the output, where analisar finds no status line and gives
    // 0.
    const std::string comando = "curl -s -i --max-time 20 " + argumentos + " 2>&1";
    std::string saida;
    FILE* processo = ::popen(comando.c_str(), "r");
    if (!processo) return saida;
    char pedaco[4096];
    std::size_t n;
    while ((n = std::fread(pedaco, 1, sizeof pedaco, processo)) > 0) saida.append(pedaco, n);
    ::pclose(processo);
    return saida;
}

std::string url(const std::string& caminho) { return "http://127.0.0.1:" + std::to_string(PORTA) + caminho; }

TEST(Rede, RespostaCompletaDoStatus) {
    // The whole reply is compared, so this also shows that a request without an Origin gets no
    // CORS header. The JSON keys stand in alphabetical order.
    const std::string corpo =
        R"({"app":"Corvalindo PDF e Selarium","ponte":"corvalindo","protocolo":1,"versao":"0.4.20"})";
    EXPECT_EQ(trocar("GET /ponte/status HTTP/1.1\r\nHost: localhost:47631\r\n\r\n"),
              "HTTP/1.1 200 OK\r\n"
              "Content-Type: application/json; charset=utf-8\r\n"
              "Content-Length: " + std::to_string(corpo.size()) + "\r\n"
              "Connection: close\r\n"
              "Cache-Control: no-store\r\n"
              "X-Content-Type-Options: nosniff\r\n"
              "\r\n" + corpo);
}

TEST(Rede, CaminhoFelizComCurl) {
    const std::string o = "-H 'Origin: " + origem() + "' ";
    auto status = analisar(curl(url("/ponte/status")));
    EXPECT_EQ(status.status, 200);
    EXPECT_FALSE(status.cors());

    // Listing needs the Origin header, unlike the status request above, and the reply repeats that
    // origin.
    auto listar = analisar(curl("-X POST " + o + url("/ponte/listar")));
    ASSERT_EQ(listar.status, 200) << listar.corpo;
    EXPECT_TRUE(listar.cors());
    EXPECT_NE(listar.cabeca.find("\r\nAccess-Control-Allow-Origin: " + origem() + "\r\n"), std::string::npos);
    const auto lista = json::parse(listar.corpo);
    ASSERT_EQ(lista.size(), 3u);
    // The later steps build on each other: this id is used to fetch the chain and to open a
    // session, and the session code then allows the signature.
    const std::string id = lista[0].at("id");

    // --data makes curl send a POST with its default form content type. The body is still read as
    // JSON, so this call succeeds without the header that the session request sends.
    auto cadeia = analisar(curl(o + "--data '{\"id\":\"" + id + "\"}' " + url("/ponte/cadeia")));
    EXPECT_EQ(cadeia.status, 200);
    EXPECT_EQ(cadeia.corpo, R"(["SU5URVI=","UkFJWg=="])");

    auto sessao = analisar(curl(o + "-H 'Content-Type: application/json' --data '{\"id\":\"" + id + "\"}' " +
                                url("/ponte/sessao")));
    ASSERT_EQ(sessao.status, 200) << sessao.corpo;
    const std::string codigo = json::parse(sessao.corpo).at("sessao");
    // The last recorded text belongs to the session request just made. rfind from position 0 is a
    // starts-with check, so the rest of the dialog text is left open.
    const auto textos = g_consentimento->textos();
    ASSERT_FALSE(textos.empty());
    EXPECT_EQ(textos.back().rfind("O site " + origem() + " quer usar o certificado digital de:\n\nMARIA DA SILVA", 0),
              0u);

    auto assinar = analisar(curl(o + "-H 'X-Ponte-Sessao: " + codigo + "' --data '{\"id\":\"" + id +
                                 "\",\"algoritmo\":\"SHA-256\",\"resumoB64\":\"AAEC\"}' " + url("/ponte/assinar")));
    EXPECT_EQ(assinar.status, 200);
    // The scripted signature echoes the id, the algorithm and the digest, which shows that all
    // three reached the source unchanged.
    EXPECT_EQ(assinar.corpo, R"({"assinaturaB64":"sig:)" + id + R"(:SHA-256:AAEC"})");

    // The browser's preflight, private-network request included.
    auto preflight = analisar(curl("-X OPTIONS " + o + "-H 'Access-Control-Request-Method: POST' " +
                                   "-H 'Access-Control-Request-Headers: content-type,x-ponte-sessao' " +
                                   "-H 'Access-Control-Request-Private-Network: true' " + url("/ponte/assinar")));
    // The preflight is answered without a session code, although the path it asks about requires
    // one.
    EXPECT_EQ(preflight.status, 204);
    EXPECT_NE(preflight.cabeca.find("\r\nContent-Length: 0\r\n"), std::string::npos);
    EXPECT_NE(preflight.cabeca.find("\r\nAccess-Control-Allow-Private-Network: true\r\n"), std::string::npos);
    EXPECT_TRUE(preflight.corpo.empty());
}

TEST(Rede, TabelaDeRecusas) {
    struct Caso {
        const char* nome;
        std::string pedido;
        int status;
        std::string corpo;
        bool cors;
    };
    const std::string invalido = R"({"erro":"Pedido inválido."})";
    const std::string host = R"({"erro":"Host não permitido."})";
    const std::string origem_negada = R"({"erro":"Origem não permitida."})";
    // Where two problems meet, the expected answer shows which check wins: a signing request with
    // an empty object gets 401, not a complaint about its fields. The 500 rows prove that the body
    // was read and parsed, since uncut trailing text would have given 400. The last row is 65534
    // spaces plus "{}", exactly the limit.
    const Caso casos[] = {
        {"Host de outro nome", "GET /ponte/status HTTP/1.1\r\nHost: rebind.example:47631\r\n\r\n", 403, host, false},
        {"Host sem porta", "GET /ponte/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 403, host, false},
        {"sem Host", "GET /ponte/status HTTP/1.0\r\n\r\n", 403, host, false},
        {"HOST com espaços", "get /ponte/status?x=1 HTTP/1.1\r\nHOST  :  localhost:47631  \r\n\r\n", 200, "", false},
        {"Origin alheia", "GET /ponte/status HTTP/1.1\r\nHost: localhost:47631\r\nOrigin: https://mal.example\r\n\r\n",
         403, origem_negada, false},
        {"duas Origin, vale a última",
         "GET /ponte/status HTTP/1.1\r\nHost: localhost:47631\r\nOrigin: " + origem() +
             "\r\nOrigin: null\r\n\r\n",
         403, origem_negada, false},
        {"listar sem Origin", "POST /ponte/listar HTTP/1.1\r\nHost: localhost:47631\r\n\r\n", 403, origem_negada,
         false},
        {"preflight sem Origin", "OPTIONS /ponte/listar HTTP/1.1\r\nHost: localhost:47631\r\n\r\n", 403,
         origem_negada, false},
        {"preflight", "OPTIONS /x HTTP/1.1\r\nHost: localhost:47631\r\nOrigin: " + origem() + "\r\n\r\n", 204, "",
         true},
        {"JSON ruim", post("/ponte/cadeia", "{"), 400, invalido, true},
        {"caminho desconhecido", post("/ponte/nada", "{}"), 404, R"({"erro":"Caminho desconhecido."})", true},
        {"método errado",
         "DELETE /ponte/listar HTTP/1.1\r\nHost: localhost:47631\r\nOrigin: " + origem() + "\r\n\r\n", 405,
         R"({"erro":"Método não permitido."})", true},
        {"assinar sem sessão",
         post("/ponte/assinar", R"({"id":")" + ID_A + R"(","algoritmo":"SHA-256","resumoB64":"AA=="})"), 401,
         R"({"erro":"Autorização ausente, vencida ou esgotada. Peça a permissão de novo."})", true},
        {"sessão de outra forma", post("/ponte/assinar", "{}", "X-Ponte-Sessao: " + std::string(64, '0') + "\r\n"),
         401, R"({"erro":"Autorização ausente, vencida ou esgotada. Peça a permissão de novo."})", true},
        {"cabeça grande demais",
         "GET /ponte/status HTTP/1.1\r\nX: " + std::string(LIMITE_CABECALHO + 4000, 'a') + "\r\n\r\n", 400, invalido,
         false},
        {"corpo declarado grande demais",
         "POST /ponte/cadeia HTTP/1.1\r\nHost: localhost:47631\r\nContent-Length: 65537\r\n\r\n", 400, invalido,
         false},
        {"corpo maior que o declarado cortado", post("/ponte/cadeia", "{}") + "lixo depois", 500,
         R"({"erro":"Identificação do certificado inválida."})", true},
        {"corpo no limite", post("/ponte/cadeia", std::string(LIMITE_CORPO - 2, ' ') + "{}"), 500,
         R"({"erro":"Identificação do certificado inválida."})", true},
    };
    for (const auto& caso : casos) {
        const auto r = analisar(trocar(caso.pedido));
        EXPECT_EQ(r.status, caso.status) << caso.nome;
        // An empty `corpo` means "not compared", not "must be empty"; the accepted status request
        // and the preflight use it.
        if (!caso.corpo.empty()) {
            EXPECT_EQ(r.corpo, caso.corpo) << caso.nome;
        }
        EXPECT_EQ(r.cors(), caso.cors) << caso.nome;
    }
}

TEST(Rede, CorpoGrandeDemaisPeloCurlRecebeAResposta) {
    // curl is still sending when the bridge refuses: the reply must reach it.
    // Far past the body limit, yet within what the bridge reads away before
    // closing: a body larger than that ends in a reset that may beat the
    // reply to a busy client, which is the intended limit, not this case.
    const std::string arquivo = ::testing::TempDir() + "ponte_corpo_grande.json";
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before curl opens it.
    std::ofstream(arquivo) << "\"" << std::string(600000, 'x') << "\"";
    // An empty "Expect:" makes curl leave that header out, so it sends the body at once instead of
    // pausing for an interim 100 reply.
    const auto r = analisar(
        curl("-H 'Origin: " + origem() + "' -H 'Expect:' --data-binary @" + arquivo + " " + url("/ponte/cadeia")));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.corpo, R"({"erro":"Pedido inválido."})");
    // The checks above are EXPECTs, so the file is removed even when they fail.
    std::remove(arquivo.c_str());
}

TEST(Rede, CorpoIncompleto) {
    // Declares 100 body bytes, and the first two blocks send just 10, so only the way the client
    // stops decides the outcome.
    const std::string cabeca = "POST /ponte/cadeia HTTP/1.1\r\nHost: localhost:47634\r\nOrigin: " + origem() +
                               "\r\nContent-Length: 100\r\n\r\n";
    {
        // The peer shuts its side: the reply is based on the 10 bytes.
        Cliente cliente(PORTA_CURTA);
        cliente.enviar(cabeca + "{\"id\":\"\"} ");
        cliente.fechar_envio();
        const auto r = analisar(cliente.ler_tudo());
        // The ten bytes are valid JSON with an empty id, so the request gets as far as the
        // identifier check. A body treated as broken would give 400.
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.corpo, R"({"erro":"Identificação do certificado inválida."})");
    }
    {
        // The peer waits: refused once the receive time-out passes.
        Cliente cliente(PORTA_CURTA);
        const auto inicio = Relogio::now();
        cliente.enviar(cabeca + "0123456789");
        const auto r = analisar(cliente.ler_tudo());
        EXPECT_EQ(r.status, 400);
        // The permitted Origin was sent, yet a request that was never fully read is refused
        // without CORS headers.
        EXPECT_FALSE(r.cors());
        // Proves that the bridge waited instead of refusing at once; the 100 ms is slack for timer
        // differences.
        EXPECT_GE(Relogio::now() - inicio, TEMPO_CURTO - 100ms);
    }
    {
        // The peer closes before the head ends.
        Cliente cliente(PORTA_CURTA);
        cliente.enviar("GET /ponte/status HTTP/1.1\r\n");
        cliente.fechar_envio();
        // Ending the stream inside the head is an error, whereas ending it inside the body, as in
        // the first block, is accepted.
        EXPECT_EQ(analisar(cliente.ler_tudo()).status, 400);
    }
}

// Whether a fresh status request is answered 200 within `espera`.
bool responde(uint16_t porta, std::chrono::milliseconds espera) {
    // `espera` limits when a new attempt may start, not the total time, because a single exchange
    // can itself wait up to 15 seconds. At least one attempt is made.
    const auto prazo = Relogio::now() + espera;
    const std::string pedido =
        "GET /ponte/status HTTP/1.1\r\nHost: localhost:" + std::to_string(porta) + "\r\n\r\n";
    do {
        if (analisar(trocar(pedido, porta)).status == 200) return true;
        std::this_thread::sleep_for(50ms);
    } while (Relogio::now() < prazo);
    return false;
}

TEST(Rede, DezesseteConexoes) {
    // Connections from earlier tests may still be winding down; waiting for a 200 first makes it
    // likelier that all sixteen places are free.
    ASSERT_TRUE(responde(PORTA, 5000ms));
    std::vector<std::unique_ptr<Cliente>> abertas;
    for (int i = 0; i < 16; ++i) abertas.push_back(std::make_unique<Cliente>(PORTA));
    // Each of the sixteen is in service once the bridge answers the 17th with 429.
    std::this_thread::sleep_for(300ms);
    // This client sends nothing: the 429 arrives before any request is read, so no origin is known
    // and the reply has no CORS headers.
    Cliente decima_setima(PORTA);
    const auto bruto = decima_setima.ler_tudo(3000ms);
    const auto r = analisar(bruto);
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.corpo, R"({"erro":"Muitas conexões."})");
    EXPECT_FALSE(r.cors());

    // One of the sixteen ends: a new connection is served again.
    abertas.front()->fechar();
    // The bridge notices the closed connection on its own time, so the free place is polled for
    // instead of being expected at once.
    EXPECT_TRUE(responde(PORTA, 3000ms));
    abertas.clear();
    EXPECT_TRUE(responde(PORTA, 3000ms));
}

TEST(Rede, ClientesLentosNaoPrendemAPonte) {
    ASSERT_TRUE(responde(PORTA_CURTA, 5000ms));
    // Sixteen clients send one byte of the head every 200 ms: each read is
    // well within the receive time-out, yet the whole-request deadline ends them.
    std::vector<std::future<int>> lentos;
    const auto inicio = Relogio::now();
    for (int i = 0; i < 16; ++i) {
        lentos.push_back(std::async(std::launch::async, [&] {
            Cliente cliente(PORTA_CURTA);
            // The head has no closing blank line. At one byte per 200 ms its 237 bytes would take
            // about 47 seconds, far beyond the 2500 ms deadline.
            const std::string cabeca = "GET /ponte/status HTTP/1.1\r\nX-Lento: " + std::string(200, 'a');
            for (char c : cabeca) {
                // The poll that follows doubles as the 200 ms pause between bytes, and the 15
                // second cap ends the loop if the bridge never answers.
                cliente.enviar(std::string_view(&c, 1));
                // Stop dribbling as soon as the bridge has answered.
                if (cliente.legivel(200ms) || Relogio::now() - inicio > 15s) break;
            }
            return analisar(cliente.ler_tudo(5000ms)).status;
        }));
    }
    // Long enough for the sixteen to connect, yet well before the deadline frees their places.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(analisar(trocar("GET /ponte/status HTTP/1.1\r\nHost: localhost:47634\r\n\r\n", PORTA_CURTA)).status,
              429);
    // After the deadline the slots are free again.
    EXPECT_TRUE(responde(PORTA_CURTA, PRAZO_CURTO + 1500ms));
    // A 400 from every client shows that each one held a place and was ended by the deadline; one
    // turned away at the door would have received 429.
    for (auto& lento : lentos) EXPECT_EQ(lento.get(), 400);
}

TEST(Rede, DuasPaginasPedemConsentimentoAoMesmoTempo) {
    // Holds the consent answer back so that the dialog stays open while the other requests are
    // made.
    g_consentimento->segurar();
    const std::string corpo = R"({"id":")" + ID_A + R"("})";
    auto primeira = std::async(std::launch::async, [&] { return analisar(trocar(post("/ponte/sessao", corpo))); });
    // Without this wait the second request could reach the consent step first, and the two replies
    // would swap.
    g_consentimento->esperar_pedido();
    const auto segunda = analisar(trocar(post("/ponte/sessao", corpo)));
    EXPECT_EQ(segunda.status, 429);
    // Unlike the 429 for too many connections, this refusal comes after the request was read, so
    // the page gets CORS headers and can see the reason.
    EXPECT_TRUE(segunda.cors());
    // Listing and signing go on while the dialog is open.
    EXPECT_EQ(analisar(trocar(post("/ponte/listar", ""))).status, 200);
    // Must come before primeira.get(), which would otherwise wait for an answer that is still
    // being held back.
    g_consentimento->soltar();
    EXPECT_EQ(primeira.get().status, 200);

    // A dialog closed without an answer: no reply, the bridge goes on.
    g_consentimento->roteiro({std::nullopt});
    // The connection closes without a single byte, not even a status line.
    EXPECT_EQ(trocar(post("/ponte/sessao", corpo)), "");
    g_consentimento->roteiro({false});
    // Getting the denial instead of a 429 also shows that the unanswered dialog did not leave the
    // consent step marked as busy.
    EXPECT_EQ(analisar(trocar(post("/ponte/sessao", corpo))).corpo,
              R"({"erro":"Você negou o uso do certificado."})");
}

}  // namespace
}  // namespace ponte
