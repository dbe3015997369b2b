#pragma once
// The NSS side of the certificate calls, shared by the listing, the signing
// and the chain. Not for callers outside src/certstore.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nss.h>

#include "certstore/certificado.hpp"
#include "certstore/loja.hpp"
#include "certstore/nss_ptr.hpp"
#include "lib/resultado.hpp"

namespace certstore {

using corvalindo_office_lib::Resultado;
using corvalindo_office_lib::falha;

inline constexpr const char* ERRO_ABRIR_REPOSITORIO =
    "Não foi possível abrir o repositório de certificados do Windows.";
inline constexpr const char* ERRO_NAO_INSTALADO =
    "Este certificado não está mais instalado neste computador. Clique em \u201CAtualizar lista\u201D.";

// What NSS's password callback of one call may do and what happened in it.
// Handed to NSS as the "wincx" argument of the calls that may log in.
struct ContextoSenha {
    FornecedorPin* fornecedor = nullptr;
    bool pode_entrar = false;   // false while listing and finding: never prompt
    bool pin_pedido = false;    // a PIN was typed and handed to the token
    bool pin_errado = false;    // the token refused it
    bool cancelado = false;     // the user closed the prompt (or nobody could ask)
};

// One call's hold on the database: NSS is initialised for the call and shut
// down when the last call holding it ends, so no login or handle outlives
// the calls. A database folder without cert9.db is an empty store.
class SessaoNss {
public:

    SessaoNss(SessaoNss&& outra) noexcept;
    SessaoNss& operator=(SessaoNss&&) = delete;
    SessaoNss(const SessaoNss&) = delete;
    SessaoNss& operator=(const SessaoNss&) = delete;
    ~SessaoNss();

    bool vazia() const { return m_contexto == nullptr; }

private:
    friend Resultado<SessaoNss> abrir_repositorio(const Loja& loja);
    explicit SessaoNss(NSSInitContext* contexto) : m_contexto(contexto) {}
    NSSInitContext* m_contexto;
};

// Opens the Loja's database for one call, or the text "Não foi possível
// abrir o repositório de certificados do Windows." when NSS cannot open it.
Resultado<SessaoNss> abrir_repositorio(const Loja& loja);

// The certificates that have a private key, each with its DER and whether
// the key is on a token, in NSS's order. Never logs in.
std::vector<CopiaCertificado> enumerar_certificados(const SessaoNss& sessao);

// The certificate whose SHA-1 thumbprint is `impressao`, or the
// not-installed text. Never logs in.
Resultado<CertificadoNss> achar_certificado(const SessaoNss& sessao, std::span<const uint8_t> impressao);

// The provider name the layer reports for a key's slot (see
// token_pelo_provedor).
std::u16string nome_provedor_do_slot(PK11SlotInfo* slot);

}  // namespace certstore

namespace certstore {

// The platform status code that stands for a failed login, key search or
// signature of one call: what the call's password callback saw first, then
// NSS's error code (wrong or blocked PIN, token absent, key not found), and
// any other NSS code as itself, read as an unsigned 32-bit number.
uint32_t codigo_da_falha(const ContextoSenha& contexto, int32_t erro_nss);

}  // namespace certstore
