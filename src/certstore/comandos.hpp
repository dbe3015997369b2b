#pragma once
// The four certificate commands of the page, as plain calls for the host's
// dispatcher: it reads the arguments with the shell's reader, runs one of
// these on a worker thread and answers the page with the JSON text or
// rejects the call with the error text. None of them throws.
#include <string>
#include <string_view>

#include "certstore/loja.hpp"
#include "lib/resultado.hpp"

namespace certstore {

using corvalindo_office_lib::Resultado;

// Answers for a command whose work ended abnormally.
inline constexpr std::string_view FALHA_INTERNA_LISTAR = "Falha interna ao listar os certificados.";
inline constexpr std::string_view FALHA_INTERNA_CADEIA = "Falha interna ao montar a cadeia.";
inline constexpr std::string_view FALHA_INTERNA_ASSINAR = "Falha interna ao assinar.";

// `listar_certificados`: the JSON array of the installed signing
// certificates, written by escrever_lista_certificados.
Resultado<std::string> listar_certificados(const Loja& loja) noexcept;

// `cadeia_certificados` {id}: JSON array of the issuers' Base64 DER texts.
Resultado<std::string> cadeia_certificados(const Loja& loja, std::string id) noexcept;

// `assinar_resumo` {id, algoritmo, resumoB64}: JSON string of the Base64
// signature.
Resultado<std::string> assinar_resumo(const Loja& loja, std::string id, std::string algoritmo,
                                      std::string resumo_b64) noexcept;

// `diagnostico_certificados`: always the JSON text "" (an empty string).
std::string diagnostico_certificados() noexcept;

}  // namespace certstore
