#pragma once
// The certificate record (`CertificadoInstalado`) and the pure half of the
// listing: from the DER copies taken out of the store to the ordered list and
// its JSON text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace certstore {

// One installed signing certificate. The field order is the JSON order.
struct CertificadoInstalado {
    std::string id;          // SHA-1 thumbprint, 40 lower-case hex digits
    std::string der_b64;     // the whole DER in Base64
    std::string titular;     // subject commonName, or "(sem nome)"
    std::string emissor;     // issuer commonName, or ""
    std::string serie;       // serial number, upper-case hex
    std::string valido_de;   // notBefore, "AAAA-MM-DDTHH:MM:SSZ"
    std::string valido_ate;  // notAfter, same form
    bool token = false;      // the key lives on a smart card or token
    bool uso_assinatura = true;
    bool vencido = false;    // notAfter earlier than the current second

    bool operator==(const CertificadoInstalado&) const = default;
};

// A certificate taken from the store with its key's location, before parsing.
struct CopiaCertificado {
    std::vector<uint8_t> der;
    bool token = false;
};

// The SHA-1 digest of the octets as 40 lower-case hexadecimal digits (the
// certificate id of a DER encoding).
std::string sha1_hex(std::span<const uint8_t> dados);

// Whether a key-storage provider name denotes a smart card or token: the
// name, cut at its first NUL and at 4,096 units, lower-cased, contains
// "smart card", "smartcard" or "token", or does not start with "microsoft".
// The NSS layer feeds it the names it reports for its slots (see loja.cpp).
bool token_pelo_provedor(std::u16string_view nome_provedor);

// The record of one copy, or nothing when its DER cannot be walked, its
// times cannot be read, or it may not sign (keyUsage without
// digitalSignature and nonRepudiation, or a CA certificate). `agora` is the
// current time in whole seconds since 1970.
std::optional<CertificadoInstalado> montar_registro(std::span<const uint8_t> der, bool token, int64_t agora);

// Records of the copies, in enumeration order without repeated ids, then
// stably sorted: valid before expired, later `valido_ate` first.
std::vector<CertificadoInstalado> montar_lista(const std::vector<CopiaCertificado>& copias, int64_t agora);

// Appends the compact JSON array of the records to `saida`.
void escrever_lista_certificados(std::string& saida, const std::vector<CertificadoInstalado>& lista);

// Appends the compact JSON array of the texts (a chain's Base64
// certificates), each written by escrever_texto_json.
void escrever_lista_textos(std::string& saida, const std::vector<std::string>& textos);

// Appends a JSON string literal (quotation marks, reverse solidus and control
// characters escaped; everything else as it is).
void escrever_texto_json(std::string& saida, std::string_view texto);

}  // namespace certstore
