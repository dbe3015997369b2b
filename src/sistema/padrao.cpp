/*
 * Registers the programs with the user's desktop and reads or sets which one opens a document
 * type. One static table feeds the entry text, the icon names and the choice of a default.
 * Installing builds the content, compares it with what is on disk and writes only on a difference.
 * Choosing a default goes from extension to table row to desktop id, and works only once GIO can
 * find that entry.
 */
#include "sistema/padrao.hpp"

#include <algorithm>
#include <cerrno>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "sistema/arquivo.hpp"
#include "sistema/erro_sistema.hpp"
#include "sistema/programa.hpp"

namespace corvalindo_sistema {

using corvalindo_office_lib::falha;

namespace {

// Shared by the program table and tipo_mime, so the type an entry declares is the same one its
// default is looked up and set under.
constexpr std::string_view MIME_DOCX = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
constexpr std::string_view MIME_XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
constexpr std::string_view MIME_PPTX = "application/vnd.openxmlformats-officedocument.presentationml.presentation";
constexpr std::string_view MIME_PDF = "application/pdf";

// The pointer refers into the static table, so it stays valid after the call.
const ProgramaDesktop* programa_por_extensao(std::string_view ext) {
    for (const auto& programa : programas_desktop())
        if (programa.extensao_padrao == ext) return &programa;
    return nullptr;
}

// One argument of an Exec line: quoted when it holds a reserved character,
// with ", `, $ and \ escaped inside the quotes.
std::string citar_argumento_exec(std::string_view argumento) {
    // All of these force the quotes, but only four also need a backslash inside them. A space
    // gives "/opt/meu app/x" in quotes with nothing escaped. A percent sign is absent because
    // escapar_valor_exec deals with it.
    constexpr std::string_view RESERVADOS = " \t\n\"'\\><~|&;$*?#()`";
    if (argumento.find_first_of(RESERVADOS) == std::string_view::npos) return std::string(argumento);
    std::string citado = "\"";
    for (char c : argumento) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') citado += '\\';
        citado += c;
    }
    citado += '"';
    return citado;
}

// A value of the desktop-entry file: backslashes doubled (string escapes),
// and for Exec a literal % doubled (field codes).
std::string escapar_valor_exec(std::string_view valor) {
    std::string resultado;
    for (char c : valor) {
        if (c == '\\') resultado += "\\\\";
        else if (c == '%') resultado += "%%";
        else resultado += c;
    }
    return resultado;
}

}  // namespace

// These four must each have a row in programas_desktop and a type in tipo_mime: escolher_padrao
// dereferences both results with no check of its own once this test has passed.
bool extensao_padrao_permitida(std::string_view ext) {
    return ext == "pdf" || ext == "docx" || ext == "xlsx" || ext == "pptx";
}

const std::vector<ProgramaDesktop>& programas_desktop() {
    // Built on the first call and kept until the program ends, which lets callers hold pointers
    // and iterators into it. The fields are views, so whatever a row names must live as long.
    static const std::vector<ProgramaDesktop> PROGRAMAS = {
        {"zevud", "Corvalindo Zevud", "Processador de texto", "corvalindo-zevud", "docx", "Office;WordProcessor;", "%f",
         {MIME_DOCX, "application/vnd.openxmlformats-officedocument.wordprocessingml.template", "application/msword",
          "application/msword-template", "text/plain"}},
        {"vadevira", "Corvalindo Vadevira", "Planilha eletrônica", "corvalindo-vadevira", "xlsx",
         "Office;Spreadsheet;", "%f", {MIME_XLSX, "text/csv"}},
        {"slide", "Corvalindo Slide", "Apresentações", "corvalindo-slide", "pptx", "Office;Presentation;", "%f",
         {MIME_PPTX}},
        {"pdf", NOME_PRODUTO_PDF, "Leitor e assinador de PDF", EXECUTAVEL_PDF, "pdf", "Office;Viewer;", "%F",
         {MIME_PDF, "application/pkcs7-signature", "application/pkcs7-mime"}},
    };
    return PROGRAMAS;
}

// Both the file name written at installation and the id looked up by escolher_padrao, so the two
// must keep coming from here.
std::string id_desktop(std::string_view codigo) { return "quorvane." + std::string(codigo) + ".desktop"; }

// Narrower than the table's type lists: "csv" gives none, although a program registers text/csv.
std::optional<std::string_view> tipo_mime(std::string_view ext) {
    if (ext == "pdf") return MIME_PDF;
    if (ext == "docx") return MIME_DOCX;
    if (ext == "xlsx") return MIME_XLSX;
    if (ext == "pptx") return MIME_PPTX;
    return std::nullopt;
}

Resultado<std::string> conteudo_desktop(std::string_view codigo, std::string_view executavel) {
    auto programa = std::find_if(programas_desktop().begin(), programas_desktop().end(),
                                 [&](const ProgramaDesktop& p) { return p.codigo == codigo; });
    if (programa == programas_desktop().end()) return falha("programa desconhecido");
    // A newline in the path would end the Exec line and start another key. The cast matters where
    // char is signed: the UTF-8 byte 0xC3 would be -61 and wrongly count as below 0x20.
    if (std::any_of(executavel.begin(), executavel.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return falha("caminho do programa com caractere de controle");
    std::string texto = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    texto += "Name=" + std::string(programa->nome) + "\n";
    texto += "GenericName=" + std::string(programa->descricao) + "\n";
    // Quoting comes first because a reader undoes the two layers in reverse: /a$b becomes "/a\$b"
    // in quotes, then "/a\\$b". The field code is added after the escaping, or its percent sign
    // would be doubled and no file would be passed.
    texto += "Exec=" + escapar_valor_exec(citar_argumento_exec(executavel)) + " " +
             std::string(programa->campo_arquivos) + "\n";
    texto += "Icon=quorvane." + std::string(programa->codigo) + "\n";
    texto += "Terminal=false\n";
    texto += "Categories=" + std::string(programa->categorias) + "\n";
    texto += "MimeType=";
    // Each type carries its own semicolon, the last one too; the line break that ends this list
    // comes with the next key.
    for (auto tipo : programa->tipos_mime) texto += std::string(tipo) + ";";
    texto += "\nStartupNotify=true\n";
    return texto;
}

Resultado<std::filesystem::path> instalar_entrada_desktop(std::string_view codigo, std::string_view executavel) {
    // Built before any folder is created, so an unknown code or a refused path leaves the disk
    // untouched.
    auto conteudo = conteudo_desktop(codigo, executavel);
    if (!conteudo) return falha(conteudo.error());
    auto dados = pasta_dados_usuario();
    if (!dados) return falha("sem pasta pessoal");
    std::filesystem::path pasta = *dados / "applications";
    std::filesystem::path destino = pasta / id_desktop(codigo);
    if (g_mkdir_with_parents(pasta.c_str(), 0755) != 0) return falha(texto_erro_sistema(errno));

    gchar* atual = nullptr;
    gsize tamanho = 0;
    // A failed read, as on the first installation, is no error: it falls through to the write.
    if (g_file_get_contents(destino.c_str(), &atual, &tamanho, nullptr)) {
        bool igual = std::string_view(atual, tamanho) == *conteudo;
        g_free(atual);
        if (igual) return destino;
    }
    // Whole or not at all: a desktop reading the folder meanwhile never sees
    // half an entry.
    if (auto r = substituir_arquivo(destino, *conteudo, 0644, false); !r) return falha(r.error());
    return destino;
}

namespace {

// Writes `conteudo` to `destino` (0644) unless it already holds exactly that.
Resultado<void> gravar_se_mudou(const std::filesystem::path& destino, std::string_view conteudo) {
    gchar* atual = nullptr;
    gsize tamanho = 0;
    if (g_file_get_contents(destino.c_str(), &atual, &tamanho, nullptr)) {
        bool igual = std::string_view(atual, tamanho) == conteudo;
        g_free(atual);
        if (igual) return {};
    }
    return substituir_arquivo(destino, conteudo, 0644, false);
}

}  // namespace

// Stops at the first failure and does not undo the sizes already copied; a later run finds those
// equal and skips them.
Resultado<std::vector<std::filesystem::path>> instalar_icones(std::string_view codigo,
                                                              const std::filesystem::path& pasta_icones) {
    if (std::none_of(programas_desktop().begin(), programas_desktop().end(),
                     [&](const ProgramaDesktop& p) { return p.codigo == codigo; }))
        return falha("programa desconhecido");
    auto dados = pasta_dados_usuario();
    if (!dados) return falha("sem pasta pessoal");
    struct Tamanho {
        const char* origem;
        const char* pasta;
    };
    // An "@2x" image has twice the pixels of its nominal size, so 128x128@2x belongs in the
    // 256x256 folder.
    static constexpr Tamanho TAMANHOS[] = {{"32x32.png", "32x32"}, {"128x128.png", "128x128"}, {"128x128@2x.png", "256x256"}};
    std::vector<std::filesystem::path> instalados;
    for (const auto& t : TAMANHOS) {
        auto origem = pasta_icones / t.origem;
        gchar* bytes = nullptr;
        gsize tamanho = 0;
        if (!g_file_get_contents(origem.c_str(), &bytes, &tamanho, nullptr))
            return falha("ícone não encontrado: " + origem.string());
        // Copied with its length, since PNG data contains NUL bytes that would cut a plain C
        // string short.
        std::string conteudo(bytes, tamanho);
        g_free(bytes);
        std::filesystem::path pasta = *dados / "icons" / "hicolor" / t.pasta / "apps";
        if (g_mkdir_with_parents(pasta.c_str(), 0755) != 0) return falha(texto_erro_sistema(errno));
        auto destino = pasta / ("quorvane." + std::string(codigo) + ".png");
        if (auto r = gravar_se_mudou(destino, conteudo); !r) return falha(r.error());
        // Also lists the files that were already equal and not rewritten.
        instalados.push_back(destino);
    }
    return instalados;
}

std::optional<std::string> ext_padrao(std::string_view ext) {
    auto tipo = tipo_mime(ext);
    if (!extensao_padrao_permitida(ext) || !tipo) return std::nullopt;
    // The string copy supplies the ending NUL that a view does not promise, and lives until the
    // call returns. FALSE also admits programs that cannot take URIs.
    GAppInfo* app = g_app_info_get_default_for_type(std::string(*tipo).c_str(), FALSE);
    if (!app) return std::nullopt;
    std::optional<std::string> id;
    // The id belongs to `app`, so it is copied before the unref. A program without an id gives
    // none.
    if (const char* texto = g_app_info_get_id(app); texto && *texto) id = texto;
    g_object_unref(app);
    return id;
}

Resultado<void> escolher_padrao(std::string_view ext) {
    if (!extensao_padrao_permitida(ext)) return falha("tipo de arquivo não permitido");
    const ProgramaDesktop* programa = programa_por_extensao(ext);
    // Null when no entry with this id is found, which is how a program that was never installed
    // shows up.
    GDesktopAppInfo* app = g_desktop_app_info_new(id_desktop(programa->codigo).c_str());
    if (!app) return falha(std::string(NAO_INSTALADO));
    GError* erro = nullptr;
    gboolean ok = g_app_info_set_as_default_for_type(G_APP_INFO(app), std::string(*tipo_mime(ext)).c_str(), &erro);
    g_object_unref(app);
    if (!ok) {
        // The text is put together before the error it reads from is freed.
        std::string texto = "não foi possível salvar o programa padrão: " + texto_erro_glib(erro);
        if (erro) g_error_free(erro);
        return falha(texto);
    }
    return {};
}

}  // namespace corvalindo_sistema
