#pragma once
// What a start (first or second) leaves in the three managed states, and the
// takes that empty them. Each state is locked on its own, never two at once.
#include <optional>
#include <string>
#include <vector>

#include "lib/estados.hpp"
#include "sistema/linha_comando.hpp"

namespace corvalindo_sistema {

using corvalindo_office_lib::FilaDeArquivos;
using corvalindo_office_lib::PendingAcao;
using corvalindo_office_lib::PendingFile;

// The first start: the first document becomes the pending file, every
// document joins the queue, an action replaces the pending one.
void guardar_primeira_partida(const LinhaComando& linha, PendingFile& arquivo, FilaDeArquivos& fila,
                              PendingAcao& acao);

// A later start of the PDF program: documents join the queue and an action
// replaces the pending one; the pending file is never touched.
void guardar_segunda_partida(const LinhaComando& linha, FilaDeArquivos& fila, PendingAcao& acao);

// Each take answers what was there and leaves the state empty.
std::optional<std::string> tomar_arquivo(PendingFile& arquivo);
std::optional<std::string> tomar_acao(PendingAcao& acao);
std::vector<std::string> tomar_fila(FilaDeArquivos& fila);

}  // namespace corvalindo_sistema
