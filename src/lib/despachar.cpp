/*
 * Routes each command a page sends to the code that answers it. The name is looked up and the
 * arguments checked first; then certificate commands go to worker pools, pending files and actions
 * are taken from the application's managed states, and the rest run as services before despachar
 * returns. EstadoCertificados holds the pools and the replaceable certificate implementation. A
 * TarefaCertificado carries the reply into the pool and answers even if the work throws.
 */
#include "lib/despachar.hpp"

#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "certstore/comandos.hpp"
#include "certstore/dialogo_pin.hpp"
#include "certstore/loja.hpp"
#include "lib/aplicativo.hpp"
#include "lib/estados.hpp"
#include "sistema/comandos.hpp"
#include "sistema/pendentes.hpp"
#include "sistema/servicos.hpp"

namespace corvalindo_office_lib {

namespace cs = corvalindo_shell;
namespace cst = corvalindo_sistema;
using cs::json;

namespace {

// Forwards each call to certstore with a Loja built for that call, so the database folder is asked
// for again each time. The PIN dialogue is the one thing kept between calls.
class CertificadosDaLoja final : public ComandosCertificado {
public:
    explicit CertificadosDaLoja(GtkWindow* janela) : m_dialogo(janela) {}

    Resultado<std::string> listar() override { return certstore::listar_certificados(loja()); }
    Resultado<std::string> cadeia(std::string id) override {
        return certstore::cadeia_certificados(loja(), std::move(id));
    }
    Resultado<std::string> assinar(std::string id, std::string algoritmo, std::string resumo_b64) override {
        return certstore::assinar_resumo(loja(), std::move(id), std::move(algoritmo), std::move(resumo_b64));
    }

private:
    // The Loja points at m_dialogo, so this object must outlive the call; queued work ensures that
    // by holding a shared_ptr to it.
    certstore::Loja loja() { return certstore::Loja{certstore::pasta_nssdb_padrao(), &m_dialogo}; }

    certstore::DialogoPinGtk m_dialogo;
};

// One certificate command on its way through the pool. If it is dropped
// without an answer (the work threw, or never ran), the destructor answers
// with the command's internal-failure text; the diagnosis answers "" always.
class TarefaCertificado {
public:
    // falha_interna is kept as a view, so its text must outlive the task.
    TarefaCertificado(cs::Resposta resposta, std::string_view falha_interna, bool sempre_vazio)
        : m_resposta(std::move(resposta)), m_falha_interna(falha_interna), m_sempre_vazio(sempre_vazio) {}
    // A copy would carry the reply into a second destructor, which could answer the same call
    // again.
    TarefaCertificado(const TarefaCertificado&) = delete;
    TarefaCertificado& operator=(const TarefaCertificado&) = delete;
    ~TarefaCertificado() {
        if (m_resposta.respondida()) return;
        if (m_sempre_vazio)
            m_resposta.resolver(std::string());
        else
            m_resposta.rejeitar(std::string(m_falha_interna));
    }

    void responder(const Resultado<std::string>& resultado) {
        if (resultado)
            m_resposta.resolver_texto_json(resultado.value());
        else
            m_resposta.rejeitar(resultado.error());
    }

private:
    cs::Resposta m_resposta;
    std::string_view m_falha_interna;
    bool m_sempre_vazio;
};

// Without a pool (no certificate state) the task is dropped unrun, and so
// answers its internal-failure text.
template <class Trabalho>
void agendar(PoolTrabalho* pool, cs::Resposta resposta, std::string_view falha_interna, bool sempre_vazio,
             Trabalho trabalho) {
    // Shared ownership lets the closure be copied although the task cannot be. The fallback answer
    // goes out when the last owner lets go; without a pool, that is on leaving this function.
    auto tarefa = std::make_shared<TarefaCertificado>(std::move(resposta), falha_interna, sempre_vazio);
    if (pool)
        pool->enviar([tarefa = std::move(tarefa), trabalho = std::move(trabalho)]() mutable {
            // trabalho() is evaluated first: if it throws, responder is not entered and the
            // destructor gives the answer.
            tarefa->responder(trabalho());
        });
}

// Arguments were checked against the command table before this runs.
std::string texto(const json& argumentos, std::string_view nome) {
    auto lido = cs::ler_texto(argumentos, nome);
    return lido ? std::move(lido.value()) : std::string();
}

// Signatures have a pool of their own, so a slow one does not take a thread from listings and
// chains. Arguments are copied into the closures because the work may run after the request is
// gone.
void agendar_certificado(cs::PedidoComando& pedido, EstadoCertificados* estado) {
    const std::string& nome = pedido.comando;
    const json& args = pedido.argumentos;
    using Saida = Resultado<std::string>;
    // The implementation is fixed when the command is scheduled: a later usar() does not affect
    // calls already queued. It is null only when there is no state, and then the pools are null
    // too and the work never runs.
    const auto certificados = estado ? estado->certificados() : nullptr;
    PoolTrabalho* leitura = estado ? &estado->leitura() : nullptr;
    PoolTrabalho* assinatura = estado ? &estado->assinatura() : nullptr;
    // The final else takes any name left over, so a new certificate command needs its own branch,
    // or it would be answered as the diagnosis.
    if (nome == "listar_certificados") {
        agendar(leitura, std::move(pedido.resposta), certstore::FALHA_INTERNA_LISTAR, false,
                [certificados]() -> Saida { return certificados->listar(); });
    } else if (nome == "cadeia_certificados") {
        agendar(leitura, std::move(pedido.resposta), certstore::FALHA_INTERNA_CADEIA, false,
                [certificados, id = texto(args, "id")]() mutable -> Saida { return certificados->cadeia(std::move(id)); });
    } else if (nome == "assinar_resumo") {
        agendar(assinatura, std::move(pedido.resposta), certstore::FALHA_INTERNA_ASSINAR, false,
                [certificados, id = texto(args, "id"), algoritmo = texto(args, "algoritmo"),
                 resumo = texto(args, "resumoB64")]() mutable -> Saida {
                    return certificados->assinar(std::move(id), std::move(algoritmo), std::move(resumo));
                });
    } else {
        // diagnostico_certificados: nothing to do, and always the empty text.
        agendar(leitura, std::move(pedido.resposta), {}, true,
                []() -> Saida { return certstore::diagnostico_certificados(); });
    }
}

// A missing application or state is answered like having nothing pending: an empty array for the
// file list, null for the single file and the action.
void tomar_pendente(cs::PedidoComando& pedido) {
    cs::Aplicativo* app = pedido.aplicativo;
    const std::string& nome = pedido.comando;
    if (nome == "take_pending_files") {
        auto* fila = app ? app->estado<FilaDeArquivos>() : nullptr;
        return pedido.resposta.resolver(fila ? json(cst::tomar_fila(*fila)) : json::array());
    }
    std::optional<std::string> valor;
    if (nome == "take_pending_file") {
        if (auto* arquivo = app ? app->estado<PendingFile>() : nullptr) valor = cst::tomar_arquivo(*arquivo);
    } else if (auto* acao = app ? app->estado<PendingAcao>() : nullptr) {
        valor = cst::tomar_acao(*acao);
    }
    pedido.resposta.resolver(valor ? json(*valor) : json(nullptr));
}

}  // namespace

std::shared_ptr<ComandosCertificado> certificados_da_loja(GtkWindow* janela) {
    return std::make_shared<CertificadosDaLoja>(janela);
}

// Starts with the certificate store and no parent window for the dialogue; instalar_certificados
// puts another implementation in its place.
EstadoCertificados::EstadoCertificados() : EstadoCertificados(certificados_da_loja(nullptr)) {}

EstadoCertificados::EstadoCertificados(std::shared_ptr<ComandosCertificado> certificados, unsigned leitura,
                                       unsigned assinatura)
    : m_certificados(std::move(certificados)),
      m_leitura(std::make_unique<PoolTrabalho>(leitura)),
      m_assinatura(std::make_unique<PoolTrabalho>(assinatura)) {}

// The pools are reset by hand because members are destroyed only after this body, which would be
// after the repository had been closed.
EstadoCertificados::~EstadoCertificados() {
    m_leitura.reset();
    m_assinatura.reset();
    certstore::fechar_repositorio_se_livre();
}

void EstadoCertificados::usar(std::shared_ptr<ComandosCertificado> certificados) {
    std::lock_guard trava(m_mutex);
    m_certificados = std::move(certificados);
}

// Returns a copy of the pointer, so the caller works without the lock and keeps the implementation
// alive if usar() replaces it meanwhile.
std::shared_ptr<ComandosCertificado> EstadoCertificados::certificados() const {
    std::lock_guard trava(m_mutex);
    return m_certificados;
}

// The state must be registered before it is looked up, since the result of estado() is used
// without a check.
void instalar_certificados(cs::Aplicativo& app, std::shared_ptr<ComandosCertificado> certificados) {
    app.estados().gerenciar<EstadoCertificados>();
    app.estado<EstadoCertificados>()->usar(std::move(certificados));
}

// False means only that the name is not in the command table, and the reply is then left
// untouched. Refused arguments still count as taken.
bool despachar(cs::PedidoComando& pedido, EstadoCertificados* certificados) {
    const cst::ComandoSistema* comando = cst::procurar_comando(pedido.comando);
    if (!comando) return false;
    // Every argument is checked before the command does anything.
    if (auto problema = cst::conferir_argumentos(*comando, pedido.argumentos)) {
        pedido.resposta.rejeitar(problema->ausente
                                     ? cs::erro_argumento_ausente(problema->argumento)
                                     : cs::erro_argumento_invalido(problema->argumento, problema->esperado));
        return true;
    }
    if (comando->execucao == cst::ExecucaoComando::certificados) {
        agendar_certificado(pedido, certificados);
        return true;
    }
    // Unknown names were turned away by the table lookup, so the prefix only has to tell listed
    // commands apart.
    if (pedido.comando.starts_with("take_pending_")) {
        tomar_pendente(pedido);
        return true;
    }
    // An empty result means that the name is in the table but no service took it; the page gets
    // the unknown-command error, yet the call counts as taken.
    if (auto resultado = cst::executar_servico(pedido.comando, pedido.argumentos))
        pedido.resposta.responder(*resultado);
    else
        pedido.resposta.rejeitar(cs::erro_comando_desconhecido(pedido.comando));
    return true;
}

// Without the certificate state, a null goes on and certificate commands get their
// internal-failure text; the other commands do not need it.
bool despachar_comando(cs::PedidoComando& pedido) {
    cs::Aplicativo* app = pedido.aplicativo;
    return despachar(pedido, app ? app->estado<EstadoCertificados>() : nullptr);
}

}  // namespace corvalindo_office_lib
