// Host and Origin checks and the routes of the bridge.
#include <nlohmann/json.hpp>

#include "ponte/ponte.hpp"

namespace ponte {

namespace {

using json = nlohmann::json;

// Null means the header is absent, which the origin checks tell apart from an empty value. The
// pointer looks into `pedido`, so it must not outlive it, and `nome` has to be lower case because
// the map's keys are.
const std::string* cabecalho(const PedidoPonte& pedido, const std::string& nome) {
    auto it = pedido.cabecalhos.find(nome);
    return it == pedido.cabecalhos.end() ? nullptr : &it->second;
}

RespostaPonte resposta_status(const EstadoPonte& estado, std::optional<std::string> origem) {
    json corpo = {
        {"app", estado.identidade.app},
        {"ponte", "corvalindo"},
        {"protocolo", 1},
        {"versao", estado.identidade.versao},
    };
    return {escrever_json(corpo), 200, std::move(origem)};
}

}  // namespace

// A missing member, a number or a non-object document all come back as "", so callers cannot tell
// them from an empty text: {"id": 5} reads as "".
std::string campo_texto(const json& documento, std::string_view nome) {
    if (!documento.is_object()) return {};
    auto it = documento.find(nome);
    if (it == documento.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// The order of the checks decides which error goes out: Host, then Origin, method, body and path.
// A GET on an unknown path is therefore 405, not 404.
std::optional<RespostaPonte> responder(EstadoPonte& estado, const PedidoPonte& pedido) {
    const std::string porta = std::to_string(estado.porta);
    const std::string* host = cabecalho(pedido, "host");
    const std::string valor_host = host ? *host : std::string();
    if (valor_host != "127.0.0.1:" + porta && valor_host != "localhost:" + porta)
        return resposta_erro(403, "Host não permitido.");

    const std::string* origem = cabecalho(pedido, "origin");
    const bool permitida = origem && *origem == estado.origem;
    const std::string& permitida_texto = estado.origem;

    if (pedido.metodo == "GET" && pedido.caminho == "/ponte/status") {
        // Status is the one route that also answers without an Origin header; such a reply carries
        // no cross-origin lines.
        if (origem && !permitida) return resposta_erro(403, "Origem não permitida.");
        return resposta_status(estado, permitida ? std::optional(permitida_texto) : std::nullopt);
    }
    // Browsers send this preflight before a cross-origin POST with a custom header such as
    // x-ponte-sessao. It is answered for any path.
    if (pedido.metodo == "OPTIONS") {
        if (!permitida) return resposta_erro(403, "Origem não permitida.");
        return RespostaPonte{"", 204, permitida_texto};
    }
    // Past this line `origem` is not null, which the session route relies on when it dereferences
    // it.
    if (!permitida) return resposta_erro(403, "Origem não permitida.");
    if (pedido.metodo != "POST") return resposta_erro(405, "Método não permitido.", permitida_texto);

    json corpo = json::object();
    if (!pedido.corpo.empty()) {
        // With exceptions off, bad JSON gives a discarded value and a 400; a throw would end the
        // connection without a reply.
        corpo = json::parse(pedido.corpo, nullptr, false);
        if (corpo.is_discarded()) return resposta_erro(400, "Pedido inválido.", permitida_texto);
    }

    if (pedido.caminho == "/ponte/assinar") {
        const std::string* sessao = cabecalho(pedido, "x-ponte-sessao");
        // A missing session header becomes the empty code, which is answered with 401.
        return assinar_com_sessao(estado, sessao ? *sessao : std::string(), campo_texto(corpo, "id"),
                                  campo_texto(corpo, "algoritmo"), campo_texto(corpo, "resumoB64"), permitida_texto);
    }
    if (pedido.caminho == "/ponte/listar") {
        auto lista = estado.fonte->listar();
        if (!lista) return resposta_erro(500, lista.error(), permitida_texto);
        std::string texto;
        certstore::escrever_lista_certificados(texto, *lista);
        return RespostaPonte{std::move(texto), 200, permitida_texto};
    }
    if (pedido.caminho == "/ponte/cadeia") {
        auto cadeia = estado.fonte->cadeia(campo_texto(corpo, "id"));
        if (!cadeia) return resposta_erro(500, cadeia.error(), permitida_texto);
        std::string texto;
        certstore::escrever_lista_textos(texto, *cadeia);
        return RespostaPonte{std::move(texto), 200, permitida_texto};
    }
    if (pedido.caminho == "/ponte/sessao") return pedir_sessao(estado, campo_texto(corpo, "id"), *origem, permitida_texto);
    return resposta_erro(404, "Caminho desconhecido.", permitida_texto);
}

}  // namespace ponte
