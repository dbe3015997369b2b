#pragma once
// The local signing bridge of the PDF program: a small HTTP/1.1 service on
// 127.0.0.1 through which pages of the one allowed origin list the installed
// certificates, fetch their chains and, after the user consents in a native
// dialog, have digests signed.
//
// One request per connection, one thread per connection (at most 16), every
// reply closes the connection.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "certstore/certificado.hpp"
#include "lib/resultado.hpp"

namespace corvalindo_shell {
class Aplicativo;
}

namespace ponte {

using corvalindo_office_lib::Falha;
using corvalindo_office_lib::falha;
using corvalindo_office_lib::Resultado;
using certstore::CertificadoInstalado;
using Relogio = std::chrono::steady_clock;

inline constexpr std::array<uint16_t, 5> PORTAS_PONTE = {47631, 47632, 47633, 47634, 47635};
inline constexpr int FILA_ESCUTA = 128;
inline constexpr std::size_t PEDACO_LEITURA = 2048;
inline constexpr std::size_t LIMITE_CABECALHO = 16384;
inline constexpr std::size_t LIMITE_CORPO = 65536;
inline constexpr unsigned LIMITE_CONEXOES = 16;
inline constexpr std::chrono::milliseconds TEMPO_SOCKET{5000};
// The whole request (head and body) must arrive within this time, however
// the client spaces its bytes, so slow clients cannot hold the slots.
inline constexpr std::chrono::milliseconds PRAZO_PEDIDO{10000};

inline constexpr std::chrono::seconds VIDA_SESSAO{600};
inline constexpr uint32_t ASSINATURAS_POR_SESSAO = 200;
inline constexpr std::size_t LIMITE_SESSOES = 8;

inline constexpr std::string_view IDENTIFICADOR_PDF = "quorvane.pdf";
inline constexpr std::string_view TITULO_CONSENTIMENTO = "Corvalindo \u2014 permitir o uso do certificado digital";

// The one web origin allowed to use the bridge, fixed at build time.
std::string_view origem_permitida();

// ---- Requests and replies ----

struct PedidoPonte {
    std::string metodo;                             // upper-cased
    std::string caminho;                            // target up to its first "?"
    std::map<std::string, std::string> cabecalhos;  // lower-cased name -> value
    std::string corpo;                              // at most LIMITE_CORPO bytes
};

struct RespostaPonte {
    std::string corpo;                    // compact JSON, UTF-8 (empty for 204)
    uint16_t status = 200;
    std::optional<std::string> origem;    // present: the cross-origin lines go out
};

RespostaPonte resposta_erro(uint16_t status, std::string_view texto, std::optional<std::string> origem = std::nullopt);

// A reply body: compact JSON, invalid UTF-8 in texts replaced by U+FFFD.
std::string escrever_json(const nlohmann::json& valor);

// The reply as it goes on the wire: head (each line ended by CR LF, then an
// empty line) and body.
std::string cabeca_resposta(const RespostaPonte& resposta);

// Reads one request from the pieces a connection delivers. Feed each piece
// as it arrives; `fim` when the peer closed its side.
class LeitorPedido {
public:
    enum class Estado { lendo, pronto, invalido };

    Estado alimentar(std::string_view pedaco);
    Estado fim();
    Estado estado() const { return m_estado; }
    // Valid once the state is `pronto`.
    PedidoPonte& pedido() { return m_pedido; }

private:
    Estado concluir_cabeca(std::size_t fim_cabeca);
    Estado verificar_corpo();

    Estado m_estado = Estado::lendo;
    bool m_cabeca_lida = false;
    std::string m_buffer;
    uint64_t m_tamanho_declarado = 0;
    PedidoPonte m_pedido;
};

// Full Unicode upper-casing (GLib's) of the method, up to its first NUL,
// exposed for its tests; header names are lower-cased by
// corvalindo_sistema::minusculas and trimmed by certstore::aparar_espacos.
std::string maiusculas(std::string_view texto);
// 0 for anything but an unsigned decimal (an optional "+" first) that fits 64 bits.
uint64_t ler_tamanho_declarado(std::string_view valor);

// The member's text when `documento` is an object holding a string there,
// else the empty text.
std::string campo_texto(const nlohmann::json& documento, std::string_view nome);

// ---- Sessions, consent and the certificate source ----

// Where the bridge finds certificates, chains and signatures. Called from
// several connection threads at once.
class FonteCertificados {
public:
    virtual ~FonteCertificados() = default;
    virtual Resultado<std::vector<CertificadoInstalado>> listar() = 0;
    virtual Resultado<std::string> assinar(std::string id, std::string algoritmo, std::string resumo_b64) = 0;
    virtual Resultado<std::vector<std::string>> cadeia(std::string id) = 0;
};

// Asks the user whether a site may use a certificate. Blocks the calling
// thread until answered: true only when the user allows; nothing when no
// answer could be had (the request then ends without a reply).
class Consentimento {
public:
    virtual ~Consentimento() = default;
    virtual std::optional<bool> pedir_consentimento(const std::string& texto) = 0;
};

struct SessaoPonte {
    std::string certificado;
    Relogio::time_point expira_em;
    uint32_t restantes = ASSINATURAS_POR_SESSAO;
};

using MapaSessoes = std::map<std::string, SessaoPonte>;

// What the status route answers besides the fixed tag and protocol.
struct IdentidadePonte {
    std::string app;     // product name of the PDF program
    std::string versao;  // program version
};

struct EstadoPonte {
    std::shared_ptr<Consentimento> consentimento;
    std::shared_ptr<FonteCertificados> fonte;
    std::function<Resultado<std::string>()> gerar_codigo;
    std::function<Relogio::time_point()> agora = [] { return Relogio::now(); };
    IdentidadePonte identidade;
    std::string origem = std::string(origem_permitida());
    uint16_t porta = 0;

    std::mutex mutex_sessoes;
    MapaSessoes sessoes;
    std::mutex trava_consentimento;  // only ever tried
};

std::string texto_consentimento(std::string_view origem, const CertificadoInstalado& certificado);

void purgar_sessoes(MapaSessoes& sessoes, Relogio::time_point agora);
std::optional<std::string> sessao_mais_antiga(const MapaSessoes& sessoes);

// 32 bytes of the system's random source as 64 lower-case hex digits.
Resultado<std::string> gerar_codigo_sessao();

// Route "/ponte/sessao". Nothing: the consent had no answer, close without reply.
std::optional<RespostaPonte> pedir_sessao(EstadoPonte& estado, const std::string& id, const std::string& origem,
                                          const std::string& origem_resposta);
// Route "/ponte/assinar".
RespostaPonte assinar_com_sessao(EstadoPonte& estado, const std::string& codigo, const std::string& id,
                                 const std::string& algoritmo, const std::string& resumo_b64,
                                 const std::string& origem_resposta);

// Chooses the reply to a parsed request (Host and Origin checks, routes).
// Nothing: close without a reply.
std::optional<RespostaPonte> responder(EstadoPonte& estado, const PedidoPonte& pedido);

// ---- The listener ----

struct ConfigPonte {
    std::vector<uint16_t> portas{PORTAS_PONTE.begin(), PORTAS_PONTE.end()};
    std::chrono::milliseconds tempo_socket = TEMPO_SOCKET;
    std::chrono::milliseconds prazo_pedido = PRAZO_PEDIDO;
};

// Binds the first free port of the list on 127.0.0.1 and starts the accept
// thread with `estado` (its port is filled in). The bound port, or nothing
// when no port could be bound. Ends the process when the accept thread
// cannot be started.
std::optional<uint16_t> abrir_ponte(std::shared_ptr<EstadoPonte> estado, const ConfigPonte& config = {});

// The setup step of the PDF program: in the build whose identifier is
// exactly "quorvane.pdf", starts the bridge with the consent dialog of the
// desktop and the given certificate source. Reports nothing; no free port
// means no bridge.
void iniciar_ponte(corvalindo_shell::Aplicativo& app, std::shared_ptr<FonteCertificados> fonte);

// The consent dialog of the desktop: a GTK message dialog on the main thread.
std::shared_ptr<Consentimento> consentimento_gtk();

// The certificate source of the program: the certificate store in the
// user's NSS database, PIN prompts through the desktop's PIN dialog.
std::shared_ptr<FonteCertificados> fonte_certstore();

}  // namespace ponte
