/*
 * Checks the choice of default program by file type and the installation of desktop entries and
 * icons. main() builds a private set of XDG folders with one installed entry and one earlier
 * choice, and the tests then work on that shared state. They depend on running in the order
 * written: the lookup before any choice needs the untouched list, and the entry test expects the
 * path that main() installed.
 */
#include "sistema/padrao.hpp"

#include <gio/gio.h>
#include <glib.h>

#include <gtest/gtest.h>

#include "apoio.hpp"

namespace corvalindo_sistema {
namespace {

namespace fs = std::filesystem;

// GIO reads the XDG folders once, so the whole program runs against a
// private set made in main() before anything touches GIO.
apoio::PastaTemporaria* xdg = nullptr;

// Both folder names must match the ones main() puts in the environment, and neither function may
// be called before main() has set `xdg`.
fs::path configuracao() { return xdg->caminho() / "config"; }
fs::path aplicativos() { return xdg->caminho() / "dados" / "applications"; }

TEST(Padrao, ExtensoesPermitidas) {
    for (const char* ext : {"pdf", "docx", "xlsx", "pptx"}) EXPECT_TRUE(extensao_padrao_permitida(ext)) << ext;
    // The match is exact: upper case, a leading dot or a trailing space is enough for a refusal,
    // and lookup and choice must agree on it.
    for (const char* ext : {"PDF", ".pdf", "doc", "txt", "", "pdf "}) {
        EXPECT_FALSE(extensao_padrao_permitida(ext)) << ext;
        EXPECT_EQ(ext_padrao(ext), std::nullopt) << ext;
        auto escolha = escolher_padrao(ext);
        ASSERT_FALSE(escolha) << ext;
        EXPECT_EQ(escolha.error(), "tipo de arquivo não permitido");
    }
}

TEST(Padrao, ConsultaETrocaOProgramaPadrao) {
    // Before any choice: the program the user's mimeapps.list names.
    EXPECT_EQ(ext_padrao("pdf"), "outro-leitor.desktop");
    auto escolha = escolher_padrao("pdf");
    ASSERT_TRUE(escolha) << escolha.error();
    // Asked again in the same process, the lookup must already see the new choice.
    EXPECT_EQ(ext_padrao("pdf"), "quorvane.pdf.desktop");
    std::string lista = apoio::ler(configuracao() / "mimeapps.list");
    // The choice also has to reach the user's own file, where other programs look for it.
    EXPECT_NE(lista.find("application/pdf=quorvane.pdf.desktop"), std::string::npos) << lista;
}

TEST(Padrao, SemProgramaParaOTipo) {
    // No entry set up here declares the presentation type, so there is no default to report.
    EXPECT_EQ(ext_padrao("pptx"), std::nullopt);
    // The word processor's entry is not installed here.
    auto escolha = escolher_padrao("docx");
    ASSERT_FALSE(escolha);
    EXPECT_EQ(escolha.error(), "O programa não está instalado neste computador.");
}

TEST(Padrao, InstalarEntrada) {
    // main() installed the PDF program's entry; installing again keeps it.
    fs::path entrada = aplicativos() / "quorvane.pdf.desktop";
    // The modification time shows whether the file was written again, which equal content alone
    // could not.
    auto antes = fs::last_write_time(entrada);
    auto instalada = instalar_entrada_desktop("pdf", "/bin/true");
    ASSERT_TRUE(instalada) << instalada.error();
    EXPECT_EQ(*instalada, entrada);
    EXPECT_EQ(fs::last_write_time(entrada), antes);
    // The expected text comes from conteudo_desktop, so this checks the writing; the wording
    // itself is fixed in EntradasDesktop.
    EXPECT_EQ(apoio::ler(entrada), *conteudo_desktop("pdf", "/bin/true"));
    // A new path replaces the entry.
    ASSERT_TRUE(instalar_entrada_desktop("pdf", "/usr/bin/true"));
    EXPECT_EQ(apoio::ler(entrada), *conteudo_desktop("pdf", "/usr/bin/true"));
    EXPECT_EQ(fs::status(entrada).permissions(), fs::perms(0644));  // not the temporary file's 0600
    // An unknown program code is refused and must leave no file, which the count below confirms.
    EXPECT_FALSE(instalar_entrada_desktop("texto", "/bin/true"));
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(aplicativos())) ++arquivos;
    EXPECT_EQ(arquivos, 2);  // the two entries, no temporary file left
}

TEST(Padrao, InstalarIcones) {
    fs::path origem = xdg->caminho() / "icones-pdf";
    // The "@2x" file is a 128-pixel icon at double scale, so it belongs in the 256x256 folder.
    const std::pair<const char*, const char*> tamanhos[] = {
        {"32x32.png", "32x32"}, {"128x128.png", "128x128"}, {"128x128@2x.png", "256x256"}};
    // The content names the target folder, so an icon copied to the wrong size would be noticed.
    for (const auto& [arquivo, pasta] : tamanhos) apoio::gravar(origem / arquivo, std::string("png ") + pasta);
    auto instalados = instalar_icones("pdf", origem);
    ASSERT_TRUE(instalados) << instalados.error();
    ASSERT_EQ(instalados->size(), 3u);
    for (const auto& [arquivo, pasta] : tamanhos) {
        // Where the icon theme looks for the name the entry gives (Icon=quorvane.pdf).
        fs::path destino = xdg->caminho() / "dados" / "icons" / "hicolor" / pasta / "apps" / "quorvane.pdf.png";
        EXPECT_EQ(apoio::ler(destino), std::string("png ") + pasta) << pasta;
        EXPECT_EQ(fs::status(destino).permissions(), fs::perms(0644)) << pasta;
    }
    // The line breaks on both sides make the search match the whole line and not a part of a
    // longer name.
    EXPECT_NE(conteudo_desktop("pdf", "/bin/true")->find("\nIcon=quorvane.pdf\n"), std::string::npos);
    fs::path grande = xdg->caminho() / "dados" / "icons" / "hicolor" / "256x256" / "apps" / "quorvane.pdf.png";
    auto antes = fs::last_write_time(grande);
    ASSERT_TRUE(instalar_icones("pdf", origem));
    // Installing the same icons again leaves the existing file untouched.
    EXPECT_EQ(fs::last_write_time(grande), antes);
    // Refusals.
    fs::remove(origem / "128x128.png");
    // One missing size makes the call fail, and the error names the file that was not found.
    auto falta = instalar_icones("pdf", origem);
    ASSERT_FALSE(falta);
    EXPECT_EQ(falta.error(), "ícone não encontrado: " + (origem / "128x128.png").string());
    EXPECT_FALSE(instalar_icones("texto", origem));
}

TEST(Padrao, EntradasDesktop) {
    ASSERT_EQ(programas_desktop().size(), 4u);
    for (const auto& programa : programas_desktop()) {
        // The path contains a space, a percent sign, quotes, a dollar sign and a backslash, which
        // the Exec line must carry through several layers of escaping.
        auto conteudo = conteudo_desktop(programa.codigo, "/opt/Corvalindo 100%/bin/\"x\"$y\\z");
        ASSERT_TRUE(conteudo) << conteudo.error();
        GKeyFile* arquivo = g_key_file_new();
        ASSERT_TRUE(g_key_file_load_from_data(arquivo, conteudo->c_str(), conteudo->size(), G_KEY_FILE_NONE, nullptr));
        // Unquoted by the desktop's own rules, the Exec line gives back the path.
        gchar* exec = g_key_file_get_string(arquivo, "Desktop Entry", "Exec", nullptr);
        std::string linha = exec;
        g_free(exec);
        ASSERT_TRUE(linha.ends_with(" " + std::string(programa.campo_arquivos))) << linha;
        // Cuts the final space and the two-character field code, such as " %F", and leaves the
        // quoted path.
        linha.resize(linha.size() - 3);
        std::string sem_percentual;
        // Turns a doubled percent sign back into one, so "100%%" becomes "100%". The key file's
        // escapes were undone by the read above; shell quoting comes last.
        for (std::size_t i = 0; i < linha.size(); ++i) {
            sem_percentual += linha[i];
            if (linha[i] == '%' && i + 1 < linha.size() && linha[i + 1] == '%') ++i;
        }
        gchar** argv = nullptr;
        ASSERT_TRUE(g_shell_parse_argv(sem_percentual.c_str(), nullptr, &argv, nullptr)) << sem_percentual;
        EXPECT_STREQ(argv[0], "/opt/Corvalindo 100%/bin/\"x\"$y\\z");
        // A single argument proves that the space in the path did not split it.
        EXPECT_EQ(argv[1], nullptr);
        g_strfreev(argv);
        gchar* nome = g_key_file_get_string(arquivo, "Desktop Entry", "Name", nullptr);
        EXPECT_EQ(std::string(nome), std::string(programa.nome));
        g_free(nome);
        gsize quantidade = 0;
        gchar** tipos = g_key_file_get_string_list(arquivo, "Desktop Entry", "MimeType", &quantidade, nullptr);
        ASSERT_EQ(quantidade, programa.tipos_mime.size());
        // The first type listed must be the one for the program's own default extension.
        EXPECT_EQ(std::string(tipos[0]), std::string(*tipo_mime(programa.extensao_padrao)));
        g_strfreev(tipos);
        g_key_file_free(arquivo);
    }
    EXPECT_FALSE(conteudo_desktop("texto", "/bin/true"));
    // A line break in the path would end the Exec line early, so it is refused.
    EXPECT_FALSE(conteudo_desktop("pdf", "/opt/a\nb"));
    EXPECT_EQ(*conteudo_desktop("pdf", "/usr/bin/corvalindo-pdf"),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Corvalindo PDF e Selarium\n"
              "GenericName=Leitor e assinador de PDF\nExec=/usr/bin/corvalindo-pdf %F\nIcon=quorvane.pdf\n"
              "Terminal=false\nCategories=Office;Viewer;\n"
              "MimeType=application/pdf;application/pkcs7-signature;application/pkcs7-mime;\nStartupNotify=true\n");
}

}  // namespace
}  // namespace corvalindo_sistema

// The environment is set before the first call that may reach GIO. XDG_CURRENT_DESKTOP is removed
// because GIO would also consult lists specific to that desktop.
int main(int argc, char** argv) {
    using namespace corvalindo_sistema;
    ::testing::InitGoogleTest(&argc, argv);
    // Lives until main() returns, so `xdg` stays valid through the whole run.
    apoio::PastaTemporaria pasta;
    xdg = &pasta;
    ::setenv("XDG_DATA_HOME", (pasta.caminho() / "dados").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (pasta.caminho() / "sistema").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pasta.caminho() / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (pasta.caminho() / "config-sistema").c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    // The PDF program's own entry, as the install step writes it, and another
    // reader the user had chosen before.
    if (!instalar_entrada_desktop("pdf", "/bin/true")) return 1;
    apoio::gravar(aplicativos() / "outro-leitor.desktop",
                  "[Desktop Entry]\nType=Application\nName=Outro leitor\nExec=/bin/true %f\nMimeType=application/pdf;\n");
    // Names the other reader as the current choice, which gives the first lookup a known answer.
    apoio::gravar(configuracao() / "mimeapps.list", "[Default Applications]\napplication/pdf=outro-leitor.desktop\n");
    return RUN_ALL_TESTS();
}
