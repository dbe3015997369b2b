#pragma once
// The shell's plugins that the pages use: file system, paths, opener rules,
// updater rules. This header holds the platform-free half; the GTK half
// (dialogs, window, launching, HTTPS, restart) is in src/shell/linux.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.hpp"
#include "sistema/arquivo.hpp"

namespace corvalindo_shell {

// ---- file bytes through the app scheme -------------------------------------

// Prefix of the scheme path that moves file bytes: "/__fs/<ticket>".
inline constexpr std::string_view ROTA_TRANSFERENCIA = "/__fs/";

// One pending move of file bytes between the page and a file.
struct Transferencia {
    enum class Tipo { ler, gravar };
    Tipo tipo = Tipo::ler;
    std::string caminho;
    bool anexar = false;
};

// One-time tickets for file transfers. A ticket is handed out only through
// the page channel (token and permission list checked there), is random,
// serves one request and expires when unused.
class Transferencias {
public:
    static constexpr std::chrono::seconds VALIDADE{60};
    std::string emitir(Transferencia t);
    // The transfer of `bilhete`, taken out of the table; none when unknown,
    // used or expired.
    std::optional<Transferencia> tomar(std::string_view bilhete);

private:
    struct Entrada {
        Transferencia transferencia;
        std::chrono::steady_clock::time_point limite;
    };
    std::mutex m_trava;
    std::map<std::string, Entrada, std::less<>> m_pendentes;
};

// A file being written: replaced whole through a temporary file in the same
// folder and a rename at the end (corvalindo_sistema::Substituicao), or
// appended to in place. Dropped without concluir(), the temporary is
// removed and the old file stays as it was.
class GravacaoArquivo {
public:
    static corvalindo_office_lib::Resultado<std::unique_ptr<GravacaoArquivo>> abrir(const std::string& caminho,
                                                                                   bool anexar);
    ~GravacaoArquivo();
    GravacaoArquivo(const GravacaoArquivo&) = delete;
    GravacaoArquivo& operator=(const GravacaoArquivo&) = delete;

    int descritor() const;
    corvalindo_office_lib::Resultado<void> escrever(std::string_view bytes);
    // Flushes to disk and puts the file in place.
    corvalindo_office_lib::Resultado<void> concluir();

private:
    GravacaoArquivo() = default;
    std::string m_caminho;  // as the page named it, for the error texts
    std::unique_ptr<corvalindo_sistema::Substituicao> m_substituicao;  // null when appending
    int m_fd = -1;                                                     // when appending
};

corvalindo_office_lib::Resultado<void> gravar_arquivo(const std::string& caminho, std::string_view bytes, bool anexar);

// The Portuguese text of a failed file operation on `caminho`: the
// system's error number, or the reason in words.
std::string erro_arquivo(std::string_view acao, std::string_view caminho, int codigo);
std::string erro_arquivo(std::string_view acao, std::string_view caminho, std::string_view motivo);

// Largest file the fs plugin reads into the page.
inline constexpr std::size_t LIMITE_LEITURA = std::size_t{1} << 30;

// Opens a document for reading without blocking: only a regular file of at
// most LIMITE_LEITURA bytes (a FIFO, a device or /dev/zero is refused). The
// descriptor, or -1 with `erro` holding the Portuguese text.
int abrir_documento(const std::string& caminho, std::string& erro);

// Whether a normalised absolute path lies in the fs scope (glob patterns:
// "**" any run of characters, "*" and "?" within one name). no_escopo()
// of an empty list is false; the fs plugin checks only a configured scope.
bool padrao_casa(std::string_view padrao, std::string_view caminho);
bool no_escopo(std::string_view caminho, const std::vector<std::string>& escopo);

// An absolute path as the system reaches it, every link on the way resolved
// (the last name too when `seguir_ultimo`); names not yet there are kept.
// Empty for a loop of links. no_escopo_fisico checks that path.
std::string caminho_fisico(const std::string& caminho, bool seguir_ultimo);
bool no_escopo_fisico(const std::string& caminho, const std::vector<std::string>& escopo, bool seguir_ultimo);

// The user's home folder, or none.
std::optional<std::string> pasta_pessoal();

// Runs file work (reads of the fs plugin, file transfers) away from the
// main thread.
using ExecutorArquivos = std::function<void(std::function<void()>)>;

// `threads` worker threads that run file work in arrival order. Work still
// queued when the last copy goes (the program ends) is dropped.
ExecutorArquivos executor_de_arquivos(unsigned threads);
inline constexpr unsigned THREADS_ARQUIVOS = 2;

// "fs": exists, mkdir, read_dir, read_file, read_text_file, write_file,
// write_text_file, remove, rename, stat. read_file and write_file answer
// {bilhete}; the bytes then move through the scheme (ROTA_TRANSFERENCIA).
// read_file and read_text_file run through `executor` (empty: threads of
// the plugin's own).
Plugin plugin_fs(std::shared_ptr<Transferencias> transferencias, ExecutorArquivos executor = {});

// ---- paths -----------------------------------------------------------------

// POSIX path texts, in the manner of the usual path helpers of scripts.
namespace caminhos {
std::string normalizar(std::string_view p);
std::string juntar(const std::vector<std::string>& partes);
std::string resolver(const std::vector<std::string>& partes, std::string_view atual);
std::string nome_base(std::string_view p, std::string_view extensao = {});
std::string pasta_de(std::string_view p);
std::string extensao(std::string_view p);  // with the dot: ".docx"; "" when none
bool absoluto(std::string_view p);
}  // namespace caminhos

// "path": basename, dirname, extname, join, normalize, resolve, is_absolute,
// resolve_directory ("home", "temp", "data", "config", "cache").
Plugin plugin_caminho();

// ---- opener and updater rules ----------------------------------------------

// Whether the opener may hand `url` to the desktop: its scheme must be one of
// the configured patterns ("mailto:*", "https://*", ...), letter case ignored.
bool url_permitida(std::string_view url, const std::vector<std::string>& padroes);

// The address as it goes to the desktop: a mailto: address keeps only the
// fields of a message (to, subject, body, cc, bcc); any other is unchanged.
std::string endereco_para_o_sistema(std::string_view url);

// Compares two version texts "1.2.3" (a leading "v" and a "-pre" suffix
// allowed; a pre-release sorts before its release). None when either text
// is not a version.
std::optional<int> comparar_versoes(std::string_view a, std::string_view b);

// The update the manifest offers over `versao_atual`: {version,
// currentVersion, date, body}, null when it is not newer, or the error text
// of a manifest that cannot be read.
corvalindo_office_lib::Resultado<json> avaliar_manifesto(std::string_view texto, std::string_view versao_atual);

}  // namespace corvalindo_shell
