/*
 * Finds the PDF program on disk and starts it without waiting for it. The entry point checks the
 * product name, builds the arguments, looks in the install folder and then beside the running
 * executable, and spawns what it found. Nothing is cached: environment and folders are read anew
 * on each call. Failures to find or start the program travel back as text in the Resultado.
 */
#include "sistema/programa.hpp"

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include "sistema/erro_sistema.hpp"
#include "sistema/minusculas.hpp"
#include "sistema/utf8.hpp"

namespace corvalindo_sistema {

using corvalindo_office_lib::falha;
namespace fs = std::filesystem;

std::optional<fs::path> localizar_executavel(const std::vector<EntradaPasta>& entradas) {
    for (const auto& entrada : entradas) {
        if (!entrada.executavel || !entrada.nome || entrada.nome->empty()) continue;
        std::string nome = minusculas(*entrada.nome);
        // "unins000" does not contain "uninstall" and is caught by the prefix test;
        // "my-uninstaller" is caught by the search.
        if (nome.find("uninstall") != std::string::npos || nome.starts_with("unins")) continue;
        return entrada.caminho;
    }
    return std::nullopt;
}

std::optional<std::vector<EntradaPasta>> listar_pasta(const fs::path& pasta) {
    DIR* dir = ::opendir(pasta.c_str());
    if (!dir) return std::nullopt;
    std::vector<EntradaPasta> entradas;
    while (dirent* d = ::readdir(dir)) {
        std::string_view nome = d->d_name;
        if (nome == "." || nome == "..") continue;
        EntradaPasta entrada;
        entrada.caminho = pasta / d->d_name;
        struct stat info {};
        // stat follows links: a link to a program counts as a regular file, and a dangling link is
        // skipped here.
        if (::stat(entrada.caminho.c_str(), &info) != 0) continue;
        // An entry with an undecodable name stays in the list without a name, so
        // localizar_executavel passes over it.
        if (utf8_valido(nome)) entrada.nome = std::string(nome);
        // Folders usually carry the execute bit too, so access alone would let them through.
        entrada.executavel = S_ISREG(info.st_mode) && ::access(entrada.caminho.c_str(), X_OK) == 0;
        entradas.push_back(std::move(entrada));
    }
    ::closedir(dir);
    return entradas;
}

std::optional<fs::path> pasta_dados_usuario() {
    const char* dados = std::getenv("XDG_DATA_HOME");
    if (dados && dados[0] == '/') return fs::path(dados);
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::nullopt;
    return fs::path(home) / ".local" / "share";
}

std::optional<fs::path> pasta_instalacao_pdf() {
    auto dados = pasta_dados_usuario();
    if (!dados) return std::nullopt;
    return *dados / NOME_PRODUTO_PDF;
}

std::optional<fs::path> pasta_executavel_atual() {
    std::error_code erro;
    // The kernel's link names the running binary whatever argv[0] or the working folder say.
    fs::path exe = fs::read_symlink("/proc/self/exe", erro);
    if (erro || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

Resultado<fs::path> localizar_programa_pdf(const std::optional<fs::path>& instalacao,
                                           const std::optional<fs::path>& propria) {
    std::error_code erro;
    if (instalacao) {
        fs::path direto = *instalacao / EXECUTAVEL_PDF;
        // symlink_status looks at the link itself, so even a link with a missing target counts as
        // present and ends the search. A lookup that fails, for instance for lack of permission,
        // reads as absent and the search goes on.
        if (fs::exists(fs::symlink_status(direto, erro))) return direto;
        if (auto entradas = listar_pasta(*instalacao))
            if (auto achado = localizar_executavel(*entradas)) return *achado;
    }
    if (propria) {
        fs::path vizinho = *propria / EXECUTAVEL_PDF;
        if (fs::exists(fs::symlink_status(vizinho, erro))) return vizinho;
    }
    return falha(std::string(NAO_INSTALADO));
}

bool acao_repassada(std::string_view acao) { return acao == "assinar" || acao == "conferir" || acao == "lote"; }

std::vector<std::string> argumentos_programa(const std::optional<std::string>& arquivo,
                                             const std::optional<std::string>& acao) {
    std::vector<std::string> argumentos;
    if (arquivo) argumentos.push_back(*arquivo);
    // An unknown action is dropped without an error; the program then starts with the file alone.
    if (acao && acao_repassada(*acao)) argumentos.push_back(std::string("--acao=") + *acao);
    return argumentos;
}

Resultado<void> iniciar_processo(const fs::path& executavel, const std::vector<std::string>& argumentos) {
    // A NUL cannot travel in an argument: the program would get a cut text.
    for (const auto& argumento : argumentos)
        if (argumento.find('\0') != std::string::npos) return falha("argumento com caractere nulo");
    // Holds borrowed pointers into executavel and argumentos, which must stay unchanged until the
    // spawn returns. For "a.pdf" and "lote" it becomes the program path, "a.pdf", "--acao=lote"
    // and the closing null.
    std::vector<gchar*> argv;
    // The spawn flags do not ask for a PATH search, so this has to be a path, not a bare program
    // name.
    argv.push_back(const_cast<gchar*>(executavel.c_str()));
    for (const auto& argumento : argumentos) argv.push_back(const_cast<gchar*>(argumento.c_str()));
    argv.push_back(nullptr);
    GError* erro = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the program through an
    // intermediate process, so it is reparented and never becomes a zombie
    // of the host; descriptors other than the standard three are closed.
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &erro)) {
        // The text is built before the GError it comes from is freed.
        std::string texto = texto_erro_glib(erro);
        g_error_free(erro);
        return falha(texto);
    }
    return {};
}

Resultado<void> abrir_programa(std::string_view produto, const std::optional<std::string>& arquivo,
                               const std::optional<std::string>& acao) {
    if (produto != "pdf") return falha("programa desconhecido");
    auto argumentos = argumentos_programa(arquivo, acao);
    auto executavel = localizar_programa_pdf(pasta_instalacao_pdf(), pasta_executavel_atual());
    if (!executavel) return falha(executavel.error());
    return iniciar_processo(*executavel, argumentos);
}

}  // namespace corvalindo_sistema
