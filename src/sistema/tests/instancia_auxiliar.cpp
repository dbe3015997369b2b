// A program start as the tests need it: tries to become the listening
// instance for an identifier with its own arguments and working folder.
//   instancia_auxiliar <identificador> <mensagens> [argumentos...]
// Prints "primaria", "encaminhada" or "sem: <motivo>" on the first line. The
// listening one prints each message it receives as "msg" followed by the
// folder and the arguments after the program path, each escaped and after a
// tab, and ends after <mensagens> messages (or 15 s).
// $ATRASO_RECEBER_MS delays handing over the callback.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include <glib.h>

#include "sistema/instancia_unica.hpp"

using namespace corvalindo_sistema;

namespace {

std::string escapar(const std::string& texto) {
    gchar* escapado = g_strescape(texto.c_str(), nullptr);
    std::string resultado = escapado;
    g_free(escapado);
    return resultado;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string identificador = argv[1];
    int esperadas = std::atoi(argv[2]);
    MensagemInstancia mensagem;
    mensagem.argumentos.assign(argv, argv + argc);
    char pasta[4096];
    if (::getcwd(pasta, sizeof pasta)) mensagem.pasta = pasta;
    mensagem.token_ativacao = token_ativacao_do_ambiente();

    auto resultado = tentar_primaria(identificador, mensagem, 3000);
    if (std::holds_alternative<Encaminhada>(resultado)) {
        std::printf("encaminhada\n");
        return 0;
    }
    if (auto* sem = std::get_if<SemEncaminhamento>(&resultado)) {
        std::printf("sem: %s\n", sem->motivo.c_str());
        return 4;
    }
    auto& primaria = std::get<std::unique_ptr<InstanciaPrimaria>>(resultado);
    std::printf("primaria\n");
    std::fflush(stdout);

    if (const char* atraso = std::getenv("ATRASO_RECEBER_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(atraso)));

    GMainLoop* laco = g_main_loop_new(nullptr, FALSE);
    int recebidas = 0;
    primaria->receber([&](MensagemInstancia recebida) {
        const auto& argumentos = recebida.argumentos;
        std::string linha = "msg\t" + escapar(recebida.pasta);
        // argv[0] of the other start, then its own identifier and count.
        for (std::size_t i = 3; i < argumentos.size(); ++i) linha += "\t" + escapar(argumentos[i]);
        std::printf("%s\n", linha.c_str());
        std::fflush(stdout);
        if (++recebidas >= esperadas) g_main_loop_quit(laco);
    });
    struct Fim {
        GMainLoop* laco;
        bool esgotado = false;
    } fim{laco};
    g_timeout_add(15000, [](gpointer dados) {
        auto* f = static_cast<Fim*>(dados);
        f->esgotado = true;
        g_main_loop_quit(f->laco);
        return G_SOURCE_REMOVE;
    }, &fim);
    if (esperadas > 0) g_main_loop_run(laco);
    g_main_loop_unref(laco);
    primaria.reset();
    return fim.esgotado ? 3 : 0;
}
