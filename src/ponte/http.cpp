// Reading one request and writing the head of one reply.
#include <charconv>
#include <string>

#include <nlohmann/json.hpp>

#include "ponte/ponte.hpp"

namespace ponte {

namespace {

constexpr std::string_view FIM_CABECA = "\r\n\r\n";
constexpr std::string_view SUBSTITUTO = "\xEF\xBF\xBD";  // U+FFFD

void anexar_utf8(std::string& saida, char32_t c) {
    if (c < 0x80) {
        saida += static_cast<char>(c);
    } else if (c < 0x800) {
        saida += static_cast<char>(0xC0 | (c >> 6));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        saida += static_cast<char>(0xE0 | (c >> 12));
        saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        saida += static_cast<char>(0xF0 | (c >> 18));
        saida += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at `i`. On an invalid sequence gives nothing and
// sets `usados` to the length of its longest valid prefix (at least 1), so
// that one U+FFFD stands for it.
std::optional<char32_t> decodificar(std::string_view s, std::size_t i, std::size_t& usados) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    usados = 1;
    if (b0 < 0x80) return b0;
    std::size_t n;
    char32_t c;
    unsigned char menor = 0x80, maior = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2, c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3, c = b0 & 0x0F;
        if (b0 == 0xE0) menor = 0xA0;
        if (b0 == 0xED) maior = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4, c = b0 & 0x07;
        if (b0 == 0xF0) menor = 0x90;
        if (b0 == 0xF4) maior = 0x8F;
    } else {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < n; ++k) {
        if (i + k >= s.size()) return std::nullopt;
        const auto b = static_cast<unsigned char>(s[i + k]);
        const unsigned char lo = k == 1 ? menor : 0x80;
        const unsigned char hi = k == 1 ? maior : 0xBF;
        if (b < lo || b > hi) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
        usados = k + 1;
    }
    usados = n;
    return c;
}

// Calls `f` for every character of a valid UTF-8 text.
template <class F>
void cada_caractere(std::string_view s, F&& f) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t usados;
        auto c = decodificar(s, i, usados);
        f(c.value_or(0xFFFD));
        i += usados;
    }
}

bool espaco_unicode(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::string utf8_com_substituicao(std::string_view bytes) {
    std::string saida;
    saida.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t usados;
        if (decodificar(bytes, i, usados)) {
            saida.append(bytes.substr(i, usados));
        } else {
            saida.append(SUBSTITUTO);
        }
        i += usados;
    }
    return saida;
}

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
            case 0x00B5: anexar_utf8(saida, 0x039C); return;
            case 0x00FF: anexar_utf8(saida, 0x0178); return;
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
        anexar_utf8(saida, c);
    });
    return saida;
}

std::string minusculas(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    cada_caractere(texto, [&](char32_t c) {
        switch (c) {
            case 0x212A: saida += 'k'; return;
            case 0x212B: anexar_utf8(saida, 0xE5); return;
            case 0x0130: saida += "i\xCC\x87"; return;
            default: break;
        }
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
        anexar_utf8(saida, c);
    });
    return saida;
}

std::string aparar(std::string_view texto) {
    std::size_t inicio = texto.size(), fim = 0;
    for (std::size_t i = 0; i < texto.size();) {
        std::size_t usados;
        auto c = decodificar(texto, i, usados).value_or(0xFFFD);
        if (!espaco_unicode(c)) {
            if (inicio == texto.size()) inicio = i;
            fim = i + usados;
        }
        i += usados;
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
    const std::string cabeca = utf8_com_substituicao(std::string_view(m_buffer).substr(0, fim_cabeca));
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

RespostaPonte resposta_erro(uint16_t status, std::string_view texto, std::optional<std::string> origem) {
    nlohmann::json corpo = {{"erro", texto}};
    return {corpo.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), status, std::move(origem)};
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
