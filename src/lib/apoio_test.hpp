#pragma once
// Test doubles of the shell for the host's hooks: an application without a
// window that records what the host asks of it, and a reply destination that
// records the answer, from whatever thread it comes.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/aplicativo.hpp"
#include "lib/estados.hpp"

namespace corvalindo_office_lib::teste {

namespace cs = corvalindo_shell;
using cs::json;

class AppTeste final : public cs::Aplicativo {
public:
    explicit AppTeste(std::string identificador = "quorvane.pdf") {
        m_contexto.produto.identificador = std::move(identificador);
        m_estados.gerenciar<PendingFile>();
        m_estados.gerenciar<PendingAcao>();
        m_estados.gerenciar<FilaDeArquivos>();
        m_estados.gerenciar<EstadoAplicativo>();
    }
    const cs::BuildContext& contexto() const override { return m_contexto; }
    cs::EstadosGerenciados& estados() override { return m_estados; }
    void emitir(std::string_view evento, const json& carga) override {
        acoes.push_back("emitir " + std::string(evento) + " " + carga.dump());
    }
    void destruir_janela() override { acoes.push_back("destruir"); }
    void mostrar_janela_principal(std::string_view token) override { acoes.push_back("mostrar " + std::string(token)); }

    std::vector<std::string> acoes;

private:
    cs::BuildContext m_contexto;
    cs::EstadosGerenciados m_estados;
};

// The answer of one call: JSON text when resolved, the error when rejected.
struct Resposta {
    bool ok = false;
    std::string texto;
    bool operator==(const Resposta&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Resposta& r) {
    return o << (r.ok ? "resolveu " : "rejeitou ") << r.texto;
}

inline Resposta resolveu(const json& valor) { return {true, valor.dump()}; }
inline Resposta rejeitou(std::string texto) { return {false, std::move(texto)}; }

class DestinoTeste final : public cs::DestinoResposta {
public:
    void resolver(const json& valor) override { guardar({true, valor.dump()}); }
    void resolver_texto(const std::string& texto) override { guardar({true, texto}); }
    void rejeitar(const std::string& texto) override { guardar({false, texto}); }

    // The answer, waiting up to `limite` for it.
    std::optional<Resposta> esperar(std::chrono::milliseconds limite = std::chrono::seconds(10)) {
        std::unique_lock trava(m_mutex);
        m_aviso.wait_for(trava, limite, [this] { return m_resposta.has_value(); });
        return m_resposta;
    }
    std::optional<Resposta> agora() {
        std::lock_guard trava(m_mutex);
        return m_resposta;
    }

private:
    void guardar(Resposta r) {
        {
            std::lock_guard trava(m_mutex);
            m_resposta = std::move(r);
        }
        m_aviso.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_aviso;
    std::optional<Resposta> m_resposta;
};

}  // namespace corvalindo_office_lib::teste
