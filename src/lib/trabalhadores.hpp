#pragma once
// A small fixed pool of worker threads for the commands that must not block
// the window (the certificate commands: a token's PIN prompt can keep one
// waiting for minutes). Tasks run in arrival order, several at a time.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvalindo_office_lib {

class PoolTrabalho {
public:
    // Starts up to `threads` workers; those the system refuses are left out.
    explicit PoolTrabalho(unsigned threads);
    // Stops taking work, drops the tasks still waiting (destroying them
    // unrun) and waits for the running ones to end.
    ~PoolTrabalho();
    PoolTrabalho(const PoolTrabalho&) = delete;
    PoolTrabalho& operator=(const PoolTrabalho&) = delete;

    // Queues the task. False, with the task destroyed unrun, when the pool
    // has no worker or is stopping. A task that throws ends quietly; the
    // worker goes on with the next one.
    bool enviar(std::function<void()> tarefa);

    std::size_t trabalhadores() const { return m_threads.size(); }

private:
    void rodar();

    std::mutex m_mutex;
    std::condition_variable m_aviso;
    std::deque<std::function<void()>> m_fila;
    bool m_parando = false;
    std::vector<std::thread> m_threads;
};

}  // namespace corvalindo_office_lib
