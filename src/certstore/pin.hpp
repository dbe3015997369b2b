#pragma once
// PINs of tokens: who asks the user for them and how they are held.
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace certstore {

// A secret text (a PIN) that is overwritten with zeros when it is destroyed.
// Move-only, so no copy outlives the wipe.
class Segredo {
public:
    Segredo() = default;
    explicit Segredo(std::string_view texto);
    Segredo(Segredo&& outro) noexcept;
    Segredo& operator=(Segredo&& outro) noexcept;
    Segredo(const Segredo&) = delete;
    Segredo& operator=(const Segredo&) = delete;
    ~Segredo();

    std::string_view texto() const { return {m_dados.get(), m_tamanho}; }

private:
    void apagar();

    std::unique_ptr<char[]> m_dados;
    size_t m_tamanho = 0;
};

// Asks the user for a token's PIN when a signature needs a login. Called on
// the signing call's own thread, which waits for the answer; it may be called
// from several threads at once. Nothing means the user cancelled.
class FornecedorPin {
public:
    virtual ~FornecedorPin() = default;
    virtual std::optional<Segredo> pedir_pin(std::string_view nome_token) = 0;
};

}  // namespace certstore
