#pragma once
// Replacing a file whole: readers of its folder see the old content or the
// new one, never half of it. Also the bounded reading of small files that
// must never block or flood the host.
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/resultado.hpp"

namespace corvalindo_sistema {

// A new content on its way to `destino`: written into a temporary file
// beside it, put in place by concluir(). The temporary is created with
// `criacao` (less the process's umask), then given exactly `modo` when set.
// Dropped without concluir(), the temporary is removed and `destino` keeps
// its old content. Errors carry the system's text (texto_erro_sistema).
class Substituicao {
public:
    static corvalindo_office_lib::Resultado<std::unique_ptr<Substituicao>> abrir(const std::filesystem::path& destino,
                                                                                mode_t criacao,
                                                                                std::optional<mode_t> modo);
    ~Substituicao();
    Substituicao(const Substituicao&) = delete;
    Substituicao& operator=(const Substituicao&) = delete;

    int descritor() const { return m_fd; }
    corvalindo_office_lib::Resultado<void> escrever(std::string_view dados);
    // Renames the temporary over `destino`. With `duravel`, the content and
    // then the rename are synced to disk first.
    corvalindo_office_lib::Resultado<void> concluir(bool duravel);

private:
    Substituicao() = default;
    std::filesystem::path m_destino;
    std::string m_temporario;
    int m_fd = -1;
};

// Whether `nome` has the shape of a Substituicao's temporary:
// ".<name>.<12 hexadecimal digits>.tmp".
bool nome_de_temporario(std::string_view nome);

// Removes from `pasta` the plain files named like a Substituicao's temporary
// and last modified before `antes_de` (seconds since the epoch); answers how
// many. Substituicao::abrir does it with the time this process started.
int remover_temporarios_velhos(const std::filesystem::path& pasta, std::time_t antes_de);

// Substituicao in one call: `conteudo` becomes the whole of `destino`
// (created 0600, or given `modo`).
corvalindo_office_lib::Resultado<void> substituir_arquivo(const std::filesystem::path& destino,
                                                          std::string_view conteudo,
                                                          std::optional<mode_t> modo, bool duravel);

// Writes all bytes to `fd`, going on after short writes and interruptions;
// the errno value on failure, else 0.
int escrever_tudo(int fd, std::string_view dados);

// Block size of file reads and writes: large enough that a 100 MB document
// moves in a hundred system calls.
inline constexpr std::size_t BLOCO_ARQUIVO = std::size_t{1} << 20;

// Why a file cannot be read as a document.
enum class RecusaLeitura { nenhuma, nao_regular, grande_demais };

// Opens `caminho` for reading without ever blocking (a FIFO or a device
// cannot hold the caller) and accepts only a regular file of at most
// `limite` bytes (links are followed). The descriptor, or -1 with errno set
// or `recusa` telling what was refused.
int abrir_para_leitura(const std::string& caminho, std::size_t limite, RecusaLeitura& recusa);

// Reads the whole of an open regular file, at most `limite` bytes (a file
// that grows past the limit meanwhile is refused as too large). Closes `fd`.
corvalindo_office_lib::Resultado<std::string> ler_descritor(int fd, std::size_t limite);

}  // namespace corvalindo_sistema
