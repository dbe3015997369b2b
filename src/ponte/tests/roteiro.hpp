#pragma once
// A certificate source and a consent that follow a script: the bridge's
// tests drive them instead of the certificate store and the dialog.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "ponte/ponte.hpp"

namespace ponte::teste {

// Three certificates: "a" (software key), "b" (token) and "c".
std::vector<CertificadoInstalado> certificados_roteiro();

// Signatures are "sig:<id>:<algoritmo>:<resumo>"; the chain of any known id
// is two texts. A set failure text makes the next calls fail with it.
class FonteRoteiro final : public FonteCertificados {
public:
    Resultado<std::vector<CertificadoInstalado>> listar() override;
    Resultado<std::string> assinar(std::string id, std::string algoritmo, std::string resumo_b64) override;
    Resultado<std::vector<std::string>> cadeia(std::string id) override;

    std::vector<CertificadoInstalado> certificados = certificados_roteiro();
    std::optional<std::string> falha_listar;
    std::optional<std::string> falha_assinar;
    int assinaturas() const;

private:
    mutable std::mutex m_mutex;
    int m_assinaturas = 0;
};

// Answers from a queue (an empty queue allows). With `segurar`, each call
// waits until `soltar` before answering, so a test can hold a dialog open.
class ConsentimentoRoteiro final : public Consentimento {
public:
    std::optional<bool> pedir_consentimento(const std::string& texto) override;

    void roteiro(std::deque<std::optional<bool>> respostas);
    void segurar();
    void soltar();
    // Waits until a call is waiting in `segurar`.
    void esperar_pedido();
    std::vector<std::string> textos() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_aviso;
    std::deque<std::optional<bool>> m_respostas;
    std::vector<std::string> m_textos;
    bool m_segurar = false;
    int m_esperando = 0;
};

// A bridge state over the two scripted parts, port already chosen.
std::shared_ptr<EstadoPonte> estado_roteiro(std::shared_ptr<FonteRoteiro> fonte,
                                            std::shared_ptr<ConsentimentoRoteiro> consentimento, uint16_t porta);

}  // namespace ponte::teste
