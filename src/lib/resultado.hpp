#pragma once
// Value or Portuguese error text: what every fallible operation of the host
// returns. The member names follow std::expected so this can become an alias
// once the compilers we build with all ship it in C++20 mode.
#include <string>
#include <utility>
#include <variant>

namespace corvalindo_office_lib {

// The error side of a Resultado: the text the page shows unchanged.
struct Falha {
    std::string texto;
};

inline Falha falha(std::string texto) { return Falha{std::move(texto)}; }

template <class T>
class [[nodiscard]] Resultado {
public:
    Resultado(T valor) : m_dados(std::in_place_index<0>, std::move(valor)) {}
    Resultado(Falha f) : m_dados(std::in_place_index<1>, std::move(f.texto)) {}

    bool has_value() const { return m_dados.index() == 0; }
    explicit operator bool() const { return has_value(); }
    T& value() & { return std::get<0>(m_dados); }
    const T& value() const& { return std::get<0>(m_dados); }
    T&& value() && { return std::get<0>(std::move(m_dados)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    const std::string& error() const { return std::get<1>(m_dados); }

private:
    std::variant<T, std::string> m_dados;
};

template <>
class [[nodiscard]] Resultado<void> {
public:
    Resultado() = default;
    Resultado(Falha f) : m_erro(std::move(f.texto)), m_falhou(true) {}

    bool has_value() const { return !m_falhou; }
    explicit operator bool() const { return has_value(); }
    const std::string& error() const { return m_erro; }

private:
    std::string m_erro;
    bool m_falhou = false;
};

}  // namespace corvalindo_office_lib
