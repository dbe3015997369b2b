/*
 * Exercises the shared settings files against a real file system, inside a temporary HOME, and
 * also the Portuguese texts for system errors. The fixture redirects HOME before each of its
 * tests, so the functions under test resolve ".corvalindo" there. The tests then compare what
 * those functions answer with what is on disk: contents, permission bits and the number of
 * entries. HOME belongs to the whole process, so these tests must not run side by side in threads.
 */
#include "sistema/compartilhado.hpp"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>

#include "apoio.hpp"
#include "sistema/erro_sistema.hpp"

namespace corvalindo_sistema {
namespace {

namespace fs = std::filesystem;

class Compartilhado : public ::testing::Test {
protected:
    // Declared before ambiente, which needs its path; destruction runs in reverse, so HOME is
    // restored before the folder disappears.
    apoio::PastaTemporaria home;
    apoio::Ambiente ambiente{"HOME", home.caminho().string()};
    fs::path pasta() const { return home / ".corvalindo"; }
};

mode_t modo(const fs::path& caminho) {
    struct stat info {};
    ::stat(caminho.c_str(), &info);
    // The mask drops the file type: 0100600 becomes 0600. If stat fails, the zeroed struct gives
    // 0, which matches none of the modes expected below.
    return info.st_mode & 07777;
}

TEST_F(Compartilhado, PastaVemDoHome) {
    EXPECT_EQ(pasta_compartilhada(), pasta());
    // An empty HOME must count as no HOME, just like the unset one that follows.
    apoio::Ambiente vazio("HOME", "");
    EXPECT_EQ(pasta_compartilhada(), std::nullopt);
    apoio::Ambiente sem("HOME", std::nullopt);
    EXPECT_EQ(pasta_compartilhada(), std::nullopt);
}

TEST_F(Compartilhado, NomesRecusados) {
    // Real files are put where several of the refused names lead, so that an empty answer comes
    // from the name check and not from a missing file.
    apoio::gravar(pasta() / "certificados.json", "[]");
    apoio::gravar(pasta() / "sub" / "recuperacao.json", "{}");
    apoio::gravar(home / "recuperacao.json", "{}");
    // Covers other case, a trailing space, relative and absolute paths to existing files, and a
    // name with bytes that are not valid UTF-8. The length 19 is 17 letters, the NUL and the "x",
    // so the name goes on after a valid beginning.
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
    // The refused writes must not have reached the files their paths point to.
    EXPECT_EQ(apoio::ler(pasta() / "certificados.json"), "[]");
    EXPECT_EQ(apoio::ler(home / "recuperacao.json"), "{}");
}

TEST_F(Compartilhado, GravaCriandoAPastaPrivadaELeDeVolta) {
    ASSERT_FALSE(fs::exists(pasta()));
    EXPECT_EQ(ler_compartilhado("recuperacao.json"), std::nullopt);  // missing file
    const std::string texto = "{\"intervalo\": 20, \"nome\": \"Conceição\"}\n";
    auto gravado = gravar_compartilhado("recuperacao.json", texto);
    ASSERT_TRUE(gravado) << gravado.error();
    // Folder and file are open to their owner alone, even though the caller asked for no mode.
    EXPECT_EQ(modo(pasta()), 0700u);
    EXPECT_EQ(modo(pasta() / "recuperacao.json"), 0600u);
    EXPECT_EQ(ler_compartilhado("recuperacao.json"), texto);  // unchanged, line feed kept
}

TEST_F(Compartilhado, SubstituiOArquivoInteiroSemDeixarTemporarios) {
    // Long content first: if the next write reused the file without cutting it, the tail of the
    // 5000 letters would show after "[1]".
    ASSERT_TRUE(gravar_compartilhado("certificados.json", std::string(5000, 'a')));
    ::chmod((pasta() / "certificados.json").c_str(), 0644);
    ASSERT_TRUE(gravar_compartilhado("certificados.json", "[1]"));
    EXPECT_EQ(apoio::ler(pasta() / "certificados.json"), "[1]");
    // The mode was loosened to 0644 before the second write, so 0600 shows that a replaced file
    // does not inherit the old mode.
    EXPECT_EQ(modo(pasta() / "certificados.json"), 0600u);
    ASSERT_TRUE(gravar_compartilhado("certificados.json", ""));
    // An empty file is a value of its own, distinct from the none given for a missing file.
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
    // Exceeding the size limit raises SIGXFSZ, which kills the process by default; when ignored,
    // the write fails with an error instead. The loop tries both ways to be interrupted.
    for (bool ignorar_sinal : {false, true}) {
        pid_t filho = ::fork();
        ASSERT_GE(filho, 0);
        // The limit is set in the child, so the parent can still write. The child leaves through
        // _exit, which skips the destructors that would remove the folder the parent goes on to
        // read.
        if (filho == 0) {
            if (ignorar_sinal) ::signal(SIGXFSZ, SIG_IGN);
            rlimit limite{100, 100};
            ::setrlimit(RLIMIT_FSIZE, &limite);
            // 4096 bytes against a limit of 100, so the write cannot complete.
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
    // Writing creates a private folder but does not tighten an existing one; that is left to
    // proteger_pasta_compartilhada.
    EXPECT_EQ(modo(pasta()), 0755u);
}

TEST_F(Compartilhado, LeituraDevolveNadaParaBytesInvalidos) {
    // 0xC3 opens a two-byte sequence, and 0x28 is not a continuation byte, so the text is invalid
    // UTF-8.
    apoio::gravar(pasta() / "certificados.json", "[\"\xc3\x28\"]");
    EXPECT_EQ(ler_compartilhado("certificados.json"), std::nullopt);
    apoio::gravar(pasta() / "certificados.json", std::string("a\0b", 3));  // NUL is valid UTF-8
    EXPECT_EQ(ler_compartilhado("certificados.json"), std::string("a\0b", 3));
    fs::remove(pasta() / "certificados.json");
    fs::create_directories(pasta() / "certificados.json");  // a folder is unreadable as a file
    EXPECT_EQ(ler_compartilhado("certificados.json"), std::nullopt);
}

TEST_F(Compartilhado, LeituraSoDeArquivoComumPequenoSemEsperar) {
    fs::create_directories(pasta());
    // A FIFO nobody writes to would block an ordinary open for good.
    ASSERT_EQ(::mkfifo((pasta() / "certificados.json").c_str(), 0600), 0);
    EXPECT_EQ(ler_compartilhado("certificados.json"), std::nullopt);
    // The link leads to a device that never ends; reading until end of file would not return.
    fs::create_symlink("/dev/zero", pasta() / "recuperacao.json");
    EXPECT_EQ(ler_compartilhado("recuperacao.json"), std::nullopt);
    fs::remove(pasta() / "recuperacao.json");
    // The limit is inclusive: one byte more gives none, while exactly LIMITE_COMPARTILHADO bytes
    // are read whole.
    apoio::gravar(pasta() / "recuperacao.json", std::string(LIMITE_COMPARTILHADO + 1, 'a'));
    EXPECT_EQ(ler_compartilhado("recuperacao.json"), std::nullopt);
    apoio::gravar(pasta() / "recuperacao.json", std::string(LIMITE_COMPARTILHADO, 'a'));
    EXPECT_EQ(ler_compartilhado("recuperacao.json")->size(), LIMITE_COMPARTILHADO);
}

TEST_F(Compartilhado, PastaAbertaVoltaASerPrivadaNoInicio) {
    EXPECT_FALSE(proteger_pasta_compartilhada());  // missing: nothing to do
    fs::create_directories(pasta());
    ::chmod(pasta().c_str(), 0755);
    // True means the mode was changed; the second call finds 0700 already in place and answers
    // false.
    EXPECT_TRUE(proteger_pasta_compartilhada());
    EXPECT_EQ(modo(pasta()), 0700u);
    EXPECT_FALSE(proteger_pasta_compartilhada());

    // A link is left alone, and so is what it points to.
    apoio::PastaTemporaria outra;
    fs::create_directories(outra / "alvo");
    ::chmod((outra / "alvo").c_str(), 0755);
    fs::create_directory_symlink(outra / "alvo", outra / ".corvalindo");
    apoio::Ambiente falso("HOME", outra.caminho().string());
    EXPECT_FALSE(proteger_pasta_compartilhada());
    EXPECT_EQ(modo(outra / "alvo"), 0755u);
}

TEST(ErroSistema, TextosEmPortugues) {
    struct Caso {
        int numero;
        const char* texto;
    } casos[] = {
        {ENOENT, "arquivo ou pasta não encontrado"},
        {ENOTDIR, "parte do caminho não é uma pasta"},
        {ENOSPC, "não há espaço livre no disco"},
        {EACCES, "permissão negada"},
        {99999, "erro do sistema (código 99999)"},
    };
    // A number without its own text, here 99999, falls back to a general one that shows the code.
    for (const auto& c : casos) EXPECT_EQ(texto_erro_sistema(c.numero), c.texto) << c.numero;

    GError* erro = nullptr;
    gchar* conteudo = nullptr;
    // File errors and spawn errors belong to different GLib domains; both must end in the same
    // text for a missing path.
    EXPECT_FALSE(g_file_get_contents("/nao/existe", &conteudo, nullptr, &erro));
    EXPECT_EQ(texto_erro_glib(erro), "arquivo ou pasta não encontrado");
    // Also resets the pointer to null, which GLib requires before the variable can receive another
    // error.
    g_clear_error(&erro);
    gchar* argv[] = {const_cast<gchar*>("/nao/existe/programa"), nullptr};
    EXPECT_FALSE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &erro));
    EXPECT_EQ(texto_erro_glib(erro), "arquivo ou pasta não encontrado");
    g_clear_error(&erro);
    // An error from an unknown domain must not leak its English message, so the general text is
    // expected.
    erro = g_error_new_literal(g_quark_from_static_string("outro"), 1, "English text");
    EXPECT_EQ(texto_erro_glib(erro), "erro do sistema");
    g_error_free(erro);
}

TEST_F(Compartilhado, SemPastaPessoal) {
    apoio::Ambiente sem("HOME", std::nullopt);
    // Reading reports a missing home as none, the same as a missing file; only writing explains
    // the reason.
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
        // The path would be HOME/.corvalindo with HOME a plain file, so the system reports that a
        // component is not a folder.
        EXPECT_EQ(gravado.error(), "parte do caminho não é uma pasta");
    }
    // The shared folder's name is taken by a file.
    {
        apoio::PastaTemporaria outra;
        apoio::gravar(outra / ".corvalindo", "x");
        apoio::Ambiente falso("HOME", outra.caminho().string());
        auto gravado = gravar_compartilhado("certificados.json", "[]");
        ASSERT_FALSE(gravado);
        EXPECT_EQ(gravado.error(), "parte do caminho não é uma pasta");
    }
    // The name is taken by a folder: the rename fails and the old entry stays.
    fs::create_directories(pasta() / "recuperacao.json" / "dentro");
    auto gravado = gravar_compartilhado("recuperacao.json", "{}");
    ASSERT_FALSE(gravado);
    EXPECT_EQ(gravado.error(), "é uma pasta");
    // The folder and its content must survive the failed write.
    EXPECT_TRUE(fs::is_directory(pasta() / "recuperacao.json" / "dentro"));
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta())) ++arquivos;
    EXPECT_EQ(arquivos, 1);  // the temporary file was removed
}

}  // namespace
}  // namespace corvalindo_sistema
