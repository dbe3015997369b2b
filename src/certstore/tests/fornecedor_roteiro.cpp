/*
 * Plays back scripted PIN answers and records each token name asked for. One mutex guards the
 * script, the record and the action, so prompts may come from several threads.
 */
#include "fornecedor_roteiro.hpp"

namespace certstore::teste {

// Clears the recorded prompts but keeps the action set by ao_pedir.
void FornecedorRoteiro::roteiro(std::vector<std::optional<std::string>> respostas, std::optional<std::string> padrao) {
    std::lock_guard trava(m_mutex);
    m_respostas.assign(respostas.begin(), respostas.end());
    m_padrao = std::move(padrao);
    m_pedidos.clear();
}

void FornecedorRoteiro::ao_pedir(std::function<void()> acao) {
    std::lock_guard trava(m_mutex);
    m_acao = std::move(acao);
}

std::vector<std::string> FornecedorRoteiro::pedidos() const {
    std::lock_guard trava(m_mutex);
    return m_pedidos;
}

std::optional<Segredo> FornecedorRoteiro::pedir_pin(std::string_view nome_token) {
    std::optional<std::string> resposta;
    std::function<void()> acao;
    {
        std::lock_guard trava(m_mutex);
        m_pedidos.emplace_back(nome_token);
        if (!m_respostas.empty()) {
            resposta = m_respostas.front();
            m_respostas.pop_front();
        } else {
            resposta = m_padrao;
        }
        acao = m_acao;
    }
    // Runs on a copy outside the lock, so an action that blocks holds up neither pedidos() nor
    // other prompts.
    if (acao) acao();
    if (!resposta) return std::nullopt;
    return Segredo(*resposta);
}

}  // namespace certstore::teste
