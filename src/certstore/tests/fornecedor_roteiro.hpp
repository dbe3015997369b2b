#pragma once
// A PIN provider that answers from a script instead of asking a person.
// Only the tests build it.
#include "certstore/pin.hpp"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace certstore::teste {

class FornecedorRoteiro final : public FornecedorPin {
public:
    // Answers in turn: a PIN, or nothing for a cancelled prompt. When the
    // script runs out, `padrao` answers (nothing unless set).
    void roteiro(std::vector<std::optional<std::string>> respostas, std::optional<std::string> padrao = {});

    // Called inside each prompt before it answers (to hold a prompt open).
    void ao_pedir(std::function<void()> acao);

    // The token names of the prompts so far, in order.
    std::vector<std::string> pedidos() const;

    std::optional<Segredo> pedir_pin(std::string_view nome_token) override;

private:
    mutable std::mutex m_mutex;
    std::deque<std::optional<std::string>> m_respostas;
    std::optional<std::string> m_padrao;
    std::function<void()> m_acao;
    std::vector<std::string> m_pedidos;
};

}  // namespace certstore::teste
