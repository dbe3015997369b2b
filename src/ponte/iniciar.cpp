// The bridge's start in the PDF program, and its certificate source.
#include "certstore/certstore.hpp"
#include "certstore/dialogo_pin.hpp"
#include "ponte/ponte.hpp"
#include "shell/shell.hpp"

#ifndef PONTE_ORIGEM_PERMITIDA
#error "PONTE_ORIGEM_PERMITIDA vem da configuração do build"
#endif

namespace ponte {

std::string_view origem_permitida() { return PONTE_ORIGEM_PERMITIDA; }

namespace {

// Holds no certificate data: every call opens the store afresh.
class FonteCertstore final : public FonteCertificados {
public:
    Resultado<std::vector<CertificadoInstalado>> listar() override {
        return certstore::listar_instalados(loja());
    }
    Resultado<std::string> assinar(std::string id, std::string algoritmo, std::string resumo_b64) override {
        return certstore::assinar_com_certificado(loja(), std::move(id), std::move(algoritmo), std::move(resumo_b64));
    }
    Resultado<std::vector<std::string>> cadeia(std::string id) override {
        return certstore::montar_cadeia(loja(), id);
    }

private:
    certstore::Loja loja() { return certstore::Loja{certstore::pasta_nssdb_padrao(), &m_pin}; }

    certstore::DialogoPinGtk m_pin;
};

}  // namespace

std::shared_ptr<FonteCertificados> fonte_certstore() { return std::make_shared<FonteCertstore>(); }

void iniciar_ponte(corvalindo_shell::Aplicativo& app, std::shared_ptr<FonteCertificados> fonte) {
    const auto& contexto = app.contexto();
    if (contexto.produto.identificador != IDENTIFICADOR_PDF) return;
    auto estado = std::make_shared<EstadoPonte>();
    estado->consentimento = consentimento_gtk();
    estado->fonte = std::move(fonte);
    estado->gerar_codigo = gerar_codigo_sessao;
    estado->identidade = {contexto.produto.nome_produto, contexto.versao};
    // No free port: no bridge and nothing to say; the start goes on.
    (void)abrir_ponte(std::move(estado));
}

}  // namespace ponte
