#pragma once
// The minimal DER walk the certificate listing uses: one element at a time,
// nothing copied, no certificate parser of the platform.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sistema/hex.hpp"

namespace certstore {

using Octetos = std::span<const uint8_t>;

// One element: its identifier octet, its content and the input after it.
struct Elemento {
    uint8_t tag;
    Octetos conteudo;
    Octetos resto;
};

// Reads the element at the start of the input; nothing when the input is too
// short, the length uses the indefinite form or more than 4 octets, or the
// content runs past the input. Non-minimal lengths are accepted.
std::optional<Elemento> ler_tlv(Octetos entrada);

// An ASN.1 time: seconds since 1970-01-01T00:00:00Z and the text
// "AAAA-MM-DDTHH:MM:SSZ".
struct DataAsn1 {
    int64_t segundos;
    std::string texto;
};

// Reads a UTCTime (tag 23) or GeneralizedTime (tag 24); fractions of a
// second and time-zone offsets are ignored and the clock time taken as UTC.
// Nothing for another tag, invalid UTF-8 or a missing field.
std::optional<DataAsn1> ler_data_asn1(uint8_t tag, Octetos conteudo);

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
int64_t dias_desde_1970(int64_t ano, int64_t mes, int64_t dia);

// The last commonName (2.5.4.3) of an X.509 Name, given the content of its
// outer SEQUENCE; "" when there is none.
std::string nome_comum(Octetos nome);

// Two lower-case hexadecimal digits per octet.
using corvalindo_sistema::hex_minusculo;

}  // namespace certstore
