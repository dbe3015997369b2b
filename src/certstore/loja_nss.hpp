#pragma once
// The NSS side of the certificate calls, shared by the listing, the signing
// and the chain. Not for callers outside src/certstore.
#include <cstdint>
#include <mutex>
#include <shared_mutex>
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
    "Não foi possível abrir o repositório de certificados do sistema.";
inline constexpr const char* ERRO_PROGRAMA_FECHANDO =
    "O programa está sendo fechado: o repositório de certificados não está mais disponível.";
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

// One call's hold on the process's NSS. NSS is initialised once per process
// (see abrir_repositorio) and stays so; a hold only keeps it from being
// reopened while the call uses it. A database folder without cert9.db is an
// empty store and holds nothing.
class SessaoNss {
public:
    SessaoNss(SessaoNss&& outra) noexcept = default;
    SessaoNss& operator=(SessaoNss&&) = delete;
    SessaoNss(const SessaoNss&) = delete;
    SessaoNss& operator=(const SessaoNss&) = delete;

    bool vazia() const { return !m_uso.owns_lock(); }

private:
    friend class AmbienteNss;
    friend Resultado<SessaoNss> abrir_repositorio(const Loja& loja);
    SessaoNss() = default;
    explicit SessaoNss(std::shared_lock<std::shared_mutex> uso) : m_uso(std::move(uso)) {}
    std::shared_lock<std::shared_mutex> m_uso;
};

// The Loja's database for one call, or the text "Não foi possível abrir o
// repositório de certificados do sistema." when NSS cannot open it. The
// first call of the process initialises NSPR and NSS, one caller at a time;
// later calls share what is open. It is opened again (once no call holds it)
// when its module list changed, so a token module registered meanwhile is
// seen; certificates and keys added or removed by other programs are read
// from the database by every call anyway.
Resultado<SessaoNss> abrir_repositorio(const Loja& loja);

// The certificates that have a private key, each with its DER and whether
// the key is on a token, in NSS's order. Never logs in: on a token that
// needs a login, whose private keys stay hidden until then, every
// certificate counts as one with its key.
std::vector<CopiaCertificado> enumerar_certificados(const SessaoNss& sessao);

// An installed certificate and the slots that hold it, where its key is
// looked for in this order: tokens first, NSS's own database last.
struct CertificadoAchado {
    CertificadoNss certificado;
    std::vector<SlotNss> slots;
};

// The certificate whose SHA-1 thumbprint is `impressao`, or the
// not-installed text. Never logs in.
Resultado<CertificadoAchado> achar_certificado(const SessaoNss& sessao, std::span<const uint8_t> impressao);

// A login to one token for the length of one call. Logins to a token that
// needs one are taken one call at a time (a second signature waits, then
// asks its own PIN), and the token is logged out when this ends, whatever
// happened, so no login outlives its call. Slots that need no login are
// neither locked nor logged out.
class LoginNss {
public:
    LoginNss(const SessaoNss& sessao, PK11SlotInfo* slot);
    LoginNss(const LoginNss&) = delete;
    LoginNss& operator=(const LoginNss&) = delete;
    ~LoginNss();

private:
    PK11SlotInfo* m_slot;
    std::unique_lock<std::mutex> m_trava;
};

// The provider name the layer reports for a key's slot (see
// token_pelo_provedor).
std::u16string nome_provedor_do_slot(PK11SlotInfo* slot);

// The platform status code that stands for a failed login, key search or
// signature of one call: what the call's password callback saw first, then
// NSS's error code (wrong or blocked PIN, token absent, key not found), and
// any other NSS code as itself, read as an unsigned 32-bit number.
uint32_t codigo_da_falha(const ContextoSenha& contexto, int32_t erro_nss);

}  // namespace certstore
