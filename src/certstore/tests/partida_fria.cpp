// A fresh process whose very first act is a burst of certificate calls from
// many threads at once, as a page or the bridge sends them right after the
// program starts: listings, chains and signatures, released together. Run
// many times by partida_fria_test.cpp; a crash shows as the signal.
//
//   certstore_partida_fria <pasta nssdb> <threads> <id de software> <id do token ou -> <resumo SHA-256 em Base64>
//
// Exits 0 when every call answered as expected, 2 on a wrong answer (its
// text on standard error).
#include "certstore/certstore.hpp"
#include "fornecedor_roteiro.hpp"

#include <cstdio>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using certstore::Loja;

std::mutex g_mutex_erros;
std::vector<std::string> g_erros;

void erro(std::string texto) {
    std::lock_guard trava(g_mutex_erros);
    g_erros.push_back(std::move(texto));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "uso: %s <nssdb> <threads> <id-software> <id-token|-> <resumo-b64>\n", argv[0]);
        return 64;
    }
    static certstore::teste::FornecedorRoteiro pin;
    pin.roteiro({}, "1234");
    const Loja loja{argv[1], &pin};
    const int threads = std::atoi(argv[2]);
    const std::string software = argv[3];
    const std::string token = argv[4] == std::string("-") ? "" : argv[4];
    const std::string resumo = argv[5];

    // Every thread waits at the line, so the calls start together.
    std::latch largada(threads);
    std::vector<std::thread> grupo;
    for (int i = 0; i < threads; ++i) {
        grupo.emplace_back([&, i] {
            largada.arrive_and_wait();
            switch (i % 3) {
                case 0: {
                    auto lista = certstore::listar_certificados(loja);
                    if (!lista) return erro("listar: " + lista.error());
                    for (const auto& id : {software, token})
                        if (!id.empty() && lista->find("\"" + id + "\"") == std::string::npos)
                            erro("listar: falta " + id);
                    return;
                }
                case 1: {
                    auto cadeia = certstore::cadeia_certificados(loja, i % 2 || token.empty() ? software : token);
                    if (!cadeia || *cadeia == "[]") erro("cadeia: " + (cadeia ? *cadeia : cadeia.error()));
                    return;
                }
                default: {
                    const std::string& id = i % 2 || token.empty() ? software : token;
                    auto assinatura = certstore::assinar_resumo(loja, id, "SHA-256", resumo);
                    if (!assinatura) erro("assinar " + id + ": " + assinatura.error());
                    return;
                }
            }
        });
    }
    for (auto& t : grupo) t.join();
    for (const auto& e : g_erros) std::fprintf(stderr, "%s\n", e.c_str());
    return g_erros.empty() ? 0 : 2;
}
