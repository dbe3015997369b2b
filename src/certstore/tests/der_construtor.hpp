#pragma once
// Tiny DER builders for test fixtures: tlv(0x30, {...}) and friends.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace certstore::teste {

using Bytes = std::vector<uint8_t>;

inline Bytes juntar(std::initializer_list<Bytes> partes) {
    Bytes saida;
    for (const auto& p : partes) saida.insert(saida.end(), p.begin(), p.end());
    return saida;
}

inline Bytes tlv(uint8_t tag, const Bytes& conteudo) {
    Bytes saida{tag};
    const size_t n = conteudo.size();
    if (n < 0x80) {
        saida.push_back(static_cast<uint8_t>(n));
    } else if (n < 0x100) {
        saida.insert(saida.end(), {0x81, static_cast<uint8_t>(n)});
    } else {
        saida.insert(saida.end(), {0x82, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    }
    saida.insert(saida.end(), conteudo.begin(), conteudo.end());
    return saida;
}

inline Bytes seq(std::initializer_list<Bytes> partes) { return tlv(0x30, juntar(partes)); }

inline Bytes texto(std::string_view s) { return Bytes(s.begin(), s.end()); }

// "AB CD 01" → {0xAB, 0xCD, 0x01}
inline Bytes hex(std::string_view s) {
    Bytes saida;
    int alto = -1;
    for (char c : s) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) continue;
        if (alto < 0) {
            alto = v;
        } else {
            saida.push_back(static_cast<uint8_t>(alto << 4 | v));
            alto = -1;
        }
    }
    return saida;
}

// An AttributeTypeAndValue of commonName with the given string tag.
inline Bytes atributo_cn(const Bytes& valor, uint8_t tag = 0x0C) {
    return seq({tlv(0x06, hex("55 04 03")), tlv(tag, valor)});
}

// The content of a Name (its RDNs), for nome_comum.
inline Bytes rdn(const Bytes& atributo) { return tlv(0x31, atributo); }

}  // namespace certstore::teste
