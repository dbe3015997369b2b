#pragma once
// A small pool of worker threads for the commands that must not block the
// window (the certificate commands: a token's PIN prompt can keep one
// waiting for minutes). Tasks run in arrival order, several at a time; a
// worker is started when a task finds none free, up to the pool's size.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace corvalindo_office_lib {

class PoolTrabalho {
public:
    // At most `threads` workers, started as tasks need them.
    explicit PoolTrabalho(unsigned threads);
    // Stops taking work and drops the tasks still waiting (destroying them
    // unrun). Running tasks are not waited for: each ends on its worker,
    // which then ends too, so a task stuck behind a PIN prompt never holds
    // up the program's exit.
    ~PoolTrabalho();
    PoolTrabalho(const PoolTrabalho&) = delete;
    PoolTrabalho& operator=(const PoolTrabalho&) = delete;

    // Queues the task. False, with the task destroyed unrun, when the pool
    // is stopping or has no worker and the system refuses to start one. A
    // task that throws ends quietly; the worker goes on with the next one.
    bool enviar(std::function<void()> tarefa);

    // Workers started so far (running or waiting for work).
    std::size_t trabalhadores() const;

private:
    // Shared with the workers, which may outlive the pool.
    struct Interno {
        std::mutex mutex;
        std::condition_variable aviso;
        std::deque<std::function<void()>> fila;
        bool parando = false;
        unsigned maximo = 0;
        unsigned threads = 0;
        unsigned livres = 0;
    };
    static void rodar(std::shared_ptr<Interno> interno);

    std::shared_ptr<Interno> m_interno;
};

}  // namespace corvalindo_office_lib
