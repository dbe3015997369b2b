#pragma once
// The build configuration: everything a program is, compiled into it as data.
// The four programs differ only in `LinhaProduto`; the rest comes from
// config/comum.json and the embedded web files.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/embutidos.hpp"

namespace corvalindo_shell {

// The per-program row of the build configuration.
struct LinhaProduto {
    std::string codigo;               // "zevud", "vadevira", "slide", "pdf"
    std::string nome_produto;         // window title, version block
    std::string nome_executavel;
    std::string identificador;        // compared byte for byte at run time
    std::string pagina_entrada;       // e.g. "index.html"
    std::string pasta_icones;         // e.g. "icons/"
    std::string caminho_atualizacao;  // "/atualizacoes/<codigo>/latest.json"
};

struct Pacote {
    std::string nome;
    std::string versao;
    std::string autores;
    std::string descricao;
};

struct ConfigJanela {
    std::string rotulo;
    std::string titulo;
    std::string pagina;  // entry page, from the embedded files
    int largura = 0;
    int altura = 0;
    int largura_minima = 0;
    int altura_minima = 0;
    bool centralizada = false;
    bool maximizada = false;
    bool tela_cheia = false;
    bool visivel = true;
    bool focada = true;
    bool redimensionavel = true;
    bool maximizavel = true;
    bool minimizavel = true;
    bool fechavel = true;
    bool decorada = true;
    bool sombra = true;
    bool transparente = false;
    bool sempre_no_topo = false;
    bool sempre_no_fundo = false;
    bool na_barra_de_tarefas = true;
    bool soltar_arquivos_nativo = false;  // off: drops reach the page as web events
};

// Which windows may call which shell operations ("plugin:<nome>|<op>").
struct ListaPermissoes {
    std::vector<std::string> janelas;
    std::vector<std::string> operacoes;
};

struct ConfigAtualizador {
    std::vector<std::string> enderecos;
    std::string chave_publica;  // minisign public-key file, in Base64
    std::string modo_instalacao_windows;
};

struct ConfigPlugins {
    ConfigAtualizador atualizador;
    std::vector<std::string> escopo_fs;
    bool fs_exigir_ponto_inicial_literal = false;
    std::vector<std::string> urls_opener;
};

struct BuildContext {
    LinhaProduto produto;
    std::string versao;
    Pacote pacote;
    std::vector<ConfigJanela> janelas;
    std::vector<std::string> icones;       // "<pasta>32x32.png", ... in bundle order
    std::vector<std::string> hashes_script; // "'sha256-<Base64>'", one per embedded script
    ListaPermissoes permissoes;
    ConfigPlugins plugins;
    TabelaEmbutida web;
    std::span<const std::uint8_t> icone_janela;  // PNG for the window, may be empty
};

// The build configuration compiled into this program (generated from config/
// by scripts/gerar-contexto.js). Built on the start-up thread, never cached.
BuildContext contexto_compilado();

}  // namespace corvalindo_shell
