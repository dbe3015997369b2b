/*
 * Checks the start-up code in pieces, without opening a window. The builder is assembled by
 * montar_construtor and inspected without being run; the thread helpers are called directly, for
 * their result and for both kinds of failure. The whole start runs only in the last test, in a
 * child process, because it ends by exiting.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <stdexcept>

#include "lib/aplicativo.hpp"
#include "lib/estados.hpp"

namespace cl = corvalindo_office_lib;
namespace cs = corvalindo_shell;

namespace {

// Leaves out the initial state and the primary instance, so the list depends on the identifier
// alone.
std::vector<std::string> nomes_dos_plugins(const std::string& identificador) {
    cs::BuildContext contexto;
    contexto.produto.identificador = identificador;
    cs::Construtor construtor;
    cl::montar_construtor(construtor, contexto);
    std::vector<std::string> nomes;
    for (const auto& p : construtor.plugins()) nomes.push_back(p.nome);
    return nomes;
}

TEST(MontarConstrutor, OrdemDosPlugins) {
    const std::vector<std::string> comuns{"dialog", "fs", "opener", "updater", "process"};
    // The single-instance plugin is registered ahead of the common ones, and "quorvane.pdf.beta"
    // shows that a longer identifier does not get it.
    std::vector<std::string> pdf{"single-instance"};
    pdf.insert(pdf.end(), comuns.begin(), comuns.end());
    struct Caso {
        const char* identificador;
        std::vector<std::string> plugins;
    } casos[] = {
        {"quorvane.pdf", pdf},
        {"quorvane.zevud", comuns},
        {"quorvane.vadevira", comuns},
        {"quorvane.slide", comuns},
        {"quorvane.pdf.beta", comuns},
    };
    for (const auto& c : casos) EXPECT_EQ(nomes_dos_plugins(c.identificador), c.plugins) << c.identificador;
}

TEST(MontarConstrutor, EstadosVaziosGanchoEManipulador) {
    cs::BuildContext contexto;
    contexto.produto.identificador = "quorvane.zevud";
    cs::Construtor construtor;
    cl::montar_construtor(construtor, contexto);
    // Three pending values plus EstadoAplicativo.
    EXPECT_EQ(construtor.estados().quantidade(), 4u);
    auto* arquivo = construtor.estados().obter<cl::PendingFile>();
    auto* acao = construtor.estados().obter<cl::PendingAcao>();
    auto* fila = construtor.estados().obter<cl::FilaDeArquivos>();
    ASSERT_TRUE(arquivo && acao && fila);
    EXPECT_FALSE(arquivo->valor.has_value());
    EXPECT_FALSE(acao->valor.has_value());
    EXPECT_TRUE(fila->valor.empty());
    EXPECT_TRUE(construtor.manipulador());
    EXPECT_TRUE(construtor.gancho());
}

TEST(ConstruirEmThread, PilhaDe8MiBEValor) {
    // The function measures the stack of the thread it runs on. The system may grant more than was
    // asked, hence at least 8 × 1024 × 1024 = 8388608 bytes.
    auto r = cl::construir_em_thread<std::size_t>([] {
        pthread_attr_t a;
        pthread_getattr_np(pthread_self(), &a);
        std::size_t pilha = 0;
        pthread_attr_getstacksize(&a, &pilha);
        pthread_attr_destroy(&a);
        return pilha;
    });
    ASSERT_TRUE(std::holds_alternative<std::size_t>(r));
    EXPECT_GE(std::get<std::size_t>(r), cl::PILHA_CONFIGURACAO);
    EXPECT_EQ(cl::PILHA_CONFIGURACAO, 8388608u);
}

// The exception is caught on the new thread, since one escaping there would end the process.
TEST(ConstruirEmThread, ExcecaoViraPanicoComAMensagem) {
    auto r = cl::construir_em_thread<int>([]() -> int { throw std::runtime_error("tabela corrompida"); });
    ASSERT_TRUE(std::holds_alternative<cl::ErroThread>(r));
    EXPECT_EQ(std::get<cl::ErroThread>(r).tipo, cl::FalhaThread::panico);
    EXPECT_EQ(std::get<cl::ErroThread>(r).texto, "tabela corrompida");
}

TEST(ConstruirEmThread, PilhaImpossivelEhFalhaDeCriacao) {
    // Half the address range cannot be given as a stack, so the empty function never runs and the
    // text comes from the system's error code.
    auto erro = cl::executar_em_thread(static_cast<std::size_t>(-1) / 2, [] {});
    ASSERT_TRUE(erro.has_value());
    EXPECT_EQ(erro->tipo, cl::FalhaThread::criacao);
    EXPECT_FALSE(erro->texto.empty());
}

TEST(IniciarAplicativoDeathTest, SemTelaTerminaCom101) {
    // Runs the child as a fresh start of the test program. The display variables are removed in
    // that child only.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            cl::iniciar_aplicativo({"corvalindo-zevud"});
        },
        ::testing::ExitedWithCode(101), "erro ao iniciar o aplicativo: ");
}

}  // namespace
