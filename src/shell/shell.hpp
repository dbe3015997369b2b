#pragma once
// The desktop shell as the host sees it: a builder that collects plugins,
// managed states, the command handler and the setup hook, then runs window
// "main" until it closes. Only src/shell/linux knows GTK and WebKit.
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/resultado.hpp"
#include "shell/contexto.hpp"
#include "shell/fechamento.hpp"

namespace corvalindo_shell {

using json = nlohmann::json;
using corvalindo_office_lib::Falha;
using corvalindo_office_lib::falha;

class Aplicativo;

// Where the answer of one page call goes. Implemented by the platform (the
// web view's reply) and by tests.
class DestinoResposta {
public:
    virtual ~DestinoResposta() = default;
    virtual void resolver(const json& valor) = 0;
    virtual void rejeitar(const std::string& texto) = 0;
    // `texto` is valid JSON, already in ASCII. Destinations that can pass
    // text through keep it as is (key order included); the default parses it.
    virtual void resolver_texto(const std::string& texto) { resolver(json::parse(texto)); }
};

// The reply channel of one command: answered exactly once. An answer may come
// from any thread; the platform hands it to the main thread. A reply dropped
// without an answer rejects the call, so the page's promise always settles.
class Resposta {
public:
    explicit Resposta(std::shared_ptr<DestinoResposta> destino);
    Resposta(Resposta&&) noexcept = default;
    Resposta& operator=(Resposta&&) noexcept = default;
    Resposta(const Resposta&) = delete;
    Resposta& operator=(const Resposta&) = delete;
    ~Resposta();

    void resolver(const json& valor);
    void rejeitar(const std::string& texto);
    // Answers with JSON text as given, keeping the order of object keys
    // (json sorts them). Text that is not JSON rejects the call instead.
    void resolver_texto_json(std::string_view texto);
    // Answers with the value or rejects with the error text.
    void responder(const corvalindo_office_lib::Resultado<json>& resultado);
    bool respondida() const { return !m_destino; }

private:
    std::shared_ptr<DestinoResposta> m_destino;
};

// One call from the page: the command name, its JSON arguments (an object)
// and its reply channel.
struct PedidoComando {
    std::string comando;
    json argumentos = json::object();
    Resposta resposta;
    Aplicativo* aplicativo = nullptr;
};

// The shell's standard texts, defined once.
std::string erro_comando_desconhecido(std::string_view comando);
std::string erro_operacao_nao_permitida(std::string_view comando);
std::string erro_argumento_ausente(std::string_view argumento);
std::string erro_argumento_invalido(std::string_view argumento, std::string_view esperado);

// Argument readers: a required argument that is missing, or any argument of
// the wrong JSON type, gives the standard argument error. An optional
// argument may be absent or null.
corvalindo_office_lib::Resultado<std::string> ler_texto(const json& argumentos, std::string_view nome);
corvalindo_office_lib::Resultado<std::optional<std::string>> ler_texto_opcional(const json& argumentos,
                                                                                std::string_view nome);

// Values the host keeps for the life of the process, reachable by type
// (one value per type).
class EstadosGerenciados {
public:
    // Creates the state of type T (default-constructed). False if one exists.
    template <class T>
    bool gerenciar() {
        return m_estados.emplace(std::type_index(typeid(T)), std::make_shared<T>()).second;
    }
    // The state of type T, or null when none was created.
    template <class T>
    T* obter() const {
        auto it = m_estados.find(std::type_index(typeid(T)));
        return it == m_estados.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    std::size_t quantidade() const { return m_estados.size(); }

private:
    std::map<std::type_index, std::shared_ptr<void>> m_estados;
};

// What the host and the plugins reach while the program runs.
class Aplicativo {
public:
    virtual ~Aplicativo() = default;
    virtual const BuildContext& contexto() const = 0;
    virtual EstadosGerenciados& estados() = 0;
    template <class T>
    T* estado() { return estados().obter<T>(); }
    // Sends a named event with a JSON payload to every page.
    virtual void emitir(std::string_view evento, const json& carga) = 0;
    // Closes window "main" at once (no question to the page); the process ends.
    virtual void destruir_janela() = 0;
    // Restores window "main" if minimised, shows it and gives it the focus,
    // presenting it with the desktop's activation token of the start that
    // asked (empty when none), so it comes forward under focus-stealing
    // prevention. For the host itself (a second start), never for the page.
    // Any thread. Hosts without a window (tests) may leave it as is.
    virtual void mostrar_janela_principal(std::string_view token_ativacao) {}
    // The platform's own handle of window "main" (a GtkWindow* on Linux), for
    // the host's native dialogs to stay above it; null when there is none.
    virtual void* janela_nativa() { return nullptr; }
};

// One operation of a plugin ("plugin:<nome>|<op>"). It answers through
// `pedido.resposta`, now or later.
using Operacao = std::function<void(Aplicativo&, PedidoComando&)>;

struct Plugin {
    std::string nome;
    std::map<std::string, Operacao, std::less<>> operacoes;
    // Runs once on the main thread when the event loop is ready, before
    // window "main" exists (events sent then are lost). May be empty.
    std::function<void(Aplicativo&)> iniciar;
};

// Callback of a second start: the second process's arguments (program path
// first), its working folder and its activation token (may be empty).
using SegundaInstancia = std::function<void(Aplicativo&, std::vector<std::string>, std::string, std::string)>;
using ManipuladorComandos = std::function<bool(PedidoComando&)>;
using GanchoPreparacao = std::function<void(Aplicativo&)>;

// Collects what the program is made of before it runs.
class Construtor {
public:
    // Registration order is kept; a second plugin of the same name is refused.
    bool registrar_plugin(Plugin plugin);
    template <class T>
    bool gerenciar() { return m_estados.gerenciar<T>(); }
    void manipulador_comandos(ManipuladorComandos m) { m_manipulador = std::move(m); }
    void gancho_preparacao(GanchoPreparacao g) { m_gancho = std::move(g); }

    const std::vector<Plugin>& plugins() const { return m_plugins; }
    EstadosGerenciados& estados() { return m_estados; }
    const ManipuladorComandos& manipulador() const { return m_manipulador; }
    const GanchoPreparacao& gancho() const { return m_gancho; }

    // Builds the window from the configuration and runs the event loop until
    // window "main" closes. Fails only when the application cannot be built
    // (no display, no web view); then nothing ran.
    corvalindo_office_lib::Resultado<void> executar(BuildContext contexto) &&;

private:
    std::vector<Plugin> m_plugins;
    EstadosGerenciados m_estados;
    ManipuladorComandos m_manipulador;
    GanchoPreparacao m_gancho;
};

// The plugins that the shell itself provides: application queries, events
// and window (always present), and single-instance with its callback.
// The event plugin notes in `ouvintes` (may be null) which events the page
// listens to.
Plugin plugin_app();
Plugin plugin_eventos(std::shared_ptr<OuvintesPagina> ouvintes = nullptr);
Plugin plugin_janela();
Plugin plugin_instancia_unica(SegundaInstancia callback);
// A plugin registered by name only. When the application is built, the
// shell gives "dialog", "fs", "opener", "updater" and "process" their own
// construction (src/shell/plugins.hpp, src/shell/linux/plugins_gtk.hpp),
// with the build's plugin settings; "path" and "window" are always there.
Plugin plugin_vazio(std::string nome);

// Routes one page call: plugin operations pass the permission list first,
// then go to their plugin; every other name goes to the command handler. An
// unknown name, or a name the handler does not take, rejects with the
// standard unknown-command error.
void rotear_comando(Aplicativo& app, const std::vector<Plugin>& plugins, const ManipuladorComandos& manipulador,
                    PedidoComando& pedido);

// Lines for the host tests and for diagnosing a user's machine, one JSON
// line each on stdout (ASCII only), written only when CORVALINDO_DIAGNOSTICO
// is set (`diagnostico_ativo`). They never carry command results.
bool diagnostico_ativo();
void diagnostico(bool ativo, const json& linha);
// The start's stages: {"diag":"etapa","etapa":...,"ms_processo": ms since
// this process began}.
void marcar_etapa(std::string_view etapa);

// Version of the shell itself (answer of "plugin:app|shell_version").
inline constexpr std::string_view VERSAO_SHELL = "1.0.0";

}  // namespace corvalindo_shell
