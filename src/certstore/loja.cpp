#include "certstore/loja.hpp"

#include "certstore/der.hpp"
#include "certstore/loja_nss.hpp"
#include "certstore/pin.hpp"
#include "certstore/unicode.hpp"

#include <cert.h>
#include <pk11pub.h>
#include <prinit.h>
#include <secmod.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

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

namespace {

// What tells that the database was replaced, or that a module was registered
// or removed (modutil rewrites pkcs11.txt): NSS then has to be opened again.
// Certificates and keys added to the database need nothing of the kind.
struct ArquivosDoBanco {
    ino_t cert9 = 0, key4 = 0, pkcs11 = 0;
    off_t tamanho_pkcs11 = -1;
    timespec alterado_pkcs11{};

    bool operator==(const ArquivosDoBanco& o) const {
        return cert9 == o.cert9 && key4 == o.key4 && pkcs11 == o.pkcs11 && tamanho_pkcs11 == o.tamanho_pkcs11 &&
               alterado_pkcs11.tv_sec == o.alterado_pkcs11.tv_sec &&
               alterado_pkcs11.tv_nsec == o.alterado_pkcs11.tv_nsec;
    }
};

ArquivosDoBanco arquivos_do_banco(const std::string& pasta) {
    ArquivosDoBanco a;
    struct stat info;
    if (::stat((pasta + "/cert9.db").c_str(), &info) == 0) a.cert9 = info.st_ino;
    if (::stat((pasta + "/key4.db").c_str(), &info) == 0) a.key4 = info.st_ino;
    if (::stat((pasta + "/pkcs11.txt").c_str(), &info) == 0) {
        a.pkcs11 = info.st_ino;
        a.tamanho_pkcs11 = info.st_size;
        a.alterado_pkcs11 = info.st_mtim;
    }
    return a;
}

// SQLite's own count of the commits that changed a database file (the file
// change counter of its header), or nothing when it cannot be read or the
// database keeps a write-ahead log, where that count is not kept.
std::optional<uint32_t> contador_de_alteracoes(const std::string& arquivo) {
    if (::access((arquivo + "-wal").c_str(), F_OK) == 0) return std::nullopt;
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    uint8_t b[4];
    const ssize_t lidos = ::pread(fd, b, sizeof b, 24);
    ::close(fd);
    if (lidos != sizeof b) return std::nullopt;
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

bool tem_banco(const std::string& pasta) {
    std::error_code erro;
    return !pasta.empty() && std::filesystem::is_directory(pasta, erro) &&
           std::filesystem::exists(std::filesystem::path(pasta) / "cert9.db", erro);
}

}  // namespace

// The process's NSS: initialised by the first call that needs it, one
// caller at a time (concurrent first calls into NSPR and NSS crash), then
// shared by every call. Calls hold it shared; opening, reopening and
// closing hold it alone, so they never pull NSS from under a call.
class AmbienteNss {
public:
    // Never destroyed: exit handlers do not shut NSS down (see
    // fechar_repositorio_se_livre).
    static AmbienteNss& processo() {
        static AmbienteNss* const ambiente = new AmbienteNss;
        return *ambiente;
    }

    Resultado<SessaoNss> abrir(const std::string& pasta) {
        const ArquivosDoBanco arquivos = arquivos_do_banco(pasta);
        for (;;) {
            bool so_os_arquivos = false;
            {
                std::shared_lock uso(m_uso);
                if (m_contexto && m_pasta == pasta) {
                    if (m_arquivos == arquivos) return SessaoNss(std::move(uso));
                    so_os_arquivos = true;
                }
            }
            std::unique_lock sozinho(m_uso, std::defer_lock);
            if (so_os_arquivos) {
                if (!sozinho.try_lock()) {
                    // Another call holds NSS, perhaps for minutes behind a
                    // PIN prompt: this one goes on with what is open, and a
                    // later call reopens it.
                    std::shared_lock uso(m_uso);
                    if (m_contexto && m_pasta == pasta) return SessaoNss(std::move(uso));
                    continue;
                }
            } else {
                sozinho.lock();
            }
            if (!m_contexto || m_pasta != pasta || !(m_arquivos == arquivos)) {
                if (m_saindo) return falha(ERRO_PROGRAMA_FECHANDO);
                encerrar();
                if (!iniciar(pasta, arquivos)) return falha(ERRO_ABRIR_REPOSITORIO);
            }
        }
    }

    bool fechar() {
        std::unique_lock sozinho(m_uso);
        return encerrar();
    }

    bool fechar_se_livre() {
        std::unique_lock sozinho(m_uso, std::try_to_lock);
        return sozinho.owns_lock() && encerrar();
    }

    bool encerrar_para_sair(unsigned espera_ms) {
        // Set before any wait: a call that takes NSS alone after this
        // refuses to open it instead of loading the modules again.
        {
            std::unique_lock sozinho(m_uso, std::try_to_lock);
            m_saindo = true;
            if (sozinho.owns_lock()) return encerrar();
        }
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(espera_ms);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::unique_lock sozinho(m_uso, std::try_to_lock);
            if (sozinho.owns_lock()) return encerrar();
        } while (std::chrono::steady_clock::now() < limite);
        return false;
    }

    // The certificates with their keys in NSS's own database, as `ler`
    // reads them, kept while the database files' change counters stay the
    // same: a commit by any program changes them, so the next call reads the
    // database again. Read before the database is, so a change made meanwhile
    // is seen by the next call. With NSS held shared.
    template <class Ler>
    std::vector<CopiaCertificado> copias_do_banco(Ler&& ler) {
        const auto cert9 = contador_de_alteracoes(m_pasta + "/cert9.db");
        const auto key4 = contador_de_alteracoes(m_pasta + "/key4.db");
        const bool pode_guardar = cert9 && key4;
        if (pode_guardar) {
            std::lock_guard trava(m_mutex_copias);
            if (m_copias && m_copias->cert9 == *cert9 && m_copias->key4 == *key4) return m_copias->copias;
        }
        std::vector<CopiaCertificado> copias = ler();
        if (pode_guardar) {
            std::lock_guard trava(m_mutex_copias);
            m_copias = CopiasGuardadas{*cert9, *key4, copias};
        }
        return copias;
    }

    // The lock of one slot's logins. Taken by calls that hold NSS shared.
    std::mutex& trava_login(PK11SlotInfo* slot) {
        std::lock_guard trava(m_mutex_logins);
        auto& mutex = m_logins[slot];
        if (!mutex) mutex = std::make_unique<std::mutex>();
        return *mutex;
    }

private:
    AmbienteNss() = default;

    // With m_uso held alone.
    bool iniciar(const std::string& pasta, const ArquivosDoBanco& arquivos) {
        static std::once_flag nspr;
        std::call_once(nspr, [] { PR_Init(PR_USER_THREAD, PR_PRIORITY_NORMAL, 0); });
        NSSInitParameters parametros{};
        parametros.length = sizeof parametros;
        // Read-only: the database belongs to the user's browser as well.
        m_contexto = NSS_InitContext(("sql:" + pasta).c_str(), "", "", "", &parametros,
                                     NSS_INIT_READONLY | NSS_INIT_NOROOTINIT);
        if (!m_contexto) return false;
        PK11_SetPasswordFunc(responder_senha);
        m_pasta = pasta;
        m_arquivos = arquivos;
        return true;
    }

    // With m_uso held alone, so no call holds a handle or a login lock.
    bool encerrar() {
        if (!m_contexto) return true;
        const bool limpo = NSS_ShutdownContext(m_contexto) == SECSuccess;
        m_contexto = nullptr;
        m_pasta.clear();
        m_logins.clear();
        m_copias.reset();
        return limpo;
    }

    std::shared_mutex m_uso;
    std::atomic<bool> m_saindo{false};
    NSSInitContext* m_contexto = nullptr;
    std::string m_pasta;
    ArquivosDoBanco m_arquivos;

    std::mutex m_mutex_logins;
    std::map<PK11SlotInfo*, std::unique_ptr<std::mutex>> m_logins;

    struct CopiasGuardadas {
        uint32_t cert9, key4;
        std::vector<CopiaCertificado> copias;
    };
    std::mutex m_mutex_copias;
    std::optional<CopiasGuardadas> m_copias;
};

Resultado<SessaoNss> abrir_repositorio(const Loja& loja) {
    const std::string pasta = sem_prefixo(loja.pasta);
    if (!tem_banco(pasta)) return SessaoNss();
    return AmbienteNss::processo().abrir(pasta);
}

bool fechar_repositorio() { return AmbienteNss::processo().fechar(); }

bool fechar_repositorio_se_livre() { return AmbienteNss::processo().fechar_se_livre(); }

bool encerrar_repositorio_para_sair(unsigned espera_ms) { return AmbienteNss::processo().encerrar_para_sair(espera_ms); }

LoginNss::LoginNss(const SessaoNss&, PK11SlotInfo* slot) : m_slot(PK11_ReferenceSlot(slot)) {
    if (PK11_NeedLogin(m_slot)) m_trava = std::unique_lock(AmbienteNss::processo().trava_login(m_slot));
}

LoginNss::~LoginNss() {
    if (m_trava.owns_lock() && PK11_IsLoggedIn(m_slot, nullptr)) PK11_Logout(m_slot);
    PK11_FreeSlot(m_slot);
}

std::u16string nome_provedor_do_slot(PK11SlotInfo* slot) {
    if (PK11_IsInternal(slot)) return NOME_PROVEDOR_SOFTWARE;
    const SECMODModule* modulo = PK11_GetModule(slot);
    const std::string nome = modulo && modulo->commonName ? modulo->commonName : "";
    return utf8_para_utf16(nome + " (token PKCS#11)");
}

namespace {

// Every present slot, NSS's own database included.
ListaSlotsNss todos_os_slots() {
    return ListaSlotsNss(PK11_GetAllTokens(CKM_INVALID_MECHANISM, PR_FALSE, PR_TRUE, nullptr));
}

// One attribute of a PKCS#11 object, read as it is.
std::optional<std::vector<uint8_t>> atributo(PK11GenericObject* objeto, CK_ATTRIBUTE_TYPE tipo) {
    SECItem item{};
    if (PK11_ReadRawAttribute(PK11_TypeGeneric, objeto, tipo, &item) != SECSuccess) return std::nullopt;
    std::vector<uint8_t> valor(item.data, item.data + item.len);
    SECITEM_FreeItem(&item, PR_FALSE);
    return valor;
}

// The CKA_ID and the CKA_VALUE of a certificate object, read together (each
// read is a query of the database).
std::optional<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> id_e_valor(PK11GenericObject* objeto) {
    PLArenaPool* arena = PORT_NewArena(2048);
    if (!arena) return std::nullopt;
    CK_ATTRIBUTE modelo[] = {{CKA_ID, nullptr, 0}, {CKA_VALUE, nullptr, 0}};
    std::optional<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> lido;
    if (PK11_ReadRawAttributes(arena, PK11_TypeGeneric, objeto, modelo, 2) == SECSuccess) {
        auto octetos = [](const CK_ATTRIBUTE& a) {
            const auto* p = static_cast<const uint8_t*>(a.pValue);
            return p ? std::vector<uint8_t>(p, p + a.ulValueLen) : std::vector<uint8_t>();
        };
        lido.emplace(octetos(modelo[0]), octetos(modelo[1]));
    }
    PORT_FreeArena(arena, PR_FALSE);
    return lido;
}

// Calls `f` for every object of the class that the slot shows without a
// login. Read straight from the slot's objects, which is what a listing
// needs and costs a fraction of NSS's certificate lookups.
template <class F>
void cada_objeto(PK11SlotInfo* slot, CK_OBJECT_CLASS classe, F&& f) {
    PK11GenericObject* objetos = PK11_FindGenericObjects(slot, classe);
    for (PK11GenericObject* o = objetos; o; o = PK11_GetNextGenericObject(o)) f(o);
    if (objetos) PK11_DestroyGenericObjects(objetos);
}

}  // namespace

namespace {

// The certificates of one slot that have their keys.
std::vector<CopiaCertificado> copias_do_slot(PK11SlotInfo* slot) {
    std::vector<CopiaCertificado> copias;
    // A smart card keeps its private keys as private objects, seen only
    // after a login, and often no public key beside them: every certificate
    // on a token that needs a login counts as one with its key (a CA
    // certificate is left out later, as everywhere).
    const bool chaves_ocultas = !PK11_IsInternal(slot) && PK11_NeedLogin(slot);
    // Elsewhere a certificate has its key when a key object carries the
    // certificate's CKA_ID: a private key, or where those need a login
    // (NSS's database with a password), the public key beside it.
    std::set<std::vector<uint8_t>> chaves;
    if (!chaves_ocultas) {
        const CK_OBJECT_CLASS classe = PK11_NeedLogin(slot) ? CKO_PUBLIC_KEY : CKO_PRIVATE_KEY;
        cada_objeto(slot, classe, [&](PK11GenericObject* o) {
            if (auto id = atributo(o, CKA_ID); id && !id->empty()) chaves.insert(std::move(*id));
        });
        if (chaves.empty()) return copias;
    }
    const bool token = token_pelo_provedor(nome_provedor_do_slot(slot));
    cada_objeto(slot, CKO_CERTIFICATE, [&](PK11GenericObject* o) {
        std::optional<std::vector<uint8_t>> der;
        if (chaves_ocultas) {
            der = atributo(o, CKA_VALUE);
        } else if (auto lido = id_e_valor(o); lido && chaves.contains(lido->first)) {
            der = std::move(lido->second);
        }
        if (der && !der->empty()) copias.push_back({std::move(*der), token});
    });
    return copias;
}

// The certificates with their keys of the database's own slot, read or kept.
std::vector<CopiaCertificado> copias_do_banco(PK11SlotInfo* slot) {
    return AmbienteNss::processo().copias_do_banco([slot] { return copias_do_slot(slot); });
}

}  // namespace

std::vector<CopiaCertificado> enumerar_certificados(const SessaoNss& sessao) {
    std::vector<CopiaCertificado> copias;
    if (sessao.vazia()) return copias;
    ListaSlotsNss slots = todos_os_slots();
    if (!slots) return copias;
    for (PK11SlotListElement* e = slots->head; e; e = e->next) {
        auto do_slot = PK11_IsInternalKeySlot(e->slot) ? copias_do_banco(e->slot) : copias_do_slot(e->slot);
        for (auto& c : do_slot) copias.push_back(std::move(c));
    }
    return copias;
}

Resultado<CertificadoAchado> achar_certificado(const SessaoNss& sessao, std::span<const uint8_t> impressao) {
    if (sessao.vazia()) return falha(ERRO_NAO_INSTALADO);
    const std::string procurado = hex_minusculo(impressao);
    ListaSlotsNss slots = todos_os_slots();
    if (!slots) return falha(ERRO_NAO_INSTALADO);
    std::optional<std::vector<uint8_t>> der;
    std::vector<SlotNss> tokens, internos;
    // A certificate with its key in NSS's own database is among the copies a
    // listing keeps; every other one is looked for object by object.
    for (PK11SlotListElement* e = slots->head; e && !der; e = e->next) {
        if (!PK11_IsInternalKeySlot(e->slot)) continue;
        for (auto& c : copias_do_banco(e->slot)) {
            if (sha1_hex(c.der) != procurado) continue;
            der = std::move(c.der);
            internos.emplace_back(PK11_ReferenceSlot(e->slot));
            break;
        }
    }
    for (PK11SlotListElement* e = slots->head; e && internos.empty(); e = e->next) {
        bool neste = false;
        cada_objeto(e->slot, CKO_CERTIFICATE, [&](PK11GenericObject* o) {
            if (neste) return;
            auto valor = atributo(o, CKA_VALUE);
            if (!valor || valor->empty() || (der ? *valor != *der : sha1_hex(*valor) != procurado)) return;
            der = std::move(valor);
            neste = true;
        });
        if (neste) (PK11_IsInternal(e->slot) ? internos : tokens).emplace_back(PK11_ReferenceSlot(e->slot));
    }
    if (!der) return falha(ERRO_NAO_INSTALADO);
    // NSS's own record of the certificate (the one it already holds, when it
    // does), with no login: asking a token for it by its encoding would.
    SECItem item{siBuffer, der->data(), static_cast<unsigned>(der->size())};
    CertificadoNss certificado(CERT_NewTempCertificate(CERT_GetDefaultCertDB(), &item, nullptr, PR_FALSE, PR_TRUE));
    if (!certificado) return falha(ERRO_NAO_INSTALADO);
    for (auto& s : internos) tokens.push_back(std::move(s));
    return CertificadoAchado{std::move(certificado), std::move(tokens)};
}

}  // namespace certstore
