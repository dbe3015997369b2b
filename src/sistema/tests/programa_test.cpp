/*
 * Checks how the PDF program is found and started. instalar puts copies of a recording program
 * where the real one would be, abrir_programa starts it, and argumentos_registrados reads back the
 * arguments it received. The record's path reaches the child through REGISTRO_ARGUMENTOS. The last
 * tests call the search functions directly and start nothing.
 */
#include "sistema/programa.hpp"

#include <chrono>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

#include "apoio.hpp"

namespace corvalindo_sistema {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders, replaces an earlier copy and sets the execute bits, since the search
// passes over files that cannot run.
void instalar(const fs::path& destino) {
    fs::create_directories(destino.parent_path());
    fs::copy_file(REGISTRADOR, destino, fs::copy_options::overwrite_existing);
    ::chmod(destino.c_str(), 0755);
}

// The arguments the stand-in program recorded, waiting for it to run.
std::optional<std::vector<std::string>> argumentos_registrados(const fs::path& registro) {
    // Waits up to five seconds (250 times 20 ms), because the program runs as a separate process.
    for (int i = 0; i < 250 && !fs::exists(registro); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::exists(registro)) return std::nullopt;
    std::string conteudo = apoio::ler(registro);
    std::vector<std::string> argumentos;
    // Arguments are separated by zero bytes, which cannot occur inside one. "a", zero, zero, "b",
    // zero gives "a", an empty argument and "b".
    std::size_t inicio = 0;
    for (std::size_t nul; (nul = conteudo.find('\0', inicio)) != std::string::npos; inicio = nul + 1)
        argumentos.push_back(conteudo.substr(inicio, nul - inicio));
    // Removed so that the next call waits for a new record and does not read this one again.
    fs::remove(registro);
    return argumentos;
}

// `raiz` comes first because the initializers of both variables use its path.
class AbrirPrograma : public ::testing::Test {
protected:
    apoio::PastaTemporaria raiz;
    apoio::Ambiente dados{"XDG_DATA_HOME", (raiz / "dados").string()};
    apoio::Ambiente registro{"REGISTRO_ARGUMENTOS", (raiz / "registro").string()};
    fs::path instalacao() const { return raiz / "dados" / "Corvalindo PDF e Selarium"; }
};

TEST_F(AbrirPrograma, ArgumentosEAcoesRepassadas) {
    instalar(instalacao() / "corvalindo-pdf");
    struct Caso {
        std::optional<std::string> arquivo;
        std::optional<std::string> acao;
        std::vector<std::string> esperado;
    };
    const Caso casos[] = {
        {"/docs/Petição inicial.pdf", "assinar", {"/docs/Petição inicial.pdf", "--acao=assinar"}},
        {std::nullopt, "lote", {"--acao=lote"}},
        {"a.pdf", "conferir", {"a.pdf", "--acao=conferir"}},
        {"a.pdf", "ASSINAR", {"a.pdf"}},  // other actions are dropped silently
        {"a.pdf", "", {"a.pdf"}},
        {"$(rm -rf ~); `x` 'a' \"b\"", std::nullopt, {"$(rm -rf ~); `x` 'a' \"b\""}},  // no shell in between
        {std::nullopt, std::nullopt, {}},
    };
    for (const auto& caso : casos) {
        auto aberto = abrir_programa("pdf", caso.arquivo, caso.acao);
        ASSERT_TRUE(aberto) << aberto.error();
        auto argumentos = argumentos_registrados(raiz / "registro");
        ASSERT_TRUE(argumentos);
        // The first recorded entry is the program's own path, so the table lists just what follows
        // it; the last row expects nothing more.
        std::vector<std::string> esperado{(instalacao() / "corvalindo-pdf").string()};
        esperado.insert(esperado.end(), caso.esperado.begin(), caso.esperado.end());
        EXPECT_EQ(*argumentos, esperado);
    }
}

TEST_F(AbrirPrograma, ProdutoDesconhecido) {
    // The program is present, so the refusal can come only from the product's name, which must
    // match exactly.
    instalar(instalacao() / "corvalindo-pdf");
    for (const char* produto : {"PDF", "zevud", "", "pdf "}) {
        auto aberto = abrir_programa(produto, std::nullopt, std::nullopt);
        ASSERT_FALSE(aberto);
        EXPECT_EQ(aberto.error(), "programa desconhecido");
    }
    EXPECT_FALSE(fs::exists(raiz / "registro"));
}

TEST_F(AbrirPrograma, ListagemPulaDesinstalador) {
    instalar(instalacao() / "unins000");
    instalar(instalacao() / "Uninstall Corvalindo");
    apoio::gravar(instalacao() / "leia-me.txt", "não executável");
    // No file has the exact name "corvalindo-pdf", so the folder is searched. The uninstallers and
    // the text file are passed over, which leaves this one.
    instalar(instalacao() / "corvalindo-pdf-1.2");
    ASSERT_TRUE(abrir_programa("pdf", "x.pdf", std::nullopt));
    auto argumentos = argumentos_registrados(raiz / "registro");
    ASSERT_TRUE(argumentos);
    EXPECT_EQ(*argumentos, (std::vector<std::string>{(instalacao() / "corvalindo-pdf-1.2").string(), "x.pdf"}));
}

TEST_F(AbrirPrograma, NaoInstalado) {
    const std::string esperado = "O programa não está instalado neste computador.";
    EXPECT_EQ(abrir_programa("pdf", std::nullopt, std::nullopt).error(), esperado);  // no folder
    instalar(instalacao() / "unins000");
    // A folder with nothing suitable gives the same message as a missing folder.
    apoio::gravar(instalacao() / "dados.bin", "x");
    EXPECT_EQ(abrir_programa("pdf", std::nullopt, std::nullopt).error(), esperado);  // nothing to run
    EXPECT_FALSE(fs::exists(raiz / "registro"));
}

TEST_F(AbrirPrograma, FalhaAoIniciarChegaComoTexto) {
    // The path exists but cannot run: it is used and the start fails.
    apoio::gravar(instalacao() / "corvalindo-pdf", "não é programa");
    auto aberto = abrir_programa("pdf", std::nullopt, std::nullopt);
    ASSERT_FALSE(aberto);
    EXPECT_FALSE(aberto.error().empty());
    // A program that is there but cannot start must not be reported as not installed.
    EXPECT_NE(aberto.error(), "O programa não está instalado neste computador.");
    // A zero byte would end the argument early and the program would see just "a", so the start is
    // refused.
    EXPECT_FALSE(iniciar_processo(REGISTRADOR, {std::string("a\0b", 3)}));
}

// Places are filled from the least to the most preferred, and each new file must win over the
// earlier ones: beside the host, another executable in the installation folder, then the exact
// name there.
TEST(LocalizarProgramaPdf, OrdemDosLugares) {
    apoio::PastaTemporaria raiz;
    fs::path instalacao = raiz / "instalacao";
    fs::path propria = raiz / "propria";
    instalar(propria / "corvalindo-pdf");
    EXPECT_EQ(*localizar_programa_pdf(instalacao, propria), propria / "corvalindo-pdf");  // beside the host
    EXPECT_EQ(*localizar_programa_pdf(std::nullopt, propria), propria / "corvalindo-pdf");
    instalar(instalacao / "outro");
    EXPECT_EQ(*localizar_programa_pdf(instalacao, propria), instalacao / "outro");
    instalar(instalacao / "corvalindo-pdf");
    EXPECT_EQ(*localizar_programa_pdf(instalacao, propria), instalacao / "corvalindo-pdf");
    EXPECT_FALSE(localizar_programa_pdf(std::nullopt, raiz / "vazia"));
}

TEST(LocalizarProgramaPdf, PastaDeInstalacao) {
    apoio::Ambiente home("HOME", "/home/ana");
    {
        apoio::Ambiente dados("XDG_DATA_HOME", "/dados");
        EXPECT_EQ(pasta_instalacao_pdf(), fs::path("/dados/Corvalindo PDF e Selarium"));
    }
    // Unset, empty and relative values are treated alike: the folder under HOME is used.
    for (std::optional<std::string> invalido : {std::optional<std::string>{}, std::optional<std::string>{""},
                                                std::optional<std::string>{"relativo"}}) {
        apoio::Ambiente dados("XDG_DATA_HOME", invalido);
        EXPECT_EQ(pasta_instalacao_pdf(), fs::path("/home/ana/.local/share/Corvalindo PDF e Selarium"));
    }
    apoio::Ambiente dados("XDG_DATA_HOME", std::nullopt);
    apoio::Ambiente sem("HOME", std::nullopt);
    // Without either variable there is no base folder, so the result is empty and not a relative
    // path.
    EXPECT_EQ(pasta_instalacao_pdf(), std::nullopt);
}

TEST(LocalizarExecutavel, Regras) {
    auto entrada = [](std::string nome, bool executavel = true) {
        return EntradaPasta{fs::path("/p") / nome, nome, executavel};
    };
    // Uninstallers are recognised whatever the case of their letters.
    EXPECT_EQ(localizar_executavel({entrada("Uninstall.sh"), entrada("UNINS000"), entrada("programa")}),
              fs::path("/p/programa"));
    // The first suitable entry in the given order wins, so "b" is chosen before "a"; there is no
    // sorting.
    EXPECT_EQ(localizar_executavel({entrada("leia-me", false), entrada("b"), entrada("a")}), fs::path("/p/b"));
    // An entry whose name is not available as text is skipped, even though it is executable.
    EXPECT_EQ(localizar_executavel({EntradaPasta{"/p/\xff", std::nullopt, true}}), std::nullopt);
    // The uninstaller's mark counts in the middle of a name too, not just at its start.
    EXPECT_EQ(localizar_executavel({entrada("desinstalar-uninstaller")}), std::nullopt);
    EXPECT_EQ(localizar_executavel({}), std::nullopt);
}

}  // namespace
}  // namespace corvalindo_sistema
