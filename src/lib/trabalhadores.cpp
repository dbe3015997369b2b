#include "lib/trabalhadores.hpp"

#include <system_error>
#include <thread>

namespace corvalindo_office_lib {

PoolTrabalho::PoolTrabalho(unsigned threads) : m_interno(std::make_shared<Interno>()) {
    m_interno->maximo = threads;
}

PoolTrabalho::~PoolTrabalho() {
    std::deque<std::function<void()>> descartadas;
    {
        std::lock_guard trava(m_interno->mutex);
        m_interno->parando = true;
        descartadas.swap(m_interno->fila);
    }
    m_interno->aviso.notify_all();
    // Destroyed outside the lock: a task's destructor may answer its caller.
    descartadas.clear();
}

bool PoolTrabalho::enviar(std::function<void()> tarefa) {
    Interno& i = *m_interno;
    {
        std::lock_guard trava(i.mutex);
        if (!i.parando) {
            i.fila.push_back(std::move(tarefa));
            tarefa = nullptr;
            // Every waiting task gets a free worker while the size allows.
            if (i.fila.size() > i.livres && i.threads < i.maximo) {
                try {
                    std::thread(rodar, m_interno).detach();
                    ++i.threads;
                    ++i.livres;
                } catch (const std::system_error&) {
                    // The workers already started take it in their turn.
                }
            }
            if (i.threads == 0) {
                tarefa = std::move(i.fila.back());
                i.fila.pop_back();
            }
        }
    }
    if (tarefa) {
        tarefa = nullptr;
        return false;
    }
    i.aviso.notify_one();
    return true;
}

std::size_t PoolTrabalho::trabalhadores() const {
    std::lock_guard trava(m_interno->mutex);
    return m_interno->threads;
}

void PoolTrabalho::rodar(std::shared_ptr<Interno> interno) {
    Interno& i = *interno;
    for (;;) {
        std::function<void()> tarefa;
        {
            std::unique_lock trava(i.mutex);
            i.aviso.wait(trava, [&] { return i.parando || !i.fila.empty(); });
            if (i.parando) {
                --i.threads;
                --i.livres;
                return;
            }
            tarefa = std::move(i.fila.front());
            i.fila.pop_front();
            --i.livres;
        }
        try {
            tarefa();
        } catch (...) {
            // The task's own clean-up (its destructor) answers its caller.
        }
        // Destroyed before the worker counts as free again.
        tarefa = nullptr;
        std::lock_guard trava(i.mutex);
        ++i.livres;
    }
}

}  // namespace corvalindo_office_lib
