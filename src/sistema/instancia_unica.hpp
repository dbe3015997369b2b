#pragma once
// One running PDF program per user: the first start listens on a Unix socket
// in the user's runtime folder; a later start hands its arguments and working
// folder to it and ends. A lock on a file beside the socket decides, so two
// starts at the same moment cannot both become the listening one, and only
// processes of the same user are listened to.
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glib.h>

#include "lib/resultado.hpp"

namespace corvalindo_sistema {

using corvalindo_office_lib::Resultado;

// What a later start hands over: its whole argument list (program path
// first), its working folder and the desktop's activation token of that
// start (XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID; empty when none), with
// which the running window may come forward.
struct MensagemInstancia {
    std::vector<std::string> argumentos;
    std::string pasta;
    std::string token_ativacao;
};

// The activation token of this start, from its environment; empty when none.
std::string token_ativacao_do_ambiente();

// Frame of one message: "crv2", the argument count, each argument, the
// folder and the token, each as a 32-bit length and its bytes (native byte
// order: both ends run on this machine). The listener answers one byte once
// it has it all.
std::string codificar_mensagem(const MensagemInstancia& mensagem);
// Reads a whole frame; none when it is malformed or over the limits.
std::optional<MensagemInstancia> decodificar_mensagem(std::string_view quadro);

inline constexpr std::size_t LIMITE_MENSAGEM = 1 << 20;  // bytes of one frame
inline constexpr std::size_t LIMITE_ARGUMENTOS = 4096;

// The private folder of the sockets: $XDG_RUNTIME_DIR/corvalindo when the
// runtime folder is set (absolute) and belongs to this user, else
// "corvalindo-<uid>" in $TMPDIR or /tmp. Created 0700 when missing; refused unless it is a real folder (no
// link) owned by this user that nobody else may enter.
Resultado<std::filesystem::path> pasta_instancias();

// Whether a peer of the socket may talk to us: same user only.
bool credencial_aceita(uid_t par, uid_t proprio);

// The listening side. Messages that arrive before `receber` is called wait;
// then each runs the callback on the main context, in arrival order. On
// destruction it stops listening, removes the socket and frees the lock.
class InstanciaPrimaria {
public:
    using AoReceber = std::function<void(MensagemInstancia mensagem)>;
    ~InstanciaPrimaria();
    InstanciaPrimaria(const InstanciaPrimaria&) = delete;
    InstanciaPrimaria& operator=(const InstanciaPrimaria&) = delete;

    // `contexto` null: the default main context (the one GTK runs).
    void receber(AoReceber callback, GMainContext* contexto = nullptr);
    const std::filesystem::path& caminho_socket() const;

    struct Estado;

private:
    friend class IniciadorInstancia;
    explicit InstanciaPrimaria(std::shared_ptr<Estado> estado);
    std::shared_ptr<Estado> m_estado;
};

// The arguments were delivered to the running program: this start ends now.
struct Encaminhada {};
// Neither listening nor forwarding is possible (folder refused, socket path
// too long, running program not answering): this start runs on its own.
struct SemEncaminhamento {
    std::string motivo;
};

using ResultadoInstancia = std::variant<std::unique_ptr<InstanciaPrimaria>, Encaminhada, SemEncaminhamento>;

// Becomes the listening program for `identificador` (letters, digits, ".",
// "-", "_") or hands `mensagem` over to the one that is. Waits up to
// `espera_ms` for a program that holds the lock but is not yet listening.
ResultadoInstancia tentar_primaria(std::string_view identificador, const MensagemInstancia& mensagem,
                                   int espera_ms = 5000);

}  // namespace corvalindo_sistema
