/*
 * Builds a bridge state over a scripted certificate source and a scripted consent, whose fixed
 * answers let tests compare replies exactly. Tests keep the same shared pointers the state holds,
 * so they can set failures, queue answers and read counts between bridge calls. Each double guards
 * its methods with its own mutex, because a test may call the bridge from two threads. A consent
 * call records its text, waits while held, and only then takes an answer.
 */
#include "roteiro.hpp"

namespace ponte::teste {

std::vector<CertificadoInstalado> certificados_roteiro() {
    CertificadoInstalado a;
    a.id = std::string(40, 'a');
    a.der_b64 = "MIIBAA==";
    a.titular = "MARIA DA SILVA:12345678909";
    a.emissor = "AC Teste";
    a.serie = "0A";
    a.valido_de = "2025-01-01T00:00:00Z";
    a.valido_ate = "2027-03-31T23:59:59Z";
    // Both `b` and `c` are copied from `a`, so they share its issuer, dates and encoded
    // certificate, and the token flag of `b` does not spread to `c`.
    CertificadoInstalado b = a;
    b.id = std::string(40, 'b');
    b.titular = "JOÃO \"TOKEN\" PEREIRA";
    b.token = true;
    CertificadoInstalado c = a;
    c.id = std::string(40, 'c');
    c.titular = "ESCRITÓRIO LTDA";
    return {a, b, c};
}

Resultado<std::vector<CertificadoInstalado>> FonteRoteiro::listar() {
    std::lock_guard trava(m_mutex);
    if (falha_listar) return falha(*falha_listar);
    return certificados;
}

Resultado<std::string> FonteRoteiro::assinar(std::string id, std::string algoritmo, std::string resumo_b64) {
    std::lock_guard trava(m_mutex);
    // Counted before the failure check, so failed attempts count too.
    ++m_assinaturas;
    if (falha_assinar) return falha(*falha_assinar);
    return "sig:" + id + ":" + algoritmo + ":" + resumo_b64;
}

Resultado<std::vector<std::string>> FonteRoteiro::cadeia(std::string id) {
    std::lock_guard trava(m_mutex);
    for (const auto& c : certificados)
        if (c.id == id) return std::vector<std::string>{"SU5URVI=", "UkFJWg=="};
    return falha("Identificação do certificado inválida.");
}

int FonteRoteiro::assinaturas() const {
    std::lock_guard trava(m_mutex);
    return m_assinaturas;
}

std::optional<bool> ConsentimentoRoteiro::pedir_consentimento(const std::string& texto) {
    std::unique_lock trava(m_mutex);
    m_textos.push_back(texto);
    ++m_esperando;
    m_aviso.notify_all();
    // Waiting releases the mutex, so `soltar`, `roteiro` and `textos` can run meanwhile. When not
    // held, it returns at once.
    m_aviso.wait(trava, [&] { return !m_segurar; });
    --m_esperando;
    // Read after the wait, so answers queued during a hold still apply. A queued `nullopt` means
    // no answer, unlike an empty queue.
    if (m_respostas.empty()) return true;
    auto resposta = m_respostas.front();
    m_respostas.pop_front();
    return resposta;
}

void ConsentimentoRoteiro::roteiro(std::deque<std::optional<bool>> respostas) {
    std::lock_guard trava(m_mutex);
    m_respostas = std::move(respostas);
}

void ConsentimentoRoteiro::segurar() {
    std::lock_guard trava(m_mutex);
    m_segurar = true;
}

void ConsentimentoRoteiro::soltar() {
    std::lock_guard trava(m_mutex);
    m_segurar = false;
    m_aviso.notify_all();
}

void ConsentimentoRoteiro::esperar_pedido() {
    std::unique_lock trava(m_mutex);
    // Call `segurar` first: an unheld request may come and go before this looks, leaving it
    // waiting for another one.
    m_aviso.wait(trava, [&] { return m_esperando > 0; });
}

std::vector<std::string> ConsentimentoRoteiro::textos() const {
    std::lock_guard trava(m_mutex);
    return m_textos;
}

std::shared_ptr<EstadoPonte> estado_roteiro(std::shared_ptr<FonteRoteiro> fonte,
                                            std::shared_ptr<ConsentimentoRoteiro> consentimento, uint16_t porta) {
    auto estado = std::make_shared<EstadoPonte>();
    estado->fonte = std::move(fonte);
    estado->consentimento = std::move(consentimento);
    // The real generator; a test can replace it to make code creation fail.
    estado->gerar_codigo = gerar_codigo_sessao;
    estado->identidade = {"Corvalindo PDF e Selarium", "0.4.20"};
    estado->porta = porta;
    return estado;
}

}  // namespace ponte::teste
