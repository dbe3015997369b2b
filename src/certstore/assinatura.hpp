#pragma once
// Signing a digest with the private key of an installed certificate, and the
// issuer chain of an installed certificate.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "certstore/loja.hpp"
#include "lib/resultado.hpp"

namespace certstore {

using corvalindo_office_lib::Resultado;

// The octets of a hexadecimal text (white space at both ends removed; any
// even length), or nothing when it is empty, of odd length, not ASCII or not
// hexadecimal.
std::optional<std::vector<uint8_t>> decodificar_hex(std::string_view texto);

// The sentence for a signing status code (the platform's codes; the NSS
// layer maps its failures to them first).
std::string mensagem_erro_assinatura(uint32_t codigo);

// Signs the Base64 digest with the key of the certificate `id` (its SHA-1
// thumbprint) under RSA PKCS#1 v1.5 with the DigestInfo of `algoritmo`
// ("SHA-1", "SHA-256", "SHA-384" or "SHA-512"). Returns the Base64
// signature, or the first failing check's text, in this order: algorithm,
// id, Base64, digest length, store, certificate, key and signature. A token
// that needs its PIN asks through the Loja's FornecedorPin.
Resultado<std::string> assinar_com_certificado(const Loja& loja, std::string id, std::string algoritmo,
                                               std::string resumo_b64);

// The issuer certificates of the certificate `id` as Base64 DER, issuer
// first and root last, as far as the database holds them (no network, trust
// not examined). An invalid id is the only error; any later failure gives
// the empty list.
Resultado<std::vector<std::string>> montar_cadeia(const Loja& loja, std::string_view id);

}  // namespace certstore
