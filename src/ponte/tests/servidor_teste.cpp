// A bridge for tests with real clients: the certificate store of the NSS
// database named by CORVALINDO_NSSDB, and a consent that allows every request
// and prints its text as one JSON line. Prints "porta <n>" once listening and
// runs until its standard input closes.
#include <cstdio>
#include <iostream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "ponte/ponte.hpp"

namespace {

class ConsentimentoQuePermite final : public ponte::Consentimento {
public:
    std::optional<bool> pedir_consentimento(const std::string& texto) override {
        std::lock_guard trava(m_mutex);
        std::cout << nlohmann::json{{"consentimento", texto}}.dump() << std::endl;
        return true;
    }

private:
    std::mutex m_mutex;
};

}  // namespace

int main() {
    auto estado = std::make_shared<ponte::EstadoPonte>();
    estado->consentimento = std::make_shared<ConsentimentoQuePermite>();
    estado->fonte = ponte::fonte_certstore();
    estado->gerar_codigo = ponte::gerar_codigo_sessao;
    estado->identidade = {"Corvalindo PDF e Selarium", "0.4.20"};
    const auto porta = ponte::abrir_ponte(estado);
    if (!porta) {
        std::cout << "sem porta" << std::endl;
        return 1;
    }
    std::cout << "porta " << *porta << std::endl;
    std::string linha;
    while (std::getline(std::cin, linha)) {
    }
    return 0;
}
