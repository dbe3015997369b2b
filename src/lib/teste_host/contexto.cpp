// Build configuration of corvalindo-teste-host: the real start-up, hooks and
// dispatcher of the four programs, with small test pages (read from
// teste_host/paginas when the program starts) in place of the front end.
//   CORVALINDO_TESTE_ID      identifier (default "quorvane.pdf")
//   CORVALINDO_TESTE_PAGINA  entry page (default "comandos.html")
//   CORVALINDO_TESTE_PAGINAS folder of the pages (default teste_host/paginas);
//                            web/shared/hospedeiro.js is served beside them
//   CORVALINDO_TESTE_PERMISSOES  a configuration JSON (config/comum.json)
//                            whose "permissoes" replace the small built-in
//                            permission list, and whose "fs" scope and
//                            "opener" addresses apply as in the programs
#include <brotli/encode.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/contexto.hpp"

namespace corvalindo_shell {

namespace {

std::string ambiente(const char* nome, const char* padrao) {
    const char* v = std::getenv(nome);
    return v && *v ? v : padrao;
}

struct Tabela {
    std::vector<std::string> caminhos;
    std::vector<ArquivoEmbutido> arquivos;
    std::vector<std::uint8_t> dados;
};

// Kept for the life of the process: the configuration points into it.
const Tabela& tabela_de_teste() {
    static const Tabela tabela = [] {
        Tabela t;
        const std::filesystem::path pasta = ambiente("CORVALINDO_TESTE_PAGINAS", PAGINAS_TESTE);
        const std::string hospedeiro = "/hospedeiro.js";
        for (const auto& e : std::filesystem::recursive_directory_iterator(pasta))
            if (e.is_regular_file())
                t.caminhos.push_back("/" + std::filesystem::relative(e.path(), pasta).generic_string());
        if (std::find(t.caminhos.begin(), t.caminhos.end(), hospedeiro) == t.caminhos.end())
            t.caminhos.push_back(hospedeiro);
        std::sort(t.caminhos.begin(), t.caminhos.end());
        for (const auto& c : t.caminhos) {
            std::ifstream f(c == hospedeiro ? std::filesystem::path(HOSPEDEIRO_JS) : pasta / c.substr(1), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            std::vector<std::uint8_t> saida(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
            std::size_t tamanho = saida.size();
            BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                  reinterpret_cast<const std::uint8_t*>(bytes.data()), &tamanho, saida.data());
            t.arquivos.push_back({{}, t.dados.size(), tamanho, bytes.size()});
            t.dados.insert(t.dados.end(), saida.begin(), saida.begin() + static_cast<long>(tamanho));
        }
        for (std::size_t i = 0; i < t.arquivos.size(); ++i) t.arquivos[i].caminho = t.caminhos[i];
        return t;
    }();
    return tabela;
}

}  // namespace

BuildContext contexto_compilado() {
    BuildContext c;
    c.versao = "0.4.20";
    c.produto.codigo = "teste";
    c.produto.nome_produto = "Teste do host";
    c.produto.nome_executavel = "corvalindo-teste-host";
    c.produto.identificador = ambiente("CORVALINDO_TESTE_ID", "quorvane.pdf");
    ConfigJanela janela;
    janela.rotulo = "main";
    janela.titulo = "Teste do host";
    janela.pagina = ambiente("CORVALINDO_TESTE_PAGINA", "comandos.html");
    janela.largura = 1280;
    janela.altura = 820;
    janela.largura_minima = 900;
    janela.altura_minima = 600;
    c.janelas.push_back(janela);
    const auto& t = tabela_de_teste();
    c.web = {t.arquivos, t.dados.data(), {}};
    c.permissoes = {{"main"},
                    {"plugin:app|version", "plugin:event|listen", "plugin:event|unlisten", "plugin:window|destroy"}};
    const std::string arquivo_permissoes = ambiente("CORVALINDO_TESTE_PERMISSOES", "");
    if (!arquivo_permissoes.empty()) {
        std::ifstream f(arquivo_permissoes);
        const auto j = nlohmann::json::parse(f);
        c.permissoes.operacoes = j.at("permissoes").at("operacoes").get<decltype(c.permissoes.operacoes)>();
        if (j.contains("fs")) {
            c.plugins.escopo_fs = j["fs"].value("escopo", std::vector<std::string>{});
            c.plugins.fs_exigir_ponto_inicial_literal = j["fs"].value("exigir_ponto_inicial_literal", false);
        }
        if (j.contains("opener")) c.plugins.urls_opener = j["opener"].value("urls", std::vector<std::string>{});
    }
    return c;
}

}  // namespace corvalindo_shell
