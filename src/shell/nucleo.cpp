// Platform-free half of the shell: replies, standard errors, argument
// readers, the builder's bookkeeping and the routing of page calls.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include "shell/seguranca.hpp"
#include "shell/shell.hpp"

namespace corvalindo_shell {

using corvalindo_office_lib::Resultado;

namespace {

// Milliseconds from the process's start (the kernel's record of it, in clock
// ticks since boot) to now; -1 when unknown.
double ms_desde_o_inicio() {
    // The kernel gives the whole record as one line, so a single getline is enough.
    std::ifstream stat("/proc/self/stat");
    std::string linha;
    if (!std::getline(stat, linha)) return -1;
    // Fields after the command name, which may hold spaces: the start is the 22nd.
    auto fecha = linha.rfind(')');
    // The search for the closing parenthesis runs from the end because the command name may itself
    // contain one; the last one ends the name.
    if (fecha == std::string::npos) return -1;
    const char* p = linha.c_str() + fecha + 1;
    // Parsing resumes at field 3. Each turn skips the blanks and one field, so after fields 3 to
    // 21 the pointer stands just before field 22. A short line stops at the terminator.
    for (int campo = 3; campo < 22 && *p; ++campo) {
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
    }
    char* fim = nullptr;
    unsigned long long ticks = std::strtoull(p, &fim, 10);
    long por_segundo = ::sysconf(_SC_CLK_TCK);
    timespec agora{};
    // fim equal to p means no digits were read. CLOCK_BOOTTIME counts from boot and includes
    // suspended time, like the kernel's start field, so the two can be subtracted.
    if (fim == p || por_segundo <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &agora) != 0) return -1;
    // With 100 ticks per second, a start at tick 500000 is 5000 s after boot; if the clock now
    // reads 5000.25 s, the result is 250 ms.
    return (agora.tv_sec + agora.tv_nsec / 1e9 - static_cast<double>(ticks) / por_segundo) * 1000;
}

}  // namespace

// The environment is read once, on the first call, and the answer is kept for the process's life.
// A variable that is set but empty counts as off.
bool diagnostico_ativo() {
    static const bool ativo = [] {
        const char* d = std::getenv("CORVALINDO_DIAGNOSTICO");
        return d && *d;
    }();
    return ativo;
}

void diagnostico(bool ativo, const json& linha) {
    if (!ativo) return;
    // Compact, ASCII-only output keeps each record on one line, and the replace handler stops
    // invalid UTF-8 from making dump throw.
    std::printf("%s\n", linha.dump(-1, ' ', true, json::error_handler_t::replace).c_str());
    // Output to a pipe is block-buffered, so without the flush a reader would get the record late,
    // or not at all after a crash.
    std::fflush(stdout);
}

void marcar_etapa(std::string_view etapa) {
    // Returns before /proc is read, so stage marks cost almost nothing when diagnostics are off.
    if (!diagnostico_ativo()) return;
    diagnostico(true, {{"diag", "etapa"}, {"etapa", std::string(etapa)}, {"ms_processo", std::lround(ms_desde_o_inicio())}});
}

// A non-null m_destino means the request is still unanswered; the other methods rely on this one
// pointer and no separate flag.
Resposta::Resposta(std::shared_ptr<DestinoResposta> destino) : m_destino(std::move(destino)) {}

// Makes sure the page gets an answer even if an operation drops the reply. After a normal answer
// the pointer is already null and nothing is sent.
Resposta::~Resposta() {
    if (m_destino) m_destino->rejeitar("o programa não respondeu a este pedido");
}

// The pointer is emptied before the destination is called, so a second answer finds null and is
// ignored, even one made from inside that call.
void Resposta::resolver(const json& valor) {
    if (auto d = std::exchange(m_destino, nullptr)) d->resolver(valor);
}

void Resposta::rejeitar(const std::string& texto) {
    if (auto d = std::exchange(m_destino, nullptr)) d->rejeitar(texto);
}

void Resposta::resolver_texto_json(std::string_view texto) {
    // ordered_json keeps the keys in the order of the text, where the plain json type would sort
    // them. With exceptions off, bad input comes back as a discarded value.
    auto valor = nlohmann::ordered_json::parse(texto, nullptr, false);
    if (valor.is_discarded()) return rejeitar("erro interno: resposta que não é JSON");
    // ASCII only: U+2028/U+2029 and invalid UTF-8 cannot break the page's script.
    auto seguro = valor.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    if (auto d = std::exchange(m_destino, nullptr)) d->resolver_texto(seguro);
}

void Resposta::responder(const Resultado<json>& resultado) {
    if (resultado)
        resolver(resultado.value());
    else
        rejeitar(resultado.error());
}

// This and the three functions below fix the wording of the standard errors; the tests compare it
// character by character.
std::string erro_comando_desconhecido(std::string_view comando) {
    return "comando desconhecido: " + std::string(comando);
}

std::string erro_operacao_nao_permitida(std::string_view comando) {
    return "operação não permitida: " + std::string(comando);
}

std::string erro_argumento_ausente(std::string_view argumento) {
    return "argumento ausente: " + std::string(argumento);
}

std::string erro_argumento_invalido(std::string_view argumento, std::string_view esperado) {
    return "argumento inválido: " + std::string(argumento) + " (esperado " + std::string(esperado) + ")";
}

// A missing key, an explicit null and arguments that are not an object all give the "ausente"
// error, while a value of another type gives "inválido". An empty string is accepted.
Resultado<std::string> ler_texto(const json& argumentos, std::string_view nome) {
    auto it = argumentos.is_object() ? argumentos.find(nome) : argumentos.end();
    if (!argumentos.is_object() || it == argumentos.end() || it->is_null())
        return falha(erro_argumento_ausente(nome));
    if (!it->is_string()) return falha(erro_argumento_invalido(nome, "texto"));
    return it->get<std::string>();
}

// Unlike ler_texto, absence is a success holding an empty optional. A value that is present with
// the wrong type is still an error, so a page's mistake does not pass as "not given".
Resultado<std::optional<std::string>> ler_texto_opcional(const json& argumentos, std::string_view nome) {
    if (!argumentos.is_object()) return std::optional<std::string>{};
    auto it = argumentos.find(nome);
    if (it == argumentos.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return falha(erro_argumento_invalido(nome, "texto"));
    return std::optional<std::string>{it->get<std::string>()};
}

// Names stay unique and plugins keep their registration order. A repeated name returns false and
// leaves the first one in place, because the new plugin is moved in only after the check.
bool Construtor::registrar_plugin(Plugin plugin) {
    auto igual = [&](const Plugin& p) { return p.nome == plugin.nome; };
    if (std::any_of(m_plugins.begin(), m_plugins.end(), igual)) return false;
    m_plugins.push_back(std::move(plugin));
    return true;
}

namespace {

// Answers at once with a value computed from the configuration.
Operacao consulta(std::function<json(const Aplicativo&)> f) {
    // The function runs when the request arrives, not when the plugin is built, so it sees the
    // configuration as it is then.
    return [f = std::move(f)](Aplicativo& app, PedidoComando& pedido) { pedido.resposta.resolver(f(app)); };
}

// Event names reach page code as map keys; keep them to a plain alphabet.
bool nome_evento_valido(const std::string& nome) {
    // The limit counts bytes, not characters.
    if (nome.empty() || nome.size() > 200) return false;
    // Explicit ranges keep the test independent of the locale. Bytes of accented letters fall
    // outside them, so "ação" is refused.
    return std::all_of(nome.begin(), nome.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == ':' || c == '/';
    });
}

// Passes on the error of ler_texto for a missing or non-text name, and adds its own for a name
// outside the alphabet.
Resultado<std::string> ler_evento(const json& argumentos) {
    auto evento = ler_texto(argumentos, "event");
    if (!evento) return evento;
    if (!nome_evento_valido(*evento)) return falha(erro_argumento_invalido("event", "nome de evento"));
    return evento;
}

// Callers have already read "event" from the same arguments, so these are known to be an object. A
// missing payload is delivered as null.
json carga_de(const json& argumentos) {
    auto it = argumentos.find("payload");
    return it == argumentos.end() ? json(nullptr) : *it;
}

}  // namespace

Plugin plugin_app() {
    Plugin p{"app", {}, {}};
    p.operacoes["version"] = consulta([](const Aplicativo& a) { return json(a.contexto().versao); });
    p.operacoes["name"] = consulta([](const Aplicativo& a) { return json(a.contexto().produto.nome_produto); });
    p.operacoes["identifier"] = consulta([](const Aplicativo& a) { return json(a.contexto().produto.identificador); });
    p.operacoes["shell_version"] = consulta([](const Aplicativo&) { return json(VERSAO_SHELL); });
    // From here on the answers are constants: the operations exist so that the page's calls
    // resolve instead of being rejected as unknown.
    p.operacoes["bundle_type"] = consulta([](const Aplicativo&) { return json(nullptr); });
    p.operacoes["supports_multiple_windows"] = consulta([](const Aplicativo&) { return json(false); });
    p.operacoes["register_listener"] = consulta([](const Aplicativo&) { return json(nullptr); });
    p.operacoes["remove_listener"] = consulta([](const Aplicativo&) { return json(nullptr); });
    return p;
}

// ouvintes may be null; ids are then still handed out, but nobody records what the page listens
// to.
Plugin plugin_eventos(std::shared_ptr<OuvintesPagina> ouvintes) {
    Plugin p{"event", {}, {}};
    // The page keeps its own listener table; the host hands out ids, sends
    // every event to the page and notes what the page listens to (the
    // window's close request asks the page only when it does).
    auto proximo = std::make_shared<long long>(0);
    // The counter sits behind a shared pointer so that copies of this function keep counting
    // together. It is raised before use, so the first id is 1.
    p.operacoes["listen"] = [proximo, ouvintes](Aplicativo&, PedidoComando& pedido) {
        auto evento = ler_evento(pedido.argumentos);
        if (!evento) return pedido.resposta.rejeitar(evento.error());
        long long id = ++*proximo;
        // Recorded before the reply, so the host already knows the listener when the page learns
        // its id.
        if (ouvintes) ouvintes->ouvir(id, *evento);
        pedido.resposta.resolver(id);
    };
    p.operacoes["unlisten"] = [ouvintes](Aplicativo&, PedidoComando& pedido) {
        auto evento = ler_evento(pedido.argumentos);
        if (!evento) return pedido.resposta.rejeitar(evento.error());
        auto id = pedido.argumentos.find("eventId");
        // A missing or non-integer id is ignored and the call still resolves; the name is
        // validated but only the id selects what to remove.
        if (ouvintes && id != pedido.argumentos.end() && id->is_number_integer()) ouvintes->parar(id->get<long long>());
        pedido.resposta.resolver(nullptr);
    };
    auto emitir = [](Aplicativo& app, PedidoComando& pedido) {
        auto evento = ler_evento(pedido.argumentos);
        if (!evento) return pedido.resposta.rejeitar(evento.error());
        app.emitir(*evento, carga_de(pedido.argumentos));
        pedido.resposta.resolver(nullptr);
    };
    p.operacoes["emit"] = emitir;
    // One window: every target is window "main".
    p.operacoes["emit_to"] = emitir;
    return p;
}

Plugin plugin_janela() {
    Plugin p{"window", {}, {}};
    // The reply goes out first, while the window that holds the page still exists.
    p.operacoes["destroy"] = [](Aplicativo& app, PedidoComando& pedido) {
        pedido.resposta.resolver(nullptr);
        app.destruir_janela();
    };
    return p;
}

Plugin plugin_instancia_unica(SegundaInstancia callback) {
    Plugin p{"single-instance", {}, {}};
    // The plugin only marks the program as single-instance; the host wires
    // the listener that receives later starts into `iniciar` and hands each
    // one to the callback there (src/lib/iniciar.cpp).
    p.iniciar = [callback = std::move(callback)](Aplicativo&) { (void)callback; };
    return p;
}

// Gives a known name with no operations: even a permitted call to it ends as an unknown command in
// rotear_comando.
Plugin plugin_vazio(std::string nome) { return Plugin{std::move(nome), {}, {}}; }

void rotear_comando(Aplicativo& app, const std::vector<Plugin>& plugins, const ManipuladorComandos& manipulador,
                    PedidoComando& pedido) {
    constexpr std::string_view PREFIXO = "plugin:";
    const std::string& comando = pedido.comando;
    try {
        if (comando.rfind(PREFIXO, 0) == 0) {
            // The permission check comes before any parsing or lookup, so a command outside the
            // list gets the same refusal whether or not its plugin exists.
            if (!operacao_permitida(app.contexto().permissoes, "main", comando))
                return pedido.resposta.rejeitar(erro_operacao_nao_permitida(comando));
            // In "plugin:app|version" the prefix takes 7 characters and the bar is at index 10, so
            // nome is the 3 characters from 7 and op starts at 11. Both views point into comando
            // and last as long as the request.
            auto barra = comando.find('|', PREFIXO.size());
            if (barra == std::string::npos) return pedido.resposta.rejeitar(erro_comando_desconhecido(comando));
            std::string_view nome(comando.data() + PREFIXO.size(), barra - PREFIXO.size());
            std::string_view op(comando.data() + barra + 1, comando.size() - barra - 1);
            auto plugin = std::find_if(plugins.begin(), plugins.end(), [&](const Plugin& p) { return p.nome == nome; });
            if (plugin == plugins.end()) return pedido.resposta.rejeitar(erro_comando_desconhecido(comando));
            auto operacao = plugin->operacoes.find(op);
            if (operacao == plugin->operacoes.end())
                return pedido.resposta.rejeitar(erro_comando_desconhecido(comando));
            // The program has one window, "main": a request for another one
            // is refused, never carried out on "main".
            if (nome == "window") {
                // A missing label is accepted as the only window. A null or numeric one differs
                // from "main" without being text, so it gets the argument error.
                auto rotulo = pedido.argumentos.find("label");
                if (pedido.argumentos.is_object() && rotulo != pedido.argumentos.end() && *rotulo != "main")
                    return pedido.resposta.rejeitar(
                        rotulo->is_string() ? "não existe a janela “" + rotulo->get<std::string>() + "”; a única janela é “main”"
                                            : erro_argumento_invalido("label", "texto"));
            }
            // If the operation throws, the handler below rejects without passing on the
            // exception's text. Had it already answered, that rejection would be ignored.
            return operacao->second(app, pedido);
        }
        // Only commands without the prefix get here, and the permission list is not consulted for
        // them. The handler returns true when it has taken the command; false leads to the
        // unknown-command error.
        if (manipulador && manipulador(pedido)) return;
        pedido.resposta.rejeitar(erro_comando_desconhecido(comando));
    } catch (const std::exception&) {
        // A fault of our own code; the page gets an answer and the program goes on.
        pedido.resposta.rejeitar("erro interno ao executar " + comando);
    }
}

}  // namespace corvalindo_shell
