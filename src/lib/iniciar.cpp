#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "certstore/loja.hpp"
#include "lib/aplicativo.hpp"
#include "lib/estados.hpp"
#include "shell/seguranca.hpp"
#include "sistema/instancia_unica.hpp"

namespace corvalindo_office_lib {

namespace cs = corvalindo_shell;

namespace {

struct Trabalho {
    const std::function<void()>* corpo;
    std::optional<std::string> panico;
};

void* rodar_trabalho(void* p) {
    auto* t = static_cast<Trabalho*>(p);
    try {
        (*t->corpo)();
    } catch (const std::exception& e) {
        t->panico = e.what();
    } catch (...) {
        t->panico = "exceção desconhecida";
    }
    return nullptr;
}

// Exit status of a start-up that cannot go on.
constexpr int STATUS_FALHA = 101;

// Writes one line (any line break in the text becomes a space) and ends.
[[noreturn]] void encerrar(std::string linha) {
    for (char& c : linha)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "%s\n", linha.c_str());
    std::fflush(stderr);
    std::exit(STATUS_FALHA);
}

}  // namespace

std::optional<ErroThread> executar_em_thread(std::size_t pilha, const std::function<void()>& corpo) {
    pthread_attr_t atributos;
    pthread_attr_init(&atributos);
    int r = pthread_attr_setstacksize(&atributos, pilha);
    Trabalho trabalho{&corpo, std::nullopt};
    pthread_t thread;
    if (r == 0) r = pthread_create(&thread, &atributos, rodar_trabalho, &trabalho);
    pthread_attr_destroy(&atributos);
    if (r != 0) return ErroThread{FalhaThread::criacao, std::strerror(r)};
    pthread_join(thread, nullptr);
    if (trabalho.panico) return ErroThread{FalhaThread::panico, *trabalho.panico};
    return std::nullopt;
}

void montar_construtor(cs::Construtor& construtor, const cs::BuildContext& contexto, EstadoAplicativo inicio,
                       std::shared_ptr<corvalindo_sistema::InstanciaPrimaria> primaria) {
    if (cs::registra_instancia_unica(contexto.produto.identificador)) {
        auto plugin = cs::plugin_instancia_unica(tratar_segunda_instancia);
        if (primaria) {
            // Hand-overs that arrived meanwhile wait in the listener; from
            // here on each one runs the callback on the main thread.
            plugin.iniciar = [anterior = plugin.iniciar, primaria](cs::Aplicativo& app) {
                if (anterior) anterior(app);
                primaria->receber([&app](corvalindo_sistema::MensagemInstancia m) {
                    tratar_segunda_instancia(app, std::move(m.argumentos), std::move(m.pasta),
                                             std::move(m.token_ativacao));
                });
            };
        }
        construtor.registrar_plugin(std::move(plugin));
    }
    for (const char* nome : {"dialog", "fs", "opener", "updater", "process"})
        construtor.registrar_plugin(cs::plugin_vazio(nome));
    construtor.gerenciar<PendingFile>();
    construtor.gerenciar<PendingAcao>();
    construtor.gerenciar<FilaDeArquivos>();
    construtor.gerenciar<EstadoAplicativo>();
    *construtor.estados().obter<EstadoAplicativo>() = std::move(inicio);
    construtor.manipulador_comandos(despachar_comando);
    construtor.gancho_preparacao(preparar_aplicativo);
}

void iniciar_aplicativo(std::vector<std::string> argumentos) {
    cs::marcar_etapa("inicio");
    // The configuration holds large tables; it is never built on the main
    // thread's stack.
    auto construido = construir_em_thread<cs::BuildContext>(cs::contexto_compilado);
    if (auto* erro = std::get_if<ErroThread>(&construido)) {
        if (erro->tipo == FalhaThread::criacao) encerrar("unable to create thread with 8MiB stack: " + erro->texto);
        encerrar("a construção da configuração entrou em pânico: " + erro->texto);
    }
    auto contexto = std::get<cs::BuildContext>(std::move(construido));
    cs::marcar_etapa("configuracao");

    std::error_code erro_pasta;
    auto pasta = std::filesystem::current_path(erro_pasta);
    EstadoAplicativo inicio{std::move(argumentos), erro_pasta ? std::string() : pasta.string()};

    // The PDF program runs once per user: a later start hands its command
    // line to the running one and ends here, before any window exists.
    std::shared_ptr<corvalindo_sistema::InstanciaPrimaria> primaria;
    if (cs::registra_instancia_unica(contexto.produto.identificador)) {
        auto instancia = corvalindo_sistema::tentar_primaria(
            contexto.produto.identificador,
            {inicio.argumentos, inicio.pasta, corvalindo_sistema::token_ativacao_do_ambiente()});
        if (std::holds_alternative<corvalindo_sistema::Encaminhada>(instancia)) std::exit(0);
        if (auto* p = std::get_if<std::unique_ptr<corvalindo_sistema::InstanciaPrimaria>>(&instancia))
            primaria = std::move(*p);
        // Neither listening nor forwarding: this start runs on its own, and
        // says why (documents of later starts will open another window).
        if (auto* sem = std::get_if<corvalindo_sistema::SemEncaminhamento>(&instancia))
            std::fprintf(stderr, "aviso: sem instância única, este início segue sozinho: %s\n", sem->motivo.c_str());
    }

    cs::marcar_etapa("instancia");
    Resultado<void> executado;
    {
        cs::Construtor construtor;
        montar_construtor(construtor, contexto, std::move(inicio), primaria);
        executado = std::move(construtor).executar(std::move(contexto));
    }
    // The window is gone: stop listening at once, so a start from now on
    // runs on its own instead of handing its documents to a closing process.
    primaria.reset();
    if (!executado) encerrar("erro ao iniciar o aplicativo: " + executado.error());
    // The signing bridge's threads may still take requests: NSS closes for
    // good before the exit handlers tear the crypto libraries down.
    certstore::encerrar_repositorio_para_sair();
    std::exit(0);
}

}  // namespace corvalindo_office_lib
