/*
 * Tells whether the page listens to an event, and decides each close request from that answer and
 * the time of the first request still unanswered.
 */
#include "shell/fechamento.hpp"

#include <algorithm>

namespace corvalindo_shell {

bool OuvintesPagina::ouve(std::string_view evento) const {
    return std::any_of(m_eventos.begin(), m_eventos.end(), [&](const auto& e) { return e.second == evento; });
}

DecisaoFechamento GuardaFechamento::pedir(bool pagina_ouve, Relogio::time_point agora) {
    if (!pagina_ouve) return DecisaoFechamento::fechar;
    if (!m_sem_resposta_desde) {
        m_sem_resposta_desde = agora;
        return DecisaoFechamento::avisar_pagina;
    }
    // Waiting requests do not move the mark, so repeated clicks cannot postpone this: 4999 ms
    // still waits, 5000 ms forces.
    if (agora - *m_sem_resposta_desde >= ESPERA_RESPOSTA_FECHAMENTO) return DecisaoFechamento::forcar;
    return DecisaoFechamento::aguardar;
}

}  // namespace corvalindo_shell
