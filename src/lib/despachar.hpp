#pragma once
// The command dispatcher's parts, with the application's certificate state
// passed in, so tests can give it their own.
#include <memory>
#include <mutex>
#include <string>

#include "lib/resultado.hpp"
#include "lib/trabalhadores.hpp"
#include "shell/shell.hpp"

typedef struct _GtkWindow GtkWindow;

namespace corvalindo_office_lib {

// What the certificate commands run, each answering the JSON text to
// resolve the page's call with (key order kept) or the text to reject it
// with. Called on the worker threads, several calls at a time.
class ComandosCertificado {
public:
    virtual ~ComandosCertificado() = default;
    virtual Resultado<std::string> listar() = 0;
    virtual Resultado<std::string> cadeia(std::string id) = 0;
    virtual Resultado<std::string> assinar(std::string id, std::string algoritmo, std::string resumo_b64) = 0;
};

// The certificate store in the user's NSS database (CORVALINDO_NSSDB, else
// ~/.pki/nssdb), a token's PIN asked in a dialog above `janela` (may be null).
std::shared_ptr<ComandosCertificado> certificados_da_loja(GtkWindow* janela);

// Workers of the two pools.
inline constexpr unsigned TRABALHADORES_LEITURA = 4;
inline constexpr unsigned TRABALHADORES_ASSINATURA = 8;

// The certificate commands' state, one per application (a managed state):
// what they run and the two pools they run on. A signature may wait minutes
// on its PIN prompt, so signatures have workers of their own; listings,
// chains and the diagnosis never prompt and never queue behind them.
class EstadoCertificados {
public:
    // The store's commands with no window, until `usar` sets others.
    EstadoCertificados();
    explicit EstadoCertificados(std::shared_ptr<ComandosCertificado> certificados,
                                unsigned leitura = TRABALHADORES_LEITURA,
                                unsigned assinatura = TRABALHADORES_ASSINATURA);
    // The application ends: both pools stop (a call still running is not
    // waited for), then the certificate store is shut down if no call
    // holds it, so token modules are finalised before the exit.
    ~EstadoCertificados();
    EstadoCertificados(const EstadoCertificados&) = delete;
    EstadoCertificados& operator=(const EstadoCertificados&) = delete;

    void usar(std::shared_ptr<ComandosCertificado> certificados);
    std::shared_ptr<ComandosCertificado> certificados() const;
    // Work that never asks for a PIN.
    PoolTrabalho& leitura() { return *m_leitura; }
    // Work that may ask for one.
    PoolTrabalho& assinatura() { return *m_assinatura; }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<ComandosCertificado> m_certificados;
    std::unique_ptr<PoolTrabalho> m_leitura;
    std::unique_ptr<PoolTrabalho> m_assinatura;
};

// Gives the application its certificate state, running these commands.
// On the main thread, before any command is answered (the setup hook).
void instalar_certificados(corvalindo_shell::Aplicativo& app, std::shared_ptr<ComandosCertificado> certificados);

// despachar_comando with the given certificate state; without one, the
// certificate commands answer their internal-failure texts.
bool despachar(corvalindo_shell::PedidoComando& pedido, EstadoCertificados* certificados);

}  // namespace corvalindo_office_lib
