#include "lib/trabalhadores.hpp"

#include <system_error>

namespace corvalindo_office_lib {

PoolTrabalho::PoolTrabalho(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { rodar(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

PoolTrabalho::~PoolTrabalho() {
    std::deque<std::function<void()>> descartadas;
    {
        std::lock_guard trava(m_mutex);
        m_parando = true;
        descartadas.swap(m_fila);
    }
    m_aviso.notify_all();
    // Destroyed outside the lock: a task's destructor may answer its caller.
    descartadas.clear();
    for (auto& t : m_threads) t.join();
}

bool PoolTrabalho::enviar(std::function<void()> tarefa) {
    {
        std::lock_guard trava(m_mutex);
        if (!m_parando && !m_threads.empty()) {
            m_fila.push_back(std::move(tarefa));
            tarefa = nullptr;
        }
    }
    if (tarefa) {
        tarefa = nullptr;
        return false;
    }
    m_aviso.notify_one();
    return true;
}

void PoolTrabalho::rodar() {
    for (;;) {
        std::function<void()> tarefa;
        {
            std::unique_lock trava(m_mutex);
            m_aviso.wait(trava, [this] { return m_parando || !m_fila.empty(); });
            if (m_parando) return;
            tarefa = std::move(m_fila.front());
            m_fila.pop_front();
        }
        try {
            tarefa();
        } catch (...) {
            // The task's own clean-up (its destructor) answers its caller.
        }
    }
}

}  // namespace corvalindo_office_lib
