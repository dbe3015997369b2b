#pragma once
// Set-up shared by the tests that run the real shell under Xvfb with a page
// of their own: the embedded table built at run time, private folders for
// the web view, and a build context with the main window.
#include <brotli/encode.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "shell/apoio_test.hpp"
#include "shell/shell.hpp"

namespace corvalindo_shell::teste {

// Embedded table built at run time: URL path -> file, given in path order
// (as the lookup expects).
struct TabelaDeTeste {
    std::vector<std::string> caminhos;
    std::vector<ArquivoEmbutido> arquivos;
    std::vector<std::uint8_t> dados;

    explicit TabelaDeTeste(const std::vector<std::pair<std::string, std::filesystem::path>>& entradas) {
        for (const auto& [url, arquivo] : entradas) {
            std::string bytes = ler(arquivo);
            std::vector<std::uint8_t> saida(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
            std::size_t tamanho = saida.size();
            BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                  reinterpret_cast<const std::uint8_t*>(bytes.data()), &tamanho, saida.data());
            caminhos.push_back(url);
            arquivos.push_back({{}, dados.size(), tamanho, bytes.size()});
            dados.insert(dados.end(), saida.begin(), saida.begin() + static_cast<long>(tamanho));
        }
        for (std::size_t i = 0; i < arquivos.size(); ++i) arquivos[i].caminho = caminhos[i];
    }
    TabelaEmbutida tabela() const { return {arquivos, dados.data(), {}}; }
};

// The web view's data and cache folders under `pasta` (XDG_DATA_HOME and
// XDG_CACHE_HOME point there), and GSettings kept in memory.
inline void preparar_pastas(const std::filesystem::path& pasta) {
    std::filesystem::create_directories(pasta / "dados");
    std::filesystem::create_directories(pasta / "cache");
    setenv("XDG_DATA_HOME", (pasta / "dados").c_str(), 1);
    setenv("XDG_CACHE_HOME", (pasta / "cache").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
}

// A build context of the test program "quorvane.teste" named `nome`, whose
// window "main" (titled `nome`) shows index.html at the given size.
inline BuildContext contexto_de_teste(std::string versao, const std::string& nome, int largura, int altura) {
    BuildContext contexto;
    contexto.versao = std::move(versao);
    contexto.produto.identificador = "quorvane.teste";
    contexto.produto.nome_produto = nome;
    ConfigJanela janela;
    janela.rotulo = "main";
    janela.titulo = nome;
    janela.pagina = "index.html";
    janela.largura = largura;
    janela.altura = altura;
    contexto.janelas.push_back(janela);
    return contexto;
}

}  // namespace corvalindo_shell::teste
