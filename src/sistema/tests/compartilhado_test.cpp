#include "sistema/compartilhado.hpp"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "apoio.hpp"

namespace corvalindo_sistema {
namespace {

namespace fs = std::filesystem;

class Compartilhado : public ::testing::Test {
protected:
    apoio::PastaTemporaria home;
    apoio::Ambiente ambiente{"HOME", home.caminho().string()};
    fs::path pasta() const { return home / ".corvalindo"; }
};

mode_t modo(const fs::path& caminho) {
    struct stat info {};
    ::stat(caminho.c_str(), &info);
    return info.st_mode & 07777;
}

TEST_F(Compartilhado, PastaVemDoHome) {
    EXPECT_EQ(pasta_compartilhada(), pasta());
    apoio::Ambiente vazio("HOME", "");
    EXPECT_EQ(pasta_compartilhada(), std::nullopt);
    apoio::Ambiente sem("HOME", std::nullopt);
    EXPECT_EQ(pasta_compartilhada(), std::nullopt);
}

TEST_F(Compartilhado, NomesRecusados) {
    apoio::gravar(pasta() / "certificados.json", "[]");
    apoio::gravar(pasta() / "sub" / "recuperacao.json", "{}");
    apoio::gravar(home / "recuperacao.json", "{}");
    const std::string nomes[] = {
        "CERTIFICADOS.JSON", "Recuperacao.json", "certificados.json ", "./certificados.json",
        "../.corvalindo/certificados.json", "sub/recuperacao.json", "../recuperacao.json",
        (pasta() / "certificados.json").string(), "", "outro.json", std::string("certificados.json\0x", 19),
        "recupera\xe7\xe3o.json",
    };
    for (const auto& nome : nomes) {
        EXPECT_FALSE(nome_permitido(nome)) << nome;
        EXPECT_EQ(ler_compartilhado(nome), std::nullopt) << nome;
        auto gravado = gravar_compartilhado(nome, "x");
        ASSERT_FALSE(gravado) << nome;
        EXPECT_EQ(gravado.error(), "nome não permitido");
    }
    EXPECT_EQ(apoio::ler(pasta() / "certificados.json"), "[]");
    EXPECT_EQ(apoio::ler(home / "recuperacao.json"), "{}");
}

TEST_F(Compartilhado, GravaCriandoAPastaPrivadaELeDeVolta) {
    ASSERT_FALSE(fs::exists(pasta()));
    EXPECT_EQ(ler_compartilhado("recuperacao.json"), std::nullopt);  // missing file
    const std::string texto = "{\"intervalo\": 20, \"nome\": \"Conceição\"}\n";
    auto gravado = gravar_compartilhado("recuperacao.json", texto);
    ASSERT_TRUE(gravado) << gravado.error();
    EXPECT_EQ(modo(pasta()), 0700u);
    EXPECT_EQ(modo(pasta() / "recuperacao.json"), 0600u);
    EXPECT_EQ(ler_compartilhado("recuperacao.json"), texto);  // unchanged, line feed kept
}

TEST_F(Compartilhado, SubstituiOArquivoInteiroSemDeixarTemporarios) {
    ASSERT_TRUE(gravar_compartilhado("certificados.json", std::string(5000, 'a')));
    ::chmod((pasta() / "certificados.json").c_str(), 0644);
    ASSERT_TRUE(gravar_compartilhado("certificados.json", "[1]"));
    EXPECT_EQ(apoio::ler(pasta() / "certificados.json"), "[1]");
    EXPECT_EQ(modo(pasta() / "certificados.json"), 0600u);
    ASSERT_TRUE(gravar_compartilhado("certificados.json", ""));
    EXPECT_EQ(ler_compartilhado("certificados.json"), "");
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta())) ++arquivos;
    EXPECT_EQ(arquivos, 1);
}

// A program that dies while writing (here: killed by the file-size limit in
// the middle of the write) leaves the old settings whole, never an empty or
// cut file.
TEST_F(Compartilhado, MorteDuranteAGravacaoPreservaOConteudoAnterior) {
    ASSERT_TRUE(gravar_compartilhado("recuperacao.json", "{\"a\":1}\n"));
    for (bool ignorar_sinal : {false, true}) {
        pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            if (ignorar_sinal) ::signal(SIGXFSZ, SIG_IGN);
            rlimit limite{100, 100};
            ::setrlimit(RLIMIT_FSIZE, &limite);
            auto gravado = gravar_compartilhado("recuperacao.json", std::string(4096, 'z'));
            ::_exit(gravado ? 0 : 3);
        }
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        if (ignorar_sinal) EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 3);  // reported as a failure
        else EXPECT_TRUE(WIFSIGNALED(estado));
        EXPECT_EQ(ler_compartilhado("recuperacao.json"), "{\"a\":1}\n");
    }
}

TEST_F(Compartilhado, PastaExistenteMantemSeuModo) {
    fs::create_directories(pasta());
    ::chmod(pasta().c_str(), 0755);
    ASSERT_TRUE(gravar_compartilhado("certificados.json", "[]"));
    EXPECT_EQ(modo(pasta()), 0755u);
}

TEST_F(Compartilhado, LeituraDevolveNadaParaBytesInvalidos) {
    apoio::gravar(pasta() / "certificados.json", "[\"\xc3\x28\"]");
    EXPECT_EQ(ler_compartilhado("certificados.json"), std::nullopt);
    apoio::gravar(pasta() / "certificados.json", std::string("a\0b", 3));  // NUL is valid UTF-8
    EXPECT_EQ(ler_compartilhado("certificados.json"), std::string("a\0b", 3));
    fs::remove(pasta() / "certificados.json");
    fs::create_directories(pasta() / "certificados.json");  // a folder is unreadable as a file
    EXPECT_EQ(ler_compartilhado("certificados.json"), std::nullopt);
}

TEST_F(Compartilhado, SemPastaPessoal) {
    apoio::Ambiente sem("HOME", std::nullopt);
    EXPECT_EQ(ler_compartilhado("certificados.json"), std::nullopt);
    auto gravado = gravar_compartilhado("certificados.json", "[]");
    ASSERT_FALSE(gravado);
    EXPECT_EQ(gravado.error(), "sem pasta pessoal");
}

TEST_F(Compartilhado, FalhasDoSistemaChegamComoTexto) {
    // HOME is a file: the folder cannot be created.
    apoio::gravar(home / "arquivo", "x");
    {
        apoio::Ambiente falso("HOME", (home / "arquivo").string());
        auto gravado = gravar_compartilhado("certificados.json", "[]");
        ASSERT_FALSE(gravado);
        EXPECT_FALSE(gravado.error().empty());
    }
    // The name is taken by a folder: the rename fails and the old entry stays.
    fs::create_directories(pasta() / "recuperacao.json" / "dentro");
    auto gravado = gravar_compartilhado("recuperacao.json", "{}");
    ASSERT_FALSE(gravado);
    EXPECT_FALSE(gravado.error().empty());
    EXPECT_TRUE(fs::is_directory(pasta() / "recuperacao.json" / "dentro"));
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta())) ++arquivos;
    EXPECT_EQ(arquivos, 1);  // the temporary file was removed
}

}  // namespace
}  // namespace corvalindo_sistema
