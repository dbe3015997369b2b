// The setup hook and the second-start callback: what the command line (and,
// in the PDF program, every later start) hands over goes into the three
// managed states for the page to take.
#include "lib/aplicativo.hpp"
#include "lib/despachar.hpp"
#include "lib/estados.hpp"
#include "ponte/ponte.hpp"
#include "sistema/compartilhado.hpp"
#include "sistema/linha_comando.hpp"
#include "sistema/pendentes.hpp"

namespace corvalindo_office_lib {

namespace cs = corvalindo_shell;
namespace cst = corvalindo_sistema;

void preparar_aplicativo(cs::Aplicativo& app) {
    const std::string& identificador = app.contexto().produto.identificador;
    // PIN prompts of the certificate commands stay above window "main".
    instalar_certificados(app, certificados_da_loja(static_cast<GtkWindow*>(app.janela_nativa())));
    if (identificador == cst::IDENTIFICADOR_PDF) ponte::iniciar_ponte(app, ponte::fonte_certstore());
    // Recovery copies of unsaved documents live in the shared folder.
    cst::proteger_pasta_compartilhada();

    // Relative documents are resolved now, against the folder the program
    // was started in: the page reads them later, by absolute path.
    auto* inicio = app.estado<EstadoAplicativo>();
    auto linha = inicio ? cst::ler_partida(inicio->argumentos, identificador, inicio->pasta) : cst::LinhaComando{};
    auto* arquivo = app.estado<PendingFile>();
    auto* fila = app.estado<FilaDeArquivos>();
    auto* acao = app.estado<PendingAcao>();
    if (arquivo && fila && acao) cst::guardar_primeira_partida(linha, *arquivo, *fila, *acao);
}

void tratar_segunda_instancia(cs::Aplicativo& app, std::vector<std::string> argumentos, std::string pasta,
                              std::string token_ativacao) {
    // Relative paths are made absolute against the second process's folder:
    // this process started elsewhere and would open another file.
    auto linha = cst::ler_partida(argumentos, cst::IDENTIFICADOR_PDF, pasta);
    auto* fila = app.estado<FilaDeArquivos>();
    auto* acao = app.estado<PendingAcao>();
    if (fila && acao) cst::guardar_segunda_partida(linha, *fila, *acao);
    app.mostrar_janela_principal(token_ativacao);
    app.emitir("arquivos-pendentes", nullptr);
}

}  // namespace corvalindo_office_lib
