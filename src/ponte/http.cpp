// Reading one request and writing the head of one reply.
#include <charconv>
#include <string>

#include <nlohmann/json.hpp>

#include "ponte/ponte.hpp"
#include "sistema/utf8.hpp"

namespace ponte {

namespace {

using corvalindo_sistema::acrescentar_utf8;
using corvalindo_sistema::espaco_unicode;
using corvalindo_sistema::proximo_utf8;
using corvalindo_sistema::SUBSTITUTO;
using corvalindo_sistema::utf8_tolerante;

constexpr std::string_view FIM_CABECA = "\r\n\r\n";

// Calls `f` for every character of a text, U+FFFD for each invalid sequence.
template <class F>
void cada_caractere(std::string_view s, F&& f) {
    for (std::size_t i = 0; i < s.size();) f(proximo_utf8(s, i).value_or(SUBSTITUTO));
}

}  // namespace

// Case mapping: ASCII and Latin-1 in full, plus every other character whose
// mapping ends in ASCII (the long s, dotless i and the Latin ligatures upward;
// the Kelvin sign downward), so that no spelling of a method or header name
// we compare with slips past. Other characters are left as they are.
std::string maiusculas(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    cada_caractere(texto, [&](char32_t c) {
        switch (c) {
            case 0x017F: saida += 'S'; return;
            case 0x0131: saida += 'I'; return;
            case 0x00DF: saida += "SS"; return;
            case 0x00B5: acrescentar_utf8(saida, 0x039C); return;
            case 0x00FF: acrescentar_utf8(saida, 0x0178); return;
            case 0xFB00: saida += "FF"; return;
            case 0xFB01: saida += "FI"; return;
            case 0xFB02: saida += "FL"; return;
            case 0xFB03: saida += "FFI"; return;
            case 0xFB04: saida += "FFL"; return;
            case 0xFB05:
            case 0xFB06: saida += "ST"; return;
            default: break;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
        acrescentar_utf8(saida, c);
    });
    return saida;
}

std::string minusculas(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    cada_caractere(texto, [&](char32_t c) {
        switch (c) {
            case 0x212A: saida += 'k'; return;
            case 0x212B: acrescentar_utf8(saida, 0xE5); return;
            case 0x0130: saida += "i\xCC\x87"; return;
            default: break;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
        acrescentar_utf8(saida, c);
    });
    return saida;
}

std::string aparar(std::string_view texto) {
    std::size_t inicio = texto.size(), fim = 0;
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t antes = i;
        if (!espaco_unicode(proximo_utf8(texto, i).value_or(SUBSTITUTO))) {
            if (inicio == texto.size()) inicio = antes;
            fim = i;
        }
    }
    if (inicio == texto.size()) return {};
    return std::string(texto.substr(inicio, fim - inicio));
}

uint64_t ler_tamanho_declarado(std::string_view valor) {
    if (!valor.empty() && valor.front() == '+') valor.remove_prefix(1);
    if (valor.empty()) return 0;
    for (char c : valor)
        if (c < '0' || c > '9') return 0;
    uint64_t n = 0;
    auto [fim, erro] = std::from_chars(valor.data(), valor.data() + valor.size(), n);
    if (erro != std::errc() || fim != valor.data() + valor.size()) return 0;
    return n;
}

LeitorPedido::Estado LeitorPedido::alimentar(std::string_view pedaco) {
    if (m_estado != Estado::lendo) return m_estado;
    if (!m_cabeca_lida) {
        // Search again only where the end could now be.
        const std::size_t desde = m_buffer.size() >= 3 ? m_buffer.size() - 3 : 0;
        m_buffer.append(pedaco);
        if (m_buffer.size() >= FIM_CABECA.size()) {
            const auto fim = m_buffer.find(FIM_CABECA, desde);
            if (fim != std::string::npos) return concluir_cabeca(fim);
        }
        if (m_buffer.size() > LIMITE_CABECALHO) return m_estado = Estado::invalido;
        return m_estado;
    }
    m_pedido.corpo.append(pedaco);
    return verificar_corpo();
}

LeitorPedido::Estado LeitorPedido::fim() {
    if (m_estado != Estado::lendo) return m_estado;
    if (!m_cabeca_lida) return m_estado = Estado::invalido;
    // The peer closed: the body keeps what arrived.
    return m_estado = Estado::pronto;
}

LeitorPedido::Estado LeitorPedido::concluir_cabeca(std::size_t fim_cabeca) {
    m_cabeca_lida = true;
    const std::string cabeca = utf8_tolerante(std::string_view(m_buffer).substr(0, fim_cabeca));
    m_pedido.corpo = m_buffer.substr(fim_cabeca + FIM_CABECA.size());
    m_buffer.clear();
    m_buffer.shrink_to_fit();

    std::size_t inicio = 0;
    bool primeira = true;
    while (inicio <= cabeca.size()) {
        auto fim = cabeca.find("\r\n", inicio);
        if (fim == std::string::npos) fim = cabeca.size();
        const std::string_view linha = std::string_view(cabeca).substr(inicio, fim - inicio);
        if (primeira) {
            primeira = false;
            const auto espaco1 = linha.find(' ');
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
                m_pedido.cabecalhos[minusculas(aparar(linha.substr(0, dois_pontos)))] =
                    aparar(linha.substr(dois_pontos + 1));
            }
        }
        inicio = fim + 2;
    }

    if (auto it = m_pedido.cabecalhos.find("content-length"); it != m_pedido.cabecalhos.end())
        m_tamanho_declarado = ler_tamanho_declarado(it->second);
    if (m_tamanho_declarado > LIMITE_CORPO) return m_estado = Estado::invalido;
    return verificar_corpo();
}

LeitorPedido::Estado LeitorPedido::verificar_corpo() {
    if (m_pedido.corpo.size() > LIMITE_CORPO) return m_estado = Estado::invalido;
    if (m_pedido.corpo.size() >= m_tamanho_declarado) {
        m_pedido.corpo.resize(m_tamanho_declarado);
        return m_estado = Estado::pronto;
    }
    return m_estado;
}

std::string escrever_json(const nlohmann::json& valor) {
    return valor.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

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

std::string cabeca_resposta(const RespostaPonte& resposta) {
    std::string cabeca;
    cabeca += "HTTP/1.1 " + std::to_string(resposta.status) + " " + std::string(razao(resposta.status)) + "\r\n";
    cabeca += "Content-Type: application/json; charset=utf-8\r\n";
    cabeca += "Content-Length: " + std::to_string(resposta.corpo.size()) + "\r\n";
    cabeca += "Connection: close\r\n";
    cabeca += "Cache-Control: no-store\r\n";
    cabeca += "X-Content-Type-Options: nosniff\r\n";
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
