#pragma once
// The window's close request as the page can hold it. A close from the title
// bar, Alt+F4 or the desktop goes on at once unless the current page listens
// to EVENTO_PEDIDO_FECHAMENTO; then the page is told and closes the window
// itself (destroy) when it is done, or keeps it. A page that does not take
// the event (its process hung or stopped) cannot keep the window: a new
// request ESPERA_RESPOSTA_FECHAMENTO or more after an unanswered one closes
// it. Platform-free: the window half feeds it the requests and the answers.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvalindo_shell {

inline constexpr std::string_view EVENTO_PEDIDO_FECHAMENTO = "janela:pedido-fechamento";
inline constexpr std::chrono::seconds ESPERA_RESPOSTA_FECHAMENTO{5};

// The events the page in the window listens to (the ids that "listen"
// handed out). Emptied whenever another page replaces it.
class OuvintesPagina {
public:
    void ouvir(long long id, std::string evento) { m_eventos[id] = std::move(evento); }
    void parar(long long id) { m_eventos.erase(id); }
    bool ouve(std::string_view evento) const;
    void limpar() { m_eventos.clear(); }

private:
    std::map<long long, std::string> m_eventos;
};

enum class DecisaoFechamento {
    fechar,         // nobody holds the close: the window closes now
    avisar_pagina,  // send the event to the page and keep the window
    aguardar,       // the page was told moments ago and has not taken it yet
    forcar,         // the page has not taken the event for too long: close it
};

class GuardaFechamento {
public:
    using Relogio = std::chrono::steady_clock;
    // One close request of the window.
    DecisaoFechamento pedir(bool pagina_ouve, Relogio::time_point agora);
    // The page took the event (its script ran).
    void pagina_respondeu() { m_sem_resposta_desde.reset(); }
    // Another page (or a new page process) is in the window.
    void nova_pagina() { m_sem_resposta_desde.reset(); }

private:
    std::optional<Relogio::time_point> m_sem_resposta_desde;
};

}  // namespace corvalindo_shell
