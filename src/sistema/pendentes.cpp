/*
 * Moves the documents and action of a command line into three mutex-guarded holders, and lets a
 * reader take them out again. Both storing functions share one helper for the queue and the
 * action; the first-start one also fills the single pending file. Each take swaps in an empty
 * value under the lock it reads with, so two callers cannot take the same stored value.
 */
#include "sistema/pendentes.hpp"

#include <mutex>
#include <utility>

namespace corvalindo_sistema {

namespace {

void guardar_fila_e_acao(const LinhaComando& linha, FilaDeArquivos& fila, PendingAcao& acao) {
    {
        std::lock_guard trava(fila.mutex);
        fila.valor.insert(fila.valor.end(), linha.documentos.begin(), linha.documentos.end());
    }
    // A start without an action keeps the one still waiting to be taken.
    if (linha.acao) {
        std::lock_guard trava(acao.mutex);
        acao.valor = linha.acao;
    }
}

}  // namespace

void guardar_primeira_partida(const LinhaComando& linha, PendingFile& arquivo, FilaDeArquivos& fila,
                              PendingAcao& acao) {
    if (!linha.documentos.empty()) {
        std::lock_guard trava(arquivo.mutex);
        arquivo.valor = linha.documentos.front();
    }
    guardar_fila_e_acao(linha, fila, acao);
}

void guardar_segunda_partida(const LinhaComando& linha, FilaDeArquivos& fila, PendingAcao& acao) {
    guardar_fila_e_acao(linha, fila, acao);
}

std::optional<std::string> tomar_arquivo(PendingFile& arquivo) {
    std::lock_guard trava(arquivo.mutex);
    return std::exchange(arquivo.valor, std::nullopt);
}

std::optional<std::string> tomar_acao(PendingAcao& acao) {
    std::lock_guard trava(acao.mutex);
    return std::exchange(acao.valor, std::nullopt);
}

std::vector<std::string> tomar_fila(FilaDeArquivos& fila) {
    std::lock_guard trava(fila.mutex);
    return std::exchange(fila.valor, {});
}

}  // namespace corvalindo_sistema
