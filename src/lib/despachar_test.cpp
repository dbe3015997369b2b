// The dispatcher with a test double for the certificate store: which names it
// takes, how it checks arguments, and how the certificate commands run on the
// worker pools.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "lib/apoio_test.hpp"
#include "lib/despachar.hpp"

namespace cl = corvalindo_office_lib;
namespace cs = corvalindo_shell;
using cl::teste::AppTeste;
using cl::teste::DestinoTeste;
using cl::teste::rejeitou;
using cl::teste::resolveu;
using cs::json;

namespace {

// Certificate commands that record their calls and answer what the test says.
class CertificadosTeste final : public cl::ComandosCertificado {
public:
    // Runs on a worker thread with no lock held, so a test sets it before dispatching the calls
    // that will use it. The default answers the JSON text null, which is enough to resolve a call.
    std::function<cl::Resultado<std::string>(const std::vector<std::string>&)> trabalho =
        [](const std::vector<std::string>&) -> cl::Resultado<std::string> { return std::string("null"); };

    // Each override records the command's name first and then its arguments in order, so a test's
    // work can branch on c[0] and read the id from c[1].
    cl::Resultado<std::string> listar() override { return chamar({"listar"}); }
    cl::Resultado<std::string> cadeia(std::string id) override { return chamar({"cadeia", id}); }
    cl::Resultado<std::string> assinar(std::string id, std::string algoritmo, std::string resumo) override {
        return chamar({"assinar", id, algoritmo, resumo});
    }

    // Returns a copy made under the lock, so a test can compare it while a worker may still be
    // adding a call.
    std::vector<std::vector<std::string>> chamadas() {
        std::lock_guard trava(m_mutex);
        return m_chamadas;
    }

private:
    // Records the call before running the work, so a call that throws, fails or blocks is still
    // listed. The lock ends before the work starts: held any longer, it would run the calls one at
    // a time, and a call waiting at a gate would block chamadas() too.
    cl::Resultado<std::string> chamar(std::vector<std::string> chamada) {
        {
            std::lock_guard trava(m_mutex);
            m_chamadas.push_back(chamada);
        }
        return trabalho(chamada);
    }
    std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_chamadas;
};

// Holds the calls that reach it until it opens, counting those held.
struct Porteira {
    // Counts the arrival before sleeping, which wakes a test blocked in ate_esperarem. Once the
    // gate is open a caller passes straight through, though it is still counted.
    void esperar() {
        std::unique_lock trava(m_mutex);
        ++m_esperando;
        m_aviso.notify_all();
        m_aviso.wait(trava, [&] { return m_aberta; });
    }
    // Waits without a time limit. The count is of arrivals and is never lowered, so it includes
    // calls that have already passed the gate.
    void ate_esperarem(int quantos) {
        std::unique_lock trava(m_mutex);
        m_aviso.wait(trava, [&] { return m_esperando >= quantos; });
    }
    // Opens for good; nothing closes the gate again. It must wake all the waiters, since both
    // kinds of wait share one condition variable.
    void abrir() {
        {
            std::lock_guard trava(m_mutex);
            m_aberta = true;
        }
        m_aviso.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_aviso;
    int m_esperando = 0;
    bool m_aberta = false;
};

// Gives each test an empty home directory of its own, a fresh application and a certificate state
// that runs the test double. chamar sends one command and returns what is known at that moment;
// resposta also waits for the answer, which the certificate commands give from a worker.
class Despachar : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory; remove_all clears what an earlier process with the same id may have left.
        m_casa = std::filesystem::temp_directory_path() / ("despachar_test-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_casa);
        std::filesystem::create_directories(m_casa);
        const char* casa = std::getenv("HOME");
        // Copied into a string because the pointer from getenv may stop being valid once setenv
        // changes the variable. Staying empty records that HOME was not set at all, which TearDown
        // restores with unsetenv.
        if (casa) m_casa_antiga = casa;
        setenv("HOME", m_casa.c_str(), 1);
    }
    void TearDown() override {
        if (m_casa_antiga)
            setenv("HOME", m_casa_antiga->c_str(), 1);
        else
            unsetenv("HOME");
        std::filesystem::remove_all(m_casa);
    }

    // What one dispatch left behind: whether the name was taken, and the destination its answer
    // goes to, which may still be empty when chamar returns.
    struct Chamada {
        bool tratado;
        std::shared_ptr<DestinoTeste> destino;
    };

    // The destination is shared with the reply, so it outlives the request and can receive an
    // answer after this method has returned.
    Chamada chamar(const std::string& comando, json argumentos = json::object()) {
        auto destino = std::make_shared<DestinoTeste>();
        cs::PedidoComando pedido{comando, std::move(argumentos), cs::Resposta(destino), &app};
        bool tratado = cl::despachar(pedido, &estado);
        // A name the dispatcher does not take is left for the shell to answer.
        if (!tratado) {
            EXPECT_FALSE(pedido.resposta.respondida()) << comando;
        }
        return {tratado, destino};
    }

    // Uses EXPECT rather than ASSERT because the fatal form returns without a value and does not
    // compile in a method that returns one. With no answer, the stand-by value makes the caller's
    // comparison fail instead of reading an empty optional.
    cl::teste::Resposta resposta(const std::string& comando, json argumentos = json::object()) {
        auto c = chamar(comando, std::move(argumentos));
        EXPECT_TRUE(c.tratado) << comando;
        auto r = c.destino->esperar();
        EXPECT_TRUE(r.has_value()) << comando << " não respondeu";
        return r.value_or(cl::teste::Resposta{false, "(sem resposta)"});
    }

    AppTeste app;
    // One object under two types: dupla lets a test set the work and read the calls, while
    // certificados is the interface pointer that EstadoCertificados takes.
    std::shared_ptr<CertificadosTeste> dupla = std::make_shared<CertificadosTeste>();
    std::shared_ptr<cl::ComandosCertificado> certificados = dupla;
    // Declared after the two pointers because it is initialised from them. Members are destroyed
    // in reverse, so its pools stop before the double's pointers and the application go.
    cl::EstadoCertificados estado{certificados};
    std::filesystem::path m_casa;
    std::optional<std::string> m_casa_antiga;
};

// A name counts as taken when despachar returns true, whether its answer resolves or rejects.
TEST_F(Despachar, SoOsDozeNomesExatos) {
    for (const char* nome : {"take_pending_file", "take_pending_acao", "take_pending_files", "abrir_programa",
                             "ler_compartilhado", "gravar_compartilhado", "ext_padrao", "escolher_padrao",
                             "listar_certificados", "cadeia_certificados", "assinar_resumo",
                             "diagnostico_certificados"}) {
        // One object carries the arguments of all the commands, each as text. Without "id",
        // "algoritmo" or "resumoB64" a certificate command would be refused before reaching the
        // double, and the count of three calls below would not hold.
        auto c = chamar(nome, {{"produto", "nenhum"}, {"nome", "x"}, {"texto", ""}, {"ext", "doc"}, {"id", "zz"},
                               {"algoritmo", "x"}, {"resumoB64", ""}});
        EXPECT_TRUE(c.tratado) << nome;
        // Waiting here also settles that count: the double records a call before it answers.
        EXPECT_TRUE(c.destino->esperar().has_value()) << nome;
    }
    // Near misses in case, surrounding spaces, missing or extra letters, plus the empty name and a
    // plugin command: the match is on the exact name.
    for (const char* nome : {"Take_pending_file", "TAKE_PENDING_FILE", "take_pending_file ", " take_pending_file",
                             "take_pending", "take_pending_filess", "listar_certificados2", "assinar", "",
                             "plugin:fs|read_file"})
        EXPECT_FALSE(chamar(nome).tratado) << nome;
    // The diagnosis never reaches the store.
    EXPECT_EQ(dupla->chamadas().size(), 3u);
}

// A null argument counts as absent, and any other type than text as invalid. "arquivo" and "acao"
// may be left out, but are refused when present with the wrong type. A signature's arguments are
// checked as id, algoritmo, resumoB64, so {"resumoB64": 1} alone reports the missing id and not
// the bad number.
TEST_F(Despachar, ArgumentosConferidosAntesDeQualquerEfeito) {
    struct Caso {
        const char* comando;
        json argumentos;
        std::string erro;
    } casos[] = {
        {"abrir_programa", json::object(), "argumento ausente: produto"},
        {"abrir_programa", {{"produto", nullptr}}, "argumento ausente: produto"},
        {"abrir_programa", {{"produto", 1}}, "argumento inválido: produto (esperado texto)"},
        {"abrir_programa", {{"produto", "pdf"}, {"arquivo", 5}}, "argumento inválido: arquivo (esperado texto)"},
        {"abrir_programa", {{"produto", "pdf"}, {"acao", json::array()}}, "argumento inválido: acao (esperado texto)"},
        {"ler_compartilhado", json::object(), "argumento ausente: nome"},
        {"gravar_compartilhado", {{"nome", "recuperacao.json"}}, "argumento ausente: texto"},
        {"gravar_compartilhado", {{"nome", "recuperacao.json"}, {"texto", {{"a", 1}}}},
         "argumento inválido: texto (esperado texto)"},
        {"gravar_compartilhado", {{"nome", true}, {"texto", "x"}}, "argumento inválido: nome (esperado texto)"},
        {"ext_padrao", {{"ext", 3.5}}, "argumento inválido: ext (esperado texto)"},
        {"escolher_padrao", json::object(), "argumento ausente: ext"},
        {"cadeia_certificados", json::object(), "argumento ausente: id"},
        {"cadeia_certificados", {{"id", 12}}, "argumento inválido: id (esperado texto)"},
        // The first bad argument in reading order is reported.
        {"assinar_resumo", {{"resumoB64", 1}}, "argumento ausente: id"},
        {"assinar_resumo", {{"id", "ab"}, {"resumoB64", 1}}, "argumento ausente: algoritmo"},
        {"assinar_resumo", {{"id", "ab"}, {"algoritmo", "SHA-256"}, {"resumoB64", nullptr}},
         "argumento ausente: resumoB64"},
    };
    for (const auto& c : casos) {
        auto r = resposta(c.comando, c.argumentos);
        EXPECT_EQ(r, rejeitou(c.erro)) << c.comando << " " << c.argumentos.dump();
    }
    // A refused certificate call never got as far as the double, and no refused command created
    // .corvalindo in the home directory, which SetUp left empty.
    EXPECT_TRUE(dupla->chamadas().empty());
    EXPECT_FALSE(std::filesystem::exists(m_casa / ".corvalindo"));
}

// The rows depend on their order, as they share one home directory: recuperacao.json reads as
// null, is written, and then reads back with the same text, final line break included. The
// spelling with a capital R still answers null after that.
TEST_F(Despachar, ComandosSimplesRespondemNaHora) {
    // Answered before despachar returns, on the calling (main) thread.
    struct Caso {
        const char* comando;
        json argumentos;
        cl::teste::Resposta esperada;
    } casos[] = {
        {"abrir_programa", {{"produto", "PDF"}}, rejeitou("programa desconhecido")},
        {"ler_compartilhado", {{"nome", "recuperacao.json"}}, resolveu(nullptr)},
        {"gravar_compartilhado", {{"nome", "../x.json"}, {"texto", "a"}}, rejeitou("nome não permitido")},
        {"gravar_compartilhado", {{"nome", "recuperacao.json"}, {"texto", "{\"a\":1}\n"}}, resolveu(nullptr)},
        {"ler_compartilhado", {{"nome", "recuperacao.json"}}, resolveu("{\"a\":1}\n")},
        {"ler_compartilhado", {{"nome", "Recuperacao.json"}}, resolveu(nullptr)},
        {"ext_padrao", {{"ext", ".pdf"}}, resolveu(nullptr)},
        {"escolher_padrao", {{"ext", "doc"}}, rejeitou("tipo de arquivo não permitido")},
    };
    for (const auto& c : casos) {
        auto chamada = chamar(c.comando, c.argumentos);
        EXPECT_TRUE(chamada.tratado);
        // agora() does not wait, so an answer given later from another thread would show up here
        // as an empty optional and fail the comparison.
        EXPECT_EQ(chamada.destino->agora(), c.esperada) << c.comando << " " << c.argumentos.dump();
    }
}

// Taking a value clears it, so a second call answers null, or an empty list for the queue. An
// empty action is still a value: it comes back as "" once, and only then as null. The document is
// held in two states, and taking it from PendingFile leaves it in the queue.
TEST_F(Despachar, TomarPendentesEsvazia) {
    app.estado<cl::PendingFile>()->valor = "/docs/a.pdf";
    app.estado<cl::PendingAcao>()->valor = "";
    app.estado<cl::FilaDeArquivos>()->valor = {"/docs/a.pdf", "/docs/b.docx"};
    struct Caso {
        const char* comando;
        json esperado;
    } casos[] = {
        {"take_pending_file", "/docs/a.pdf"},
        {"take_pending_file", nullptr},
        {"take_pending_acao", ""},
        {"take_pending_acao", nullptr},
        {"take_pending_files", {"/docs/a.pdf", "/docs/b.docx"}},
        {"take_pending_files", json::array()},
    };
    for (const auto& c : casos) {
        auto chamada = chamar(c.comando);
        EXPECT_EQ(chamada.destino->agora(), resolveu(c.esperado)) << c.comando;
    }
}

TEST_F(Despachar, CertificadosRespondemOTextoDaLojaNaOrdemDasChaves) {
    dupla->trabalho = [](const std::vector<std::string>& c) -> cl::Resultado<std::string> {
        if (c[0] == "listar") return std::string(R"([{"id":"b1","der_b64":"MA==","titular":"Fulano – ação"}])");
        if (c[0] == "cadeia") return std::string(R"(["QQ==","Qg=="])");
        // Reached by signatures alone, the other two having returned above. The failure's text
        // becomes the rejection unchanged.
        if (c[1] == "ruim") return cl::falha("Identificação do certificado inválida.");
        return std::string("\"c2lnbmF0dXJl\"");
    };
    struct Caso {
        const char* comando;
        json argumentos;
        cl::teste::Resposta esperada;
    } casos[] = {
        {"listar_certificados", json::object(),
         {true, R"([{"id":"b1","der_b64":"MA==","titular":"Fulano \u2013 a\u00e7\u00e3o"}])"}},
        {"cadeia_certificados", {{"id", "b1"}}, {true, R"(["QQ==","Qg=="])"}},
        {"assinar_resumo", {{"id", "b1"}, {"algoritmo", "SHA-256"}, {"resumoB64", "AAAA"}}, resolveu("c2lnbmF0dXJl")},
        {"assinar_resumo", {{"id", "ruim"}, {"algoritmo", "SHA-256"}, {"resumoB64", "AAAA"}},
         rejeitou("Identificação do certificado inválida.")},
        {"diagnostico_certificados", json::object(), resolveu("")},
    };
    for (const auto& c : casos) EXPECT_EQ(resposta(c.comando, c.argumentos), c.esperada) << c.comando;
    // The order is fixed because resposta waits for each answer before the next command is sent.
    // The diagnosis leaves no entry.
    EXPECT_EQ(dupla->chamadas(), (std::vector<std::vector<std::string>>{
                                     {"listar"},
                                     {"cadeia", "b1"},
                                     {"assinar", "b1", "SHA-256", "AAAA"},
                                     {"assinar", "ruim", "SHA-256", "AAAA"},
                                 }));
}

// Three causes share one table of answers: work that throws, pools with no workers, and no
// certificate state. Each command rejects with a text of its own, while the diagnosis resolves
// with an empty text in all three.
TEST_F(Despachar, FalhaDoTrabalhoDaOTextoDeFalhaInterna) {
    struct Caso {
        const char* comando;
        json argumentos;
        cl::teste::Resposta esperada;
    } casos[] = {
        {"listar_certificados", json::object(), rejeitou("Falha interna ao listar os certificados.")},
        {"cadeia_certificados", {{"id", "ab"}}, rejeitou("Falha interna ao montar a cadeia.")},
        {"assinar_resumo", {{"id", "ab"}, {"algoritmo", "SHA-1"}, {"resumoB64", "AA=="}},
         rejeitou("Falha interna ao assinar.")},
        {"diagnostico_certificados", json::object(), resolveu("")},
    };
    // The work throws.
    dupla->trabalho = [](const std::vector<std::string>&) -> cl::Resultado<std::string> {
        // The exception's message must not reach the page: the table expects the fixed text,
        // without "quebrou".
        throw std::runtime_error("quebrou");
    };
    for (const auto& c : casos) EXPECT_EQ(resposta(c.comando, c.argumentos), c.esperada) << "exceção: " << c.comando;
    // The work answers text that is not JSON.
    dupla->trabalho = [](const std::vector<std::string>&) -> cl::Resultado<std::string> { return std::string("[1,"); };
    // The work itself succeeded here, so the answer is the text for a malformed result and not the
    // listing's own failure text.
    EXPECT_EQ(resposta("listar_certificados"), rejeitou("erro interno: resposta que não é JSON"));
    // No worker could be started, or the application has no certificate
    // state: the work never runs.
    cl::EstadoCertificados sem_trabalhadores(certificados, 0, 0);
    // The request is built by hand because chamar uses the fixture's own state. agora() then
    // requires that the failure was answered before despachar returned.
    for (cl::EstadoCertificados* e : {&sem_trabalhadores, static_cast<cl::EstadoCertificados*>(nullptr)}) {
        for (const auto& c : casos) {
            auto destino = std::make_shared<DestinoTeste>();
            cs::PedidoComando pedido{c.comando, c.argumentos, cs::Resposta(destino), &app};
            EXPECT_TRUE(cl::despachar(pedido, e));
            EXPECT_EQ(destino->agora(), c.esperada) << (e ? "sem trabalhadores: " : "sem estado: ") << c.comando;
        }
    }
}

TEST_F(Despachar, TarefasNaFilaQuandoOPoolParaRecebemFalhaInterna) {
    Porteira porteira;
    dupla->trabalho = [&](const std::vector<std::string>&) -> cl::Resultado<std::string> {
        porteira.esperar();
        return std::string("[]");
    };
    // Keeps the destinations beyond the block below, so the answers can be read after the pools
    // are gone.
    std::vector<std::shared_ptr<DestinoTeste>> destinos;
    {
        // With one worker for reading, call 0 occupies it at the gate while calls 1 and 2 stay
        // queued. Leaving the block destroys this state, which stops its pools.
        cl::EstadoCertificados um(certificados, 1, 1);
        for (int i = 0; i < 3; ++i) {
            auto destino = std::make_shared<DestinoTeste>();
            cs::PedidoComando pedido{"listar_certificados", json::object(), cs::Resposta(destino), &app};
            cl::despachar(pedido, &um);
            destinos.push_back(destino);
        }
        // The first call runs; the other two still wait in the queue.
        porteira.ate_esperarem(1);
    }
    // The pool is gone without waiting for the running call (an exit does
    // not wait for a PIN prompt); the queued ones got their failure text.
    EXPECT_EQ(destinos[1]->agora(), rejeitou("Falha interna ao listar os certificados."));
    EXPECT_EQ(destinos[2]->agora(), rejeitou("Falha interna ao listar os certificados."));
    // Still held at the gate, so the end of the pool gave it neither a result nor a failure text.
    EXPECT_FALSE(destinos[0]->agora().has_value());
    // The held worker uses this test's local gate, so the gate has to open and the answer arrive
    // before the test returns.
    porteira.abrir();
    // The running call still answers, on its own worker.
    EXPECT_EQ(destinos[0]->esperar(), resolveu(json::array()));
}

// Signatures waiting on their PIN prompts fill none of the workers that
// listings, chains and the diagnosis run on.
TEST_F(Despachar, AssinaturasNoPinNaoPrendemAListagem) {
    Porteira pin;
    dupla->trabalho = [&](const std::vector<std::string>& c) -> cl::Resultado<std::string> {
        // Listings and chains skip the gate; only signatures stop at it.
        if (c[0] != "assinar") return std::string(c[0] == "listar" ? "[]" : "[\"QQ==\"]");
        pin.esperar();
        // The result must be JSON text, so the id is quoted: id 2 answers "2" in quotes, which
        // also tells the answers apart.
        return json(c[1]).dump();
    };
    // As many signatures as there are reading workers, four: enough to fill that pool if they ran
    // there. The signing pool has eight, so all four can be held at once.
    const int assinaturas = static_cast<int>(cl::TRABALHADORES_LEITURA);
    std::vector<Chamada> pendentes;
    for (int i = 0; i < assinaturas; ++i)
        pendentes.push_back(
            chamar("assinar_resumo", {{"id", std::to_string(i)}, {"algoritmo", "SHA-256"}, {"resumoB64", "x"}}));
    // Without this wait the listings could succeed merely because the signatures had not started
    // yet.
    pin.ate_esperarem(assinaturas);
    // Eight rounds of three commands, more than the four reading workers could take if each
    // command kept its worker.
    for (int i = 0; i < 2 * assinaturas; ++i) {
        EXPECT_EQ(resposta("listar_certificados"), (cl::teste::Resposta{true, "[]"}));
        EXPECT_EQ(resposta("cadeia_certificados", {{"id", "ab"}}), (cl::teste::Resposta{true, "[\"QQ==\"]"}));
        EXPECT_EQ(resposta("diagnostico_certificados"), resolveu(""));
    }
    // Checked before the gate opens: the rounds above were answered while all four signatures were
    // still held.
    for (const auto& p : pendentes) EXPECT_FALSE(p.destino->agora().has_value());
    pin.abrir();
    for (int i = 0; i < assinaturas; ++i) EXPECT_EQ(pendentes[i].destino->esperar(), resolveu(std::to_string(i)));
}

TEST_F(Despachar, DuasAssinaturasLentasEmParaleloSemPrenderAJanela) {
    // Each signature waits until both are running: only two workers at once
    // can finish them.
    std::mutex m;
    std::condition_variable aviso;
    // Never lowered, so once it reaches 2 the condition stays true for both signatures, whichever
    // leaves first.
    int rodando = 0;
    bool soltar = false;
    dupla->trabalho = [&](const std::vector<std::string>& c) -> cl::Resultado<std::string> {
        std::unique_lock trava(m);
        ++rodando;
        aviso.notify_all();
        // The wait releases the mutex, which lets the second signature in to raise the count. If
        // they ran one after the other, the first would give up after ten seconds and reject,
        // instead of hanging the test.
        if (!aviso.wait_for(trava, std::chrono::seconds(10), [&] { return rodando == 2 && soltar; }))
            return cl::falha("não rodaram juntas");
        return json(c[1]).dump();
    };
    app.estado<cl::PendingFile>()->valor = "/docs/a.pdf";
    const json args1 = {{"id", "aa"}, {"algoritmo", "SHA-256"}, {"resumoB64", "x"}};
    const json args2 = {{"id", "bb"}, {"algoritmo", "SHA-256"}, {"resumoB64", "y"}};
    // Sent with chamar, since resposta would block on an answer that needs the second signature
    // and soltar.
    auto primeira = chamar("assinar_resumo", args1);
    auto segunda = chamar("assinar_resumo", args2);
    {
        std::unique_lock trava(m);
        ASSERT_TRUE(aviso.wait_for(trava, std::chrono::seconds(10), [&] { return rodando == 2; }));
    }
    // Both are still working; the window's commands are answered meanwhile.
    EXPECT_FALSE(primeira.destino->agora().has_value());
    EXPECT_FALSE(segunda.destino->agora().has_value());
    // Answered on the calling thread, so it needs no free worker.
    EXPECT_EQ(chamar("take_pending_file").destino->agora(), resolveu("/docs/a.pdf"));
    {
        // Set under the mutex so that a signature between testing the condition and going to sleep
        // cannot miss the notification.
        std::lock_guard trava(m);
        soltar = true;
    }
    aviso.notify_all();
    // Each destination gets the id of its own request, so parallel answers are not swapped.
    EXPECT_EQ(primeira.destino->esperar(), resolveu("aa"));
    EXPECT_EQ(segunda.destino->esperar(), resolveu("bb"));
}

}  // namespace
