/*
 * Signs an already computed digest with the RSA key of a certificate in the NSS database, and
 * collects that certificate's issuers. Both entry points decode the hexadecimal thumbprint, open
 * the store and look the certificate up. Signing then logs in to the certificate's slots until one
 * yields the key, wraps the digest in DigestInfo and returns the result in Base64. ContextoSenha
 * brings back what happened at the PIN request, and codigo_da_falha combines it with the NSS error
 * to choose the sentence.
 */
#include "certstore/assinatura.hpp"

#include "certstore/base64.hpp"
#include "certstore/loja_nss.hpp"
#include "certstore/unicode.hpp"
#include "sistema/hex.hpp"

#include <cryptohi.h>
#include <prerror.h>
#include <secerr.h>
#include <sslerr.h>

#include <string.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace certstore {

namespace {

// Status codes of the platform's signing layer that the sentences are keyed
// by; the NSS failures are mapped to them in codigo_da_falha.
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_CANCELLED = 1223;
constexpr uint32_t HRESULT_ERROR_CANCELLED = 0x800704C7;
constexpr uint32_t NTE_BAD_KEYSET = 0x80090016;
constexpr uint32_t NTE_KEYSET_NOT_DEF = 0x80090019;
constexpr uint32_t NTE_NO_KEY = 0x8009000D;
constexpr uint32_t NTE_PERM = 0x80090010;
constexpr uint32_t NTE_PROV_TYPE_NOT_DEF = 0x80090017;
constexpr uint32_t NTE_PROVIDER_DLL_FAIL = 0x8009001D;
constexpr uint32_t NTE_SIGNATURE_FILE_BAD = 0x8009001E;
constexpr uint32_t NTE_USER_CANCELLED = 0x80090036;
constexpr uint32_t SCARD_E_NO_READERS_AVAILABLE = 0x8010002E;
constexpr uint32_t SCARD_E_NO_SMARTCARD = 0x8010000C;
constexpr uint32_t SCARD_W_CANCELLED_BY_USER = 0x8010006E;
constexpr uint32_t SCARD_W_CHV_BLOCKED = 0x8010006C;
constexpr uint32_t SCARD_W_REMOVED_CARD = 0x80100069;
constexpr uint32_t SCARD_W_WRONG_CHV = 0x8010006B;

// Signatures of RSA keys up to 8,192 bits.
constexpr size_t TAMANHO_BUFFER_ASSINATURA = 1024;

// Issuers followed at most, so a loop of cross-signed certificates ends.
constexpr int LIMITE_CADEIA = 16;

struct Algoritmo {
    std::string_view nome;
    size_t tamanho;
    // DER of DigestInfo up to the digest octets (RFC 8017 9.2, note 1).
    std::array<uint8_t, 19> prefixo;
    // SHA-1 uses 15 of the 19 octets and the rest of its array is zero fill, so the copy into
    // digest_info must stop at this count.
    size_t tamanho_prefixo;
};

constexpr Algoritmo ALGORITMOS[] = {
    {"SHA-1", 20, {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e, 0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14}, 15},
    {"SHA-256", 32, {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20}, 19},
    {"SHA-384", 48, {0x30, 0x41, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02, 0x05, 0x00, 0x04, 0x30}, 19},
    {"SHA-512", 64, {0x30, 0x51, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40}, 19},
};

// Overwrites a buffer with zeros when it goes out of scope, on every path.
template <class Buffer>
class Apagar {
public:
    explicit Apagar(Buffer& buffer) : m_buffer(buffer) {}
    Apagar(const Apagar&) = delete;
    Apagar& operator=(const Apagar&) = delete;
    // The size is read here, not at construction, so octets appended in between are covered as
    // well. explicit_bzero is used because a compiler may drop a plain memset on memory about to
    // be released.
    ~Apagar() { explicit_bzero(m_buffer.data(), m_buffer.size()); }

private:
    // Held by reference: declare the guard after its buffer, so that it is destroyed first and the
    // storage still exists.
    Buffer& m_buffer;
};

}  // namespace

std::optional<std::vector<uint8_t>> decodificar_hex(std::string_view texto) {
    texto = aparar_espacos(texto);
    if (texto.empty() || texto.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> octetos;
    octetos.reserve(texto.size() / 2);
    for (size_t i = 0; i < texto.size(); i += 2) {
        const int alto = corvalindo_sistema::valor_hex(texto[i]);
        const int baixo = corvalindo_sistema::valor_hex(texto[i + 1]);
        if (alto < 0 || baixo < 0) return std::nullopt;
        // The first digit is the high half: "a3" gives 10 << 4 | 3 = 163.
        octetos.push_back(static_cast<uint8_t>(alto << 4 | baixo));
    }
    return octetos;
}

std::string mensagem_erro_assinatura(uint32_t codigo) {
    switch (codigo) {
        case ERROR_ACCESS_DENIED:
        case NTE_PERM:
            return "O sistema negou o acesso à chave deste certificado.";
        case ERROR_CANCELLED:
        case HRESULT_ERROR_CANCELLED:
        case NTE_USER_CANCELLED:
        case SCARD_W_CANCELLED_BY_USER:
            return "A assinatura foi cancelada (o PIN não foi digitado).";
        case SCARD_W_WRONG_CHV:
            return "PIN incorreto. Confira o PIN do token/cartão e tente de novo.";
        case SCARD_W_CHV_BLOCKED:
            return "O PIN do token/cartão está bloqueado. É preciso desbloqueá-lo com o PUK, no programa do fabricante.";
        case SCARD_E_NO_SMARTCARD:
        case SCARD_E_NO_READERS_AVAILABLE:
        case SCARD_W_REMOVED_CARD:
            return "O token ou cartão não foi encontrado. Conecte o token (ou insira o cartão na leitora) e tente de novo.";
        case NTE_NO_KEY:
        case NTE_BAD_KEYSET:
        case NTE_PROV_TYPE_NOT_DEF:
        case NTE_KEYSET_NOT_DEF:
        case NTE_PROVIDER_DLL_FAIL:
        case NTE_SIGNATURE_FILE_BAD:
            return "O sistema não encontrou a chave deste certificado. Se for um token, instale o driver (módulo "
                   "PKCS#11) do fabricante e conecte o token.";
        default: {
            char texto[96];
            // NSS errors are negative, so they appear in two's complement:
            // SEC_ERROR_LIBRARY_FAILURE, -8191, prints as 0xFFFFE001. The sentence then takes 75
            // octets and a NUL, which fits in 96.
            std::snprintf(texto, sizeof texto, "O sistema não conseguiu assinar com este certificado (código 0x%08X).",
                          codigo);
            return texto;
        }
    }
}

uint32_t codigo_da_falha(const ContextoSenha& contexto, int32_t erro_nss) {
    // The two flags are tested first, so they decide whatever erro_nss holds, even 0.
    if (contexto.cancelado) return ERROR_CANCELLED;
    if (contexto.pin_errado) return SCARD_W_WRONG_CHV;
    switch (erro_nss) {
        case SEC_ERROR_LOCKED_PASSWORD:
            return SCARD_W_CHV_BLOCKED;
        case SEC_ERROR_BAD_PASSWORD:
            // Without a PIN request in this attempt there is no typed PIN to blame, so the raw
            // code goes on to the default sentence.
            return contexto.pin_pedido ? SCARD_W_WRONG_CHV : static_cast<uint32_t>(erro_nss);
        case SEC_ERROR_NO_TOKEN:
            return SCARD_E_NO_SMARTCARD;
        // PK11_FindKeyByAnyCert reports a certificate without a key in any
        // slot as SSL_ERROR_NO_CERTIFICATE.
        case 0:
        case SEC_ERROR_NO_KEY:
        case SSL_ERROR_NO_CERTIFICATE:
            return NTE_NO_KEY;
        default:
            return static_cast<uint32_t>(erro_nss);
    }
}

Resultado<std::string> assinar_com_certificado(const Loja& loja, std::string id, std::string algoritmo,
                                               std::string resumo_b64) {
    // The match is exact, case and hyphen included: "sha-256" or "SHA256" is refused.
    const Algoritmo* alg = nullptr;
    for (const auto& a : ALGORITMOS)
        if (a.nome == algoritmo) alg = &a;
    if (!alg) return falha("Algoritmo de resumo não suportado: " + algoritmo);

    auto impressao = decodificar_hex(id);
    if (!impressao) return falha("Identificação do certificado inválida.");

    auto decodificado = decodificar_base64(aparar_espacos(resumo_b64));
    if (!decodificado) return falha("Resumo inválido.");
    // Moving hands over the same storage, so no second copy of the digest is left outside the
    // guard.
    std::vector<uint8_t> resumo = std::move(*decodificado);
    Apagar apagar_resumo(resumo);
    // The prefix copied later already states the digest length, so a digest of another size would
    // make a malformed DigestInfo.
    if (resumo.size() != alg->tamanho) return falha("O resumo tem tamanho incompatível com o algoritmo.");

    auto sessao = abrir_repositorio(loja);
    if (!sessao) return falha(sessao.error());
    auto certificado = achar_certificado(*sessao, *impressao);
    if (!certificado) return falha(certificado.error());

    // Its address goes to NSS with the key lookup, so it stands before chave and outlives it. Its
    // flags are read again if signing fails.
    ContextoSenha contexto;
    contexto.fornecedor = loja.pin;
    contexto.pode_entrar = true;
    // Drops any error left by earlier calls on this thread. If the certificate has no slots, the
    // loop does not run, the error stays 0 and codigo_da_falha answers NTE_NO_KEY.
    PORT_SetError(0);
    // Declared before the key, so the key is gone before the logout.
    std::optional<LoginNss> login;
    ChavePrivadaNss chave;
    for (const auto& slot : certificado->slots) {
        login.emplace(*sessao, slot.get());
        chave.reset(PK11_FindPrivateKeyFromCert(slot.get(), certificado->certificado.get(), &contexto));
        // With the key found, login stays engaged for the signature below. After a cancelled or
        // wrong PIN the next slot is not tried, so the user is not asked again for another one.
        if (chave || contexto.cancelado || contexto.pin_errado) break;
        login.reset();
    }
    if (!chave) return falha(mensagem_erro_assinatura(codigo_da_falha(contexto, PORT_GetError())));

    std::vector<uint8_t> digest_info(alg->prefixo.begin(), alg->prefixo.begin() + alg->tamanho_prefixo);
    digest_info.reserve(alg->tamanho_prefixo + resumo.size());
    Apagar apagar_digest_info(digest_info);
    digest_info.insert(digest_info.end(), resumo.begin(), resumo.end());

    std::array<uint8_t, TAMANHO_BUFFER_ASSINATURA> buffer{};
    Apagar apagar_buffer(buffer);
    SECItem dados{siBuffer, digest_info.data(), static_cast<unsigned>(digest_info.size())};
    // len goes in as the capacity, 1024, and comes back as the signature's length, 256 for a
    // 2048-bit key.
    SECItem assinatura{siBuffer, buffer.data(), static_cast<unsigned>(buffer.size())};
    PORT_SetError(0);
    // CKM_RSA_PKCS pads the data and applies the key but adds no DigestInfo, which is why the
    // block was built above.
    if (PK11_SignWithMechanism(chave.get(), CKM_RSA_PKCS, nullptr, &assinatura, &dados) != SECSuccess) {
        const int32_t erro = PORT_GetError();
        // An unset error becomes SEC_ERROR_LIBRARY_FAILURE, since codigo_da_falha reads 0 as a
        // missing key, and here the key was found.
        return falha(mensagem_erro_assinatura(codigo_da_falha(contexto, erro ? erro : SEC_ERROR_LIBRARY_FAILURE)));
    }
    return codificar_base64({buffer.data(), assinatura.len});
}

Resultado<std::vector<std::string>> montar_cadeia(const Loja& loja, std::string_view id) {
    auto impressao = decodificar_hex(id);
    if (!impressao) return falha("Identificação do certificado inválida.");
    std::vector<std::string> cadeia;
    auto sessao = abrir_repositorio(loja);
    if (!sessao) return cadeia;
    auto certificado = achar_certificado(*sessao, *impressao);
    if (!certificado) return cadeia;

    CertificadoNss atual = std::move(certificado->certificado);
    // The certificate's own thumbprint is in from the start, so a self-signed one gives an empty
    // chain.
    std::vector<std::string> vistos{sha1_hex({atual->derCert.data, atual->derCert.len})};
    // For leaf, intermediate and root, the first two passes add the intermediate and the root; the
    // third gets the root again and stops.
    for (int passo = 0; passo < LIMITE_CADEIA; ++passo) {
        CertificadoNss emissor(CERT_FindCertIssuer(atual.get(), PR_Now(), certUsageAnyCA));
        if (!emissor) break;
        const SECItem& der = emissor->derCert;
        if (!der.data || der.len == 0) break;
        std::string impressao_emissor = sha1_hex({der.data, der.len});
        // A self-signed certificate is its own issuer; a loop ends the walk.
        if (std::ranges::find(vistos, impressao_emissor) != vistos.end()) break;
        vistos.push_back(std::move(impressao_emissor));
        cadeia.push_back(codificar_base64({der.data, der.len}));
        atual = std::move(emissor);
    }
    return cadeia;
}

}  // namespace certstore
