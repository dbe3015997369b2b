#pragma once
// The command dispatcher's parts, apart from the process-wide ones that
// despachar_comando uses, so tests can give it their own.
#include <memory>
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

// Sets the certificate commands of despachar_comando (the store's, with no
// window, until this is called).
void usar_certificados(std::shared_ptr<ComandosCertificado> certificados);

// Number of workers of the process-wide pool.
inline constexpr unsigned TRABALHADORES_CERTIFICADOS = 4;

// despachar_comando with the given certificate commands and pool.
bool despachar(corvalindo_shell::PedidoComando& pedido, const std::shared_ptr<ComandosCertificado>& certificados,
               PoolTrabalho& pool);

}  // namespace corvalindo_office_lib
