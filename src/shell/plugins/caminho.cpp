// The "path" plugin: path texts on this system ("/" separated), computed
// without touching the disk, and the user's standard folders.
#include <unistd.h>

#include <cstdlib>

#include "shell/plugins.hpp"

namespace corvalindo_shell {

using corvalindo_office_lib::Resultado;

namespace caminhos {

// Looks at the first character alone, so "/../.." counts as absolute and the empty text as
// relative.
bool absoluto(std::string_view p) { return !p.empty() && p.front() == '/'; }

// Splits the text at "/" and keeps a stack of names from which the result is rebuilt:
// "/home/ana//./x/../doc.tar.gz" becomes "/home/ana/doc.tar.gz". Links are unknown here: "a/b/.."
// gives "a" even where the disk has "b" as a link to another folder.
std::string normalizar(std::string_view p) {
    if (p.empty()) return ".";
    bool abs = absoluto(p);
    // The names are views into `p`, so they hold only while the caller's text lives; `saida`
    // copies them out.
    std::vector<std::string_view> partes;
    std::size_t i = 0;
    // With "<=" the pass at i == p.size() still runs: it sees the empty piece after a final "/"
    // and skips it. The next i is p.size() + 1, which ends the loop.
    while (i <= p.size()) {
        std::size_t fim = p.find('/', i);
        if (fim == std::string_view::npos) fim = p.size();
        std::string_view parte = p.substr(i, fim - i);
        i = fim + 1;
        if (parte.empty() || parte == ".") continue;
        if (parte == "..") {
            // ".." takes back the last name but not a kept "..". In "a/../../b" the first ".."
            // removes "a", the second finds the stack empty and stays, giving "../b". An absolute
            // path drops the extra one, since nothing lies above the root.
            if (!partes.empty() && partes.back() != "..") partes.pop_back();
            else if (!abs) partes.push_back(parte);
            continue;
        }
        partes.push_back(parte);
    }
    std::string saida = abs ? "/" : "";
    for (std::size_t k = 0; k < partes.size(); ++k) {
        if (k) saida += '/';
        saida += partes[k];
    }
    // Names that cancel out, as in "a/..", leave nothing, and the current folder is then written
    // ".".
    return saida.empty() ? "." : saida;
}

// A later part that starts with "/" does not restart the path, unlike in resolver(): "/home/ana/"
// and "/.corvalindo/" give "/home/ana/.corvalindo".
std::string juntar(const std::vector<std::string>& partes) {
    std::string unido;
    for (const auto& p : partes) {
        if (p.empty()) continue;
        if (!unido.empty()) unido += '/';
        unido += p;
    }
    return normalizar(unido);
}

// Walks from the last part back to the nearest absolute one and ignores those before it: "/tmp",
// "/etc", "a" give "/etc/a". `atual` is put in front only when no part is absolute, so the result
// is absolute only if `atual` is.
std::string resolver(const std::vector<std::string>& partes, std::string_view atual) {
    std::vector<std::string> usadas;
    for (auto it = partes.rbegin(); it != partes.rend(); ++it) {
        if (it->empty()) continue;
        usadas.insert(usadas.begin(), *it);
        if (absoluto(*it)) return juntar(usadas);
    }
    usadas.insert(usadas.begin(), std::string(atual));
    return juntar(usadas);
}

namespace {
// The size test keeps the last "/", so "//" becomes the root and not an empty text.
std::string_view sem_barras_finais(std::string_view p) {
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    return p;
}
}  // namespace

std::string nome_base(std::string_view p, std::string_view ext) {
    p = sem_barras_finais(p);
    if (p == "/") return "";
    auto barra = p.rfind('/');
    std::string_view nome = barra == std::string_view::npos ? p : p.substr(barra + 1);
    // The name must be longer than `ext`: ".pdf" without ".pdf" stays ".pdf" rather than becoming
    // empty.
    if (!ext.empty() && nome.size() > ext.size() && nome.substr(nome.size() - ext.size()) == ext)
        nome.remove_suffix(ext.size());
    return std::string(nome);
}

// Cuts the text as given, without normalising: "/home/ana//./x/../doc.tar.gz" gives
// "/home/ana//./x/..".
std::string pasta_de(std::string_view p) {
    if (p.empty()) return ".";
    p = sem_barras_finais(p);
    auto barra = p.rfind('/');
    if (barra == std::string_view::npos) return ".";
    p = sem_barras_finais(p.substr(0, barra));
    // For "/a" the cut before the slash is empty, which stands for the root.
    return p.empty() ? "/" : std::string(p);
}

std::string extensao(std::string_view p) {
    std::string nome = nome_base(p);
    auto ponto = nome.rfind('.');
    // A dot in front marks a hidden name, not an extension (".bashrc"). In ".." the last dot is at
    // position 1, so it needs its own test.
    if (ponto == std::string::npos || ponto == 0 || nome == "..") return "";
    return nome.substr(ponto);
}

}  // namespace caminhos

namespace {

// Falls back to the root when getcwd fails, for instance on a path longer than the buffer, so
// resolver() still gets an absolute base.
std::string pasta_atual() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

// One item that is not text refuses the whole list; an empty list passes.
Resultado<std::vector<std::string>> ler_lista(const json& a, std::string_view nome) {
    auto it = a.find(nome);
    if (it == a.end() || it->is_null()) return falha(erro_argumento_ausente(nome));
    if (!it->is_array()) return falha(erro_argumento_invalido(nome, "lista de textos"));
    std::vector<std::string> partes;
    for (const auto& p : *it) {
        if (!p.is_string()) return falha(erro_argumento_invalido(nome, "lista de textos"));
        partes.push_back(p.get<std::string>());
    }
    return partes;
}

// An unset, empty or relative variable is ignored in favour of `padrao` under the home folder.
// None only when that folder is needed and unknown.
std::optional<std::string> pasta_xdg(const char* variavel, const char* padrao) {
    const char* v = std::getenv(variavel);
    if (v && *v == '/') return std::string(v);
    auto casa = pasta_pessoal();
    if (!casa) return std::nullopt;
    return caminhos::juntar({*casa, padrao});
}

using Corpo = std::function<Resultado<json>(const json&)>;

// Answers before returning, on the caller's thread.
Operacao operacao(Corpo corpo) {
    return [corpo = std::move(corpo)](Aplicativo&, PedidoComando& pedido) {
        pedido.resposta.responder(corpo(pedido.argumentos));
    };
}

Operacao de_um_caminho(std::function<json(const std::string&)> f) {
    return operacao([f = std::move(f)](const json& a) -> Resultado<json> {
        auto p = ler_texto(a, "path");
        if (!p) return falha(p.error());
        return f(*p);
    });
}

}  // namespace

Plugin plugin_caminho() {
    Plugin p{"path", {}, {}};
    p.operacoes["basename"] = operacao([](const json& a) -> Resultado<json> {
        auto c = ler_texto(a, "path");
        if (!c) return falha(c.error());
        auto ext = ler_texto_opcional(a, "ext");
        if (!ext) return falha(ext.error());
        // The text made by value_or lives until the end of this statement, long enough for the
        // view nome_base() takes.
        return json(caminhos::nome_base(*c, ext->value_or("")));
    });
    p.operacoes["dirname"] = de_um_caminho([](const std::string& c) { return json(caminhos::pasta_de(c)); });
    p.operacoes["extname"] = de_um_caminho([](const std::string& c) { return json(caminhos::extensao(c)); });
    p.operacoes["normalize"] = de_um_caminho([](const std::string& c) { return json(caminhos::normalizar(c)); });
    p.operacoes["is_absolute"] = de_um_caminho([](const std::string& c) { return json(caminhos::absoluto(c)); });
    p.operacoes["join"] = operacao([](const json& a) -> Resultado<json> {
        auto partes = ler_lista(a, "paths");
        if (!partes) return falha(partes.error());
        return json(caminhos::juntar(*partes));
    });
    p.operacoes["resolve"] = operacao([](const json& a) -> Resultado<json> {
        auto partes = ler_lista(a, "paths");
        if (!partes) return falha(partes.error());
        // The process's folder is read at each call, so a later chdir changes the answer.
        return json(caminhos::resolver(*partes, pasta_atual()));
    });
    p.operacoes["resolve_directory"] = operacao([](const json& a) -> Resultado<json> {
        auto nome = ler_texto(a, "directory");
        if (!nome) return falha(nome.error());
        std::optional<std::string> pasta;
        if (*nome == "home") pasta = pasta_pessoal();
        else if (*nome == "data") pasta = pasta_xdg("XDG_DATA_HOME", ".local/share");
        else if (*nome == "config") pasta = pasta_xdg("XDG_CONFIG_HOME", ".config");
        else if (*nome == "cache") pasta = pasta_xdg("XDG_CACHE_HOME", ".cache");
        else if (*nome == "temp") {
            const char* t = std::getenv("TMPDIR");
            pasta = std::string(t && *t == '/' ? t : "/tmp");
        } else {
            return falha(erro_argumento_invalido("directory", "home, data, config, cache ou temp"));
        }
        if (!pasta) return falha("sem pasta pessoal");
        auto sub = ler_texto_opcional(a, "path");
        if (!sub) return falha(sub.error());
        // An absolute "path" is still placed under the folder, because juntar() does not restart
        // at "/".
        return json(sub->has_value() ? caminhos::juntar({*pasta, **sub}) : caminhos::normalizar(*pasta));
    });
    return p;
}

}  // namespace corvalindo_shell
