/*
 * Lets tests point code at a throwaway folder and inspect what it leaves on disk. Both classes are
 * scope guards: the constructor makes the change and the destructor undoes it, so nested Ambiente
 * objects for one variable unwind in reverse order.
 */
#pragma once
// Small helpers of the tests: a temporary folder removed at the end, an
// environment variable set for one test, files written and read whole.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace apoio {

class PastaTemporaria {
public:
    PastaTemporaria() {
        std::string modelo = (std::filesystem::temp_directory_path() / "sistema-teste-XXXXXX").string();
        // mkdtemp writes the final name over the six X in place, hence the mutable string.
        if (!::mkdtemp(modelo.data())) std::abort();
        m_caminho = modelo;
    }
    ~PastaTemporaria() {
        std::error_code erro;
        // A test may have taken rights away from the folder; without them remove_all could not
        // empty it. The error_code forms keep the destructor from throwing.
        std::filesystem::permissions(m_caminho, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, erro);
        std::filesystem::remove_all(m_caminho, erro);
    }
    // A copy would remove the same folder a second time, perhaps while it is still in use.
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    const std::filesystem::path& caminho() const { return m_caminho; }
    std::filesystem::path operator/(const std::string& nome) const { return m_caminho / nome; }

private:
    std::filesystem::path m_caminho;
};

// Sets (or, with none, removes) a variable and restores it afterwards.
class Ambiente {
public:
    Ambiente(const char* nome, std::optional<std::string> valor) : m_nome(nome) {
        // Copied into a string because a later setenv may invalidate the pointer getenv returned.
        if (const char* antes = std::getenv(nome)) m_antes = antes;
        if (valor) ::setenv(nome, valor->c_str(), 1);
        else ::unsetenv(nome);
    }
    ~Ambiente() {
        if (m_antes) ::setenv(m_nome, m_antes->c_str(), 1);
        else ::unsetenv(m_nome);
    }
    Ambiente(const Ambiente&) = delete;
    Ambiente& operator=(const Ambiente&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* m_nome;
    // None means the variable was unset, which is restored differently from one set to "".
    std::optional<std::string> m_antes;
};

inline void gravar(const std::filesystem::path& caminho, const std::string& conteudo) {
    std::filesystem::create_directories(caminho.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the function returns.
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

// A file that cannot be opened reads as "", the same as an empty one.
inline std::string ler(const std::filesystem::path& caminho) {
    std::ifstream arquivo(caminho, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
}

}  // namespace apoio
