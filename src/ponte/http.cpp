// Reading one request and writing the head of one reply.
#include <algorithm>
#include <charconv>
#include <string>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "certstore/unicode.hpp"
#include "ponte/ponte.hpp"
#include "sistema/minusculas.hpp"
#include "sistema/utf8.hpp"

namespace ponte {

namespace {

constexpr std::string_view FIM_CABECA = "\r\n\r\n";

std::string aparar(std::string_view texto) { return std::string(certstore::aparar_espacos(texto)); }

}  // namespace

// Invalid UTF-8 is dealt with first because g_utf8_strup expects valid text.
std::string maiusculas(std::string_view texto) {
    const std::string valido = corvalindo_sistema::utf8_tolerante(texto);
    // GLib stops at a NUL; what follows one (never part of a method we
    // compare with) is kept as it is.
    gchar* alto = g_utf8_strup(valido.c_str(), -1);
    std::string saida = alto;
    g_free(alto);
    // Without a NUL, find gives npos, min turns it into the size and nothing is appended. With
    // "get\0x" the tail starts at index 3, so the result is "GET\0x".
    saida.append(valido, std::min(valido.find('\0'), valido.size()));
    return saida;
}

// Accepts decimal digits with at most one leading plus: "+42" gives 42. Empty text, "-1", "4 2"
// and "++4" all give 0, the same as a declared length of zero.
uint64_t ler_tamanho_declarado(std::string_view valor) {
    if (!valor.empty() && valor.front() == '+') valor.remove_prefix(1);
    if (valor.empty()) return 0;
    for (char c : valor)
        if (c < '0' || c > '9') return 0;
    uint64_t n = 0;
    auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), n);
    // Digits alone can still overflow: a value of 2^64 or more is out of range and counts as 0.
    if (erro != std::errc() || fim != valor.data() + valor.size()) return 0;
    return n;
}

// Takes the bytes in whatever pieces they arrive, first up to the blank line, then as body. Once
// the state has left lendo, further bytes are ignored and the final state is repeated.
LeitorPedido::Estado LeitorPedido::alimentar(std::string_view pedaco) {
    if (m_estado != Estado::lendo) return m_estado;
    if (!m_cabeca_lida) {
        // Search again only where the end could now be.
        const std::size_t desde = m_buffer.size() >= 3 ? m_buffer.size() - 3 : 0;
        // The search start is computed before this append, since the terminator may be split
        // between pieces. With 10 bytes held it begins at 7, so a "\r\n\r" already there is
        // completed by a "\n" now.
        m_buffer.append(pedaco);
        if (m_buffer.size() >= FIM_CABECA.size()) {
            const auto fim = m_buffer.find(FIM_CABECA, desde);
            if (fim != std::string::npos) return concluir_cabeca(fim);
        }
        // Checked only after the search fails, because a buffer holding the terminator may also
        // carry body bytes.
        if (m_buffer.size() > LIMITE_CABECALHO) return m_estado = Estado::invalido;
        return m_estado;
    }
    m_pedido.corpo.append(pedaco);
    return verificar_corpo();
}

// For the end of the input. Closing before the blank line makes the request invalid; closing later
// makes it ready, so corpo may be shorter than the declared length.
LeitorPedido::Estado LeitorPedido::fim() {
    if (m_estado != Estado::lendo) return m_estado;
    if (!m_cabeca_lida) return m_estado = Estado::invalido;
    // The peer closed: the body keeps what arrived.
    return m_estado = Estado::pronto;
}

LeitorPedido::Estado LeitorPedido::concluir_cabeca(std::size_t fim_cabeca) {
    m_cabeca_lida = true;
    const std::string cabeca = corvalindo_sistema::utf8_tolerante(std::string_view(m_buffer).substr(0, fim_cabeca));
    // Cut from the raw buffer, not from the decoded head: fim_cabeca is a raw offset, and the body
    // bytes must stay unchanged.
    m_pedido.corpo = m_buffer.substr(fim_cabeca + FIM_CABECA.size());
    m_buffer.clear();
    m_buffer.shrink_to_fit();

    std::size_t inicio = 0;
    bool primeira = true;
    // The last line has no "\r\n", so its end becomes the size and the next start passes it,
    // ending the loop. An empty head still gets one pass, giving an empty method and path.
    while (inicio <= cabeca.size()) {
        auto fim = cabeca.find("\r\n", inicio);
        if (fim == std::string::npos) fim = cabeca.size();
        const std::string_view linha = std::string_view(cabeca).substr(inicio, fim - inicio);
        if (primeira) {
            primeira = false;
            const auto espaco1 = linha.find(' ');
            // "post /a?x=1 HTTP/1.1" gives method "POST" and path "/a"; the query is dropped.
            // Without a space the whole line is the method and the path is empty.
            m_pedido.metodo = maiusculas(linha.substr(0, espaco1));
            std::string_view alvo;
            if (espaco1 != std::string_view::npos) {
                alvo = linha.substr(espaco1 + 1);
                alvo = alvo.substr(0, alvo.find(' '));
            }
            m_pedido.caminho = std::string(alvo.substr(0, alvo.find('?')));
        } else {
            const auto dois_pontos = linha.find(':');
            if (dois_pontos != std::string_view::npos) {
                // Names are stored in lower case, which the "content-length" lookup below relies
                // on. Only the first colon separates, and a repeated name keeps its last value.
                m_pedido.cabecalhos[corvalindo_sistema::minusculas(aparar(linha.substr(0, dois_pontos)))] =
                    aparar(linha.substr(dois_pontos + 1));
            }
        }
        inicio = fim + 2;
    }

    if (auto it = m_pedido.cabecalhos.find("content-length"); it != m_pedido.cabecalhos.end())
        m_tamanho_declarado = ler_tamanho_declarado(it->second);
    // An excessive declared length is refused at once, before its body is awaited.
    if (m_tamanho_declarado > LIMITE_CORPO) return m_estado = Estado::invalido;
    // The piece that ended the head may already have brought the whole body.
    return verificar_corpo();
}

// Bytes beyond the declared length are cut: with 10 declared and 12 received, 10 remain. With 0
// declared the request is ready at once, with an empty body.
LeitorPedido::Estado LeitorPedido::verificar_corpo() {
    if (m_pedido.corpo.size() > LIMITE_CORPO) return m_estado = Estado::invalido;
    if (m_pedido.corpo.size() >= m_tamanho_declarado) {
        m_pedido.corpo.resize(m_tamanho_declarado);
        return m_estado = Estado::pronto;
    }
    return m_estado;
}

// Compact output. Invalid UTF-8 in a string becomes the replacement character, where the default
// handler would throw.
std::string escrever_json(const nlohmann::json& valor) {
    return valor.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The origin travels with errors too, so cabeca_resposta adds the cross-origin headers and the
// calling page can read the text.
RespostaPonte resposta_erro(uint16_t status, std::string_view texto, std::optional<std::string> origem) {
    return {escrever_json({{"erro", texto}}), status, std::move(origem)};
}

namespace {

std::string_view razao(uint16_t status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 429: return "Too Many Requests";
        default: return "Error";
    }
}

}  // namespace

// Builds the head only, up to the blank line. Content-Length is the byte size of corpo, so the
// body sent after it must be that same string.
std::string cabeca_resposta(const RespostaPonte& resposta) {
    std::string cabeca;
    cabeca += "HTTP/1.1 " + std::to_string(resposta.status) + " " + std::string(razao(resposta.status)) + "\r\n";
    cabeca += "Content-Type: application/json; charset=utf-8\r\n";
    cabeca += "Content-Length: " + std::to_string(resposta.corpo.size()) + "\r\n";
    cabeca += "Connection: close\r\n";
    cabeca += "Cache-Control: no-store\r\n";
    cabeca += "X-Content-Type-Options: nosniff\r\n";
    // Without an origin no cross-origin permission is given. Vary keeps a cache from reusing one
    // origin's reply for another.
    if (resposta.origem) {
        cabeca += "Access-Control-Allow-Origin: " + *resposta.origem + "\r\n";
        cabeca += "Vary: Origin\r\n";
        cabeca += "Access-Control-Allow-Headers: Content-Type, X-Ponte-Sessao\r\n";
        cabeca += "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n";
        cabeca += "Access-Control-Allow-Private-Network: true\r\n";
        cabeca += "Access-Control-Max-Age: 600\r\n";
    }
    cabeca += "\r\n";
    return cabeca;
}

}  // namespace ponte
