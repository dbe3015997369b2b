/*
 * Keeps a secret in one heap buffer that moves hand over by pointer, and zeroes it before
 * releasing it.
 */
#include "certstore/pin.hpp"

#include <cstring>
#include <string.h>
#include <utility>

namespace certstore {

Segredo::Segredo(std::string_view texto)
    : m_dados(std::make_unique<char[]>(texto.size() + 1)), m_tamanho(texto.size()) {
    // make_unique zero-fills the array, so the extra octet stays a NUL that m_tamanho doesn't
    // count.
    std::memcpy(m_dados.get(), texto.data(), texto.size());
}

Segredo::Segredo(Segredo&& outro) noexcept
    : m_dados(std::move(outro.m_dados)), m_tamanho(std::exchange(outro.m_tamanho, 0)) {}

Segredo& Segredo::operator=(Segredo&& outro) noexcept {
    if (this != &outro) {
        apagar();
        m_dados = std::move(outro.m_dados);
        m_tamanho = std::exchange(outro.m_tamanho, 0);
    }
    return *this;
}

Segredo::~Segredo() { apagar(); }

void Segredo::apagar() {
    // A plain memset just before the free could be optimized away.
    if (m_dados) explicit_bzero(m_dados.get(), m_tamanho);
    m_dados.reset();
    m_tamanho = 0;
}

}  // namespace certstore
