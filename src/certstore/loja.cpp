#include "certstore/loja.hpp"

#include "certstore/der.hpp"
#include "certstore/loja_nss.hpp"
#include "certstore/pin.hpp"
#include "certstore/unicode.hpp"

#include <cert.h>
#include <pk11pub.h>
#include <secmod.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace certstore {

namespace {

// NSS's own software token plays the part of the platform's software key
// storage provider, so the layer reports it under that provider's name and
// token_pelo_provedor judges it "not a token". Every other PKCS#11 slot is a
// smart card or token, and its reported name says so.
constexpr char16_t NOME_PROVEDOR_SOFTWARE[] = u"Microsoft Software Key Storage Provider";

std::string sem_prefixo(std::string pasta) {
    if (pasta.starts_with("sql:")) pasta.erase(0, 4);
    return pasta;
}

// NSS's password callback. `argumento` is the call's ContextoSenha, or null
// when NSS looks something up on its own; only a call that may log in gets
// to ask the user. After a refused PIN NSS calls again with `nova_tentativa`
// set, which ends the attempt as a wrong PIN; a cancel ends it for good. A key
// that wants its PIN for every signature gets asked again.
char* responder_senha(PK11SlotInfo* slot, PRBool nova_tentativa, void* argumento) {
    auto* contexto = static_cast<ContextoSenha*>(argumento);
    if (!contexto || !contexto->pode_entrar || contexto->cancelado || contexto->pin_errado) return nullptr;
    if (nova_tentativa) {
        contexto->pin_errado = true;
        return nullptr;
    }
    std::optional<Segredo> pin;
    if (contexto->fornecedor) pin = contexto->fornecedor->pedir_pin(PK11_GetTokenName(slot));
    if (!pin) {
        contexto->cancelado = true;
        return nullptr;
    }
    // NSS wipes and frees the copy it is handed.
    const std::string_view texto = pin->texto();
    char* copia = static_cast<char*>(PORT_Alloc(texto.size() + 1));
    if (!copia) return nullptr;
    std::memcpy(copia, texto.data(), texto.size());
    copia[texto.size()] = '\0';
    contexto->pin_pedido = true;
    return copia;
}

}  // namespace

std::string pasta_nssdb_padrao() {
    if (const char* definida = std::getenv("CORVALINDO_NSSDB"); definida && *definida) return definida;
    const char* casa = std::getenv("HOME");
    if (!casa || !*casa) {
        if (const passwd* usuario = getpwuid(getuid())) casa = usuario->pw_dir;
    }
    return std::string(casa ? casa : "") + "/.pki/nssdb";
}

Resultado<SessaoNss> abrir_repositorio(const Loja& loja) {
    const std::string pasta = sem_prefixo(loja.pasta);
    std::error_code erro;
    if (pasta.empty() || !std::filesystem::is_directory(pasta, erro)) return SessaoNss(nullptr);
    if (!std::filesystem::exists(std::filesystem::path(pasta) / "cert9.db", erro)) return SessaoNss(nullptr);

    NSSInitParameters parametros{};
    parametros.length = sizeof parametros;
    // Read-only: the database belongs to the user's browser as well.
    NSSInitContext* contexto = NSS_InitContext(("sql:" + pasta).c_str(), "", "", "", &parametros,
                                               NSS_INIT_READONLY | NSS_INIT_NOROOTINIT);
    if (!contexto) return falha(ERRO_ABRIR_REPOSITORIO);
    PK11_SetPasswordFunc(responder_senha);
    return SessaoNss(contexto);
}

SessaoNss::SessaoNss(SessaoNss&& outra) noexcept : m_contexto(std::exchange(outra.m_contexto, nullptr)) {}

SessaoNss::~SessaoNss() {
    if (m_contexto) NSS_ShutdownContext(m_contexto);
}

std::u16string nome_provedor_do_slot(PK11SlotInfo* slot) {
    if (PK11_IsInternal(slot)) return NOME_PROVEDOR_SOFTWARE;
    const SECMODModule* modulo = PK11_GetModule(slot);
    const std::string nome = modulo && modulo->commonName ? modulo->commonName : "";
    return utf8_para_utf16(nome + " (token PKCS#11)");
}

namespace {

// Where the key of a user certificate lives: a token when any slot other than
// NSS's internal one holds the certificate.
std::u16string nome_provedor_do_certificado(CERTCertificate* certificado) {
    ListaSlotsNss slots(PK11_GetAllSlotsForCert(certificado, nullptr));
    if (slots) {
        for (PK11SlotListElement* e = slots->head; e; e = e->next)
            if (!PK11_IsInternal(e->slot)) return nome_provedor_do_slot(e->slot);
    }
    if (certificado->slot) return nome_provedor_do_slot(certificado->slot);
    return NOME_PROVEDOR_SOFTWARE;
}

}  // namespace

std::vector<CopiaCertificado> enumerar_certificados(const SessaoNss& sessao) {
    std::vector<CopiaCertificado> copias;
    if (sessao.vazia()) return copias;
    ContextoSenha sem_login;
    ListaCertificadosNss lista(PK11_ListCerts(PK11CertListUser, &sem_login));
    if (!lista) return copias;
    for (CERTCertListNode* no = CERT_LIST_HEAD(lista.get()); !CERT_LIST_END(no, lista.get());
         no = CERT_LIST_NEXT(no)) {
        const SECItem& der = no->cert->derCert;
        if (!der.data || der.len == 0) continue;
        CopiaCertificado copia;
        copia.der.assign(der.data, der.data + der.len);
        copia.token = token_pelo_provedor(nome_provedor_do_certificado(no->cert));
        copias.push_back(std::move(copia));
    }
    return copias;
}

Resultado<CertificadoNss> achar_certificado(const SessaoNss& sessao, std::span<const uint8_t> impressao) {
    if (sessao.vazia()) return falha(ERRO_NAO_INSTALADO);
    const std::string procurado = hex_minusculo(impressao);
    ContextoSenha sem_login;
    ListaCertificadosNss lista(PK11_ListCerts(PK11CertListAll, &sem_login));
    if (!lista) return falha(ERRO_NAO_INSTALADO);
    for (CERTCertListNode* no = CERT_LIST_HEAD(lista.get()); !CERT_LIST_END(no, lista.get());
         no = CERT_LIST_NEXT(no)) {
        const SECItem& der = no->cert->derCert;
        if (!der.data || der.len == 0) continue;
        if (sha1_hex({der.data, der.len}) == procurado) return CertificadoNss(CERT_DupCertificate(no->cert));
    }
    return falha(ERRO_NAO_INSTALADO);
}

}  // namespace certstore
