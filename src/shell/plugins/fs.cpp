// The "fs" plugin: the page's file system on any path, with Portuguese
// errors. Whole-file writes go through a temporary file and a rename, so a
// failed write never leaves a half-written document behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

#include "shell/plugins.hpp"
#include "shell/seguranca.hpp"
#include "sistema/arquivo.hpp"
#include "sistema/erro_sistema.hpp"
#include "sistema/utf8.hpp"

namespace corvalindo_shell {

using corvalindo_office_lib::Resultado;

namespace {

// Folders and files the suite keeps for itself in the home folder are
// private to the user.
bool dado_privado(const std::string& caminho) {
    auto casa = pasta_pessoal();
    if (!casa) return false;
    std::string raiz = caminhos::juntar({*casa, ".corvalindo"});
    std::string c = caminhos::normalizar(caminho);
    return c == raiz || c.rfind(raiz + "/", 0) == 0;
}

Resultado<std::string> ler_caminho(const json& argumentos, std::string_view nome = "path") {
    auto c = ler_texto(argumentos, nome);
    if (!c) return c;
    // An embedded NUL would cut the path short in every system call.
    if (c->empty() || c->find('\0') != std::string::npos || !caminhos::absoluto(*c))
        return falha(erro_argumento_invalido(nome, "caminho absoluto"));
    return c;
}

bool opcao(const json& argumentos, std::string_view nome) {
    auto o = argumentos.find("options");
    if (o == argumentos.end() || !o->is_object()) return false;
    auto v = o->find(nome);
    return v != o->end() && v->is_boolean() && v->get<bool>();
}

// The whole of a document read as text, within LIMITE_LEITURA.
Resultado<std::string> ler_inteiro(const std::string& caminho) {
    std::string erro;
    int fd = abrir_documento(caminho, erro);
    if (fd < 0) return falha(erro);
    auto bytes = corvalindo_sistema::ler_descritor(fd, LIMITE_LEITURA);
    if (!bytes) return falha(erro_arquivo("ler", caminho, bytes.error()));
    return bytes;
}

// Links a path may pass through before it counts as a loop (the system's
// own limit is 40).
constexpr int LIMITE_LIGACOES = 40;

// The path as the system reaches it: every link on the way resolved, the
// last name too when `seguir_ultimo`; names that do not exist yet are kept.
// Empty when it cannot be told (a loop of links).
std::string resolver_fisico(const std::string& caminho, bool seguir_ultimo, int ligacoes) {
    if (ligacoes > LIMITE_LIGACOES) return {};
    if (caminho == "/") return caminho;
    auto barra = caminho.find_last_of('/');
    std::string pai = barra == 0 ? "/" : caminho.substr(0, barra);
    std::string nome = caminho.substr(barra + 1);
    // "a/b/", "a/." and "a/.." are followed by the system whatever the operation.
    if (nome.empty() || nome == "." || nome == "..") seguir_ultimo = true;
    if (seguir_ultimo) {
        if (char* real = ::realpath(caminho.c_str(), nullptr)) {
            std::string r = real;
            std::free(real);
            return r;
        }
    }
    std::string base = resolver_fisico(pai, true, ligacoes + 1);
    if (base.empty()) return base;
    if (nome.empty()) return base;
    std::string junto = caminhos::normalizar(base + "/" + nome);
    // A link whose target does not exist yet: a write through it would
    // create the target, so the target is what must be in scope.
    struct stat st {};
    if (seguir_ultimo && ::lstat(junto.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char alvo[PATH_MAX];
        ssize_t n = ::readlink(junto.c_str(), alvo, sizeof alvo - 1);
        if (n <= 0) return {};
        std::string destino(alvo, static_cast<std::size_t>(n));
        if (destino.front() != '/') destino = base + "/" + destino;
        return resolver_fisico(destino, true, ligacoes + 1);
    }
    return junto;
}

// File work of the fs plugin (reads, transfers) runs on these threads, never
// on the main thread.
// Work still queued when the plugin goes (the program ends) is dropped; a
// read under way finishes on its own.
class ThreadsArquivos {
public:
    explicit ThreadsArquivos(unsigned threads) : m_estado(std::make_shared<Estado>()) {
        for (unsigned i = 0; i < threads; ++i) std::thread(&ThreadsArquivos::rodar, m_estado).detach();
    }
    ~ThreadsArquivos() {
        std::lock_guard trava(m_estado->mutex);
        m_estado->parando = true;
        m_estado->fila.clear();
        m_estado->aviso.notify_all();
    }
    ThreadsArquivos(const ThreadsArquivos&) = delete;
    ThreadsArquivos& operator=(const ThreadsArquivos&) = delete;

    void enviar(std::function<void()> tarefa) {
        std::lock_guard trava(m_estado->mutex);
        m_estado->fila.push_back(std::move(tarefa));
        m_estado->aviso.notify_one();
    }

private:
    struct Estado {
        std::mutex mutex;
        std::condition_variable aviso;
        std::deque<std::function<void()>> fila;
        bool parando = false;
    };
    static void rodar(std::shared_ptr<Estado> estado) {
        for (;;) {
            std::function<void()> tarefa;
            {
                std::unique_lock trava(estado->mutex);
                estado->aviso.wait(trava, [&] { return estado->parando || !estado->fila.empty(); });
                if (estado->parando) return;
                tarefa = std::move(estado->fila.front());
                estado->fila.pop_front();
            }
            tarefa();
        }
    }
    std::shared_ptr<Estado> m_estado;
};


Resultado<void> criar_pasta(const std::string& caminho, bool recursivo) {
    mode_t modo = dado_privado(caminho) ? 0700 : 0777;
    if (!recursivo) {
        if (::mkdir(caminho.c_str(), modo) != 0) return falha(erro_arquivo("criar a pasta", caminho, errno));
        return {};
    }
    std::string c = caminhos::normalizar(caminho);
    std::size_t pos = 1;
    for (;;) {
        pos = c.find('/', pos);
        std::string parte = pos == std::string::npos ? c : c.substr(0, pos);
        if (::mkdir(parte.c_str(), dado_privado(parte) ? 0700 : 0777) != 0) {
            int e = errno;
            struct stat st {};
            if (e != EEXIST || ::stat(parte.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return falha(erro_arquivo("criar a pasta", caminho, e == EEXIST ? ENOTDIR : e));
        }
        if (pos == std::string::npos) return {};
        ++pos;
    }
}

// The names in a folder, without "." and "..", in the order the system
// gives; none (errno set) when the folder cannot be opened.
std::optional<std::vector<std::string>> nomes_na_pasta(const std::string& pasta) {
    DIR* d = ::opendir(pasta.c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> nomes;
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n != "." && n != "..") nomes.emplace_back(n);
    }
    ::closedir(d);
    return nomes;
}

Resultado<void> remover_tudo(const std::string& caminho) {
    struct stat st {};
    if (::lstat(caminho.c_str(), &st) != 0) return falha(erro_arquivo("excluir", caminho, errno));
    if (S_ISDIR(st.st_mode)) {
        auto nomes = nomes_na_pasta(caminho);
        if (!nomes) return falha(erro_arquivo("excluir", caminho, errno));
        for (const auto& n : *nomes) {
            auto r = remover_tudo(caminho + "/" + n);
            if (!r) return r;
        }
        if (::rmdir(caminho.c_str()) != 0) return falha(erro_arquivo("excluir", caminho, errno));
        return {};
    }
    if (::unlink(caminho.c_str()) != 0) return falha(erro_arquivo("excluir", caminho, errno));
    return {};
}

double milissegundos(const timespec& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec / 1000000);
}

constexpr std::string_view NAO_COMUM = "não é um arquivo comum (uma pasta especial, um dispositivo ou um canal)";

// What a write may find at its path: nothing yet, or a regular file. A
// FIFO, a socket or a device is refused, never opened (an open for writing
// waits on a FIFO until someone reads it). A path the system cannot resolve
// (links in a loop) is refused too: a replace would put a plain file where
// the link was.
// Where a chain of links that ends at a missing file leads: that file, when
// its folder exists; else why it cannot be written.
Resultado<std::string> alvo_de_ligacao(std::string caminho) {
    for (int ligacoes = 0; ligacoes < 40; ++ligacoes) {
        struct stat st {};
        if (::lstat(caminho.c_str(), &st) != 0) {
            if (errno != ENOENT) return falha(corvalindo_sistema::texto_erro_sistema(errno));
            std::string pasta = caminhos::pasta_de(caminho);
            if (::stat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return falha("o atalho aponta para “" + caminho + "”, numa pasta que não existe");
            return caminho;
        }
        if (!S_ISLNK(st.st_mode)) return caminho;
        char alvo[PATH_MAX];
        ssize_t n = ::readlink(caminho.c_str(), alvo, sizeof alvo - 1);
        if (n <= 0) return falha(corvalindo_sistema::texto_erro_sistema(n < 0 ? errno : ENOENT));
        std::string destino(alvo, static_cast<std::size_t>(n));
        caminho = caminhos::normalizar(destino.front() == '/' ? destino : caminhos::pasta_de(caminho) + "/" + destino);
    }
    return falha(corvalindo_sistema::texto_erro_sistema(ELOOP));
}

Resultado<void> conferir_existente(const std::string& caminho, const std::string& pedido) {
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) {
        if (errno == ELOOP) return falha(erro_arquivo("gravar", pedido, ELOOP));
        return {};
    }
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return falha(erro_arquivo("gravar", pedido, EISDIR));
    return falha(erro_arquivo("gravar", pedido, NAO_COMUM));
}

// A write needs an existing folder and, at the path, nothing or a regular file.
Resultado<void> conferir_destino(const std::string& caminho) {
    if (auto r = conferir_existente(caminho, caminho); !r) return r;
    struct stat st {};
    std::string pasta = caminhos::pasta_de(caminho);
    if (::stat(pasta.c_str(), &st) != 0) return falha(erro_arquivo("gravar", caminho, errno));
    if (!S_ISDIR(st.st_mode)) return falha(erro_arquivo("gravar", caminho, ENOTDIR));
    return {};
}

using Corpo = std::function<Resultado<json>(const json&)>;

// Whether an operation acts on the entry a path names (remove, rename: a
// link itself) or on what it leads to (every other one follows links).
enum class Alvo { destino_do_atalho, a_propria_entrada };

// Every path an operation names must lie in the build's fs scope. A
// configuration without fs settings (the test hosts) sets no scope; where
// the scope is narrower than every path, links are resolved before the
// check, so none leads outside it.
std::optional<std::string> fora_do_escopo(const Aplicativo& app, const json& argumentos, Alvo alvo) {
    const auto& escopo = app.contexto().plugins.escopo_fs;
    if (escopo.empty()) return std::nullopt;
    bool tudo = std::find(escopo.begin(), escopo.end(), "**") != escopo.end();
    for (const char* nome : {"path", "oldPath", "newPath"}) {
        auto it = argumentos.find(nome);
        if (it == argumentos.end() || !it->is_string()) continue;
        const auto& caminho = it->get_ref<const std::string&>();
        if (!caminhos::absoluto(caminho) || caminho.find('\0') != std::string::npos) continue;
        bool dentro = tudo || (no_escopo(caminhos::normalizar(caminho), escopo) &&
                               no_escopo_fisico(caminho, escopo, alvo == Alvo::destino_do_atalho));
        if (!dentro) return "caminho fora do escopo permitido: " + caminho;
    }
    return std::nullopt;
}

Operacao operacao(Corpo corpo, Alvo alvo = Alvo::destino_do_atalho) {
    return [corpo = std::move(corpo), alvo](Aplicativo& app, PedidoComando& pedido) {
        if (auto recusa = fora_do_escopo(app, pedido.argumentos, alvo)) return pedido.resposta.rejeitar(*recusa);
        pedido.resposta.responder(corpo(pedido.argumentos));
    };
}

// The same, with the work on a reader thread: a slow or stuck file never
// holds the window.
Operacao operacao_fora(ExecutorArquivos executor, Corpo corpo) {
    return [executor = std::move(executor), corpo = std::move(corpo)](Aplicativo& app, PedidoComando& pedido) {
        if (auto recusa = fora_do_escopo(app, pedido.argumentos, Alvo::destino_do_atalho))
            return pedido.resposta.rejeitar(*recusa);
        auto resposta = std::make_shared<Resposta>(std::move(pedido.resposta));
        executor([corpo, argumentos = pedido.argumentos, resposta] { resposta->responder(corpo(argumentos)); });
    };
}

}  // namespace

bool padrao_casa(std::string_view padrao, std::string_view caminho) {
    // "**" crosses folders, "*" and "?" stay inside one name; a leading dot
    // need not be matched literally.
    if (padrao.empty()) return caminho.empty();
    if (padrao.substr(0, 2) == "**") {
        auto resto = padrao.substr(2);
        for (std::size_t i = 0; i <= caminho.size(); ++i)
            if (padrao_casa(resto, caminho.substr(i))) return true;
        return false;
    }
    if (padrao.front() == '*') {
        for (std::size_t i = 0; i <= caminho.size(); ++i) {
            if (padrao_casa(padrao.substr(1), caminho.substr(i))) return true;
            if (i < caminho.size() && caminho[i] == '/') break;
        }
        return false;
    }
    if (caminho.empty()) return false;
    if (padrao.front() == '?' ? caminho.front() == '/' : padrao.front() != caminho.front()) return false;
    return padrao_casa(padrao.substr(1), caminho.substr(1));
}

bool no_escopo(std::string_view caminho, const std::vector<std::string>& escopo) {
    return std::any_of(escopo.begin(), escopo.end(), [&](const std::string& p) { return padrao_casa(p, caminho); });
}

std::string erro_arquivo(std::string_view acao, std::string_view caminho, int codigo) {
    return erro_arquivo(acao, caminho, corvalindo_sistema::texto_erro_sistema(codigo));
}

std::string erro_arquivo(std::string_view acao, std::string_view caminho, std::string_view motivo) {
    return "não foi possível " + std::string(acao) + " “" + std::string(caminho) + "”: " + std::string(motivo);
}

int abrir_documento(const std::string& caminho, std::string& erro) {
    corvalindo_sistema::RecusaLeitura recusa;
    int fd = corvalindo_sistema::abrir_para_leitura(caminho, LIMITE_LEITURA, recusa);
    if (fd >= 0) return fd;
    if (recusa == corvalindo_sistema::RecusaLeitura::nao_regular)
        erro = erro_arquivo("ler", caminho, NAO_COMUM);
    else if (recusa == corvalindo_sistema::RecusaLeitura::grande_demais)
        erro = erro_arquivo("ler", caminho, "o arquivo passa do limite de 1 GiB");
    else
        erro = erro_arquivo("ler", caminho, errno);
    return -1;
}

std::string caminho_fisico(const std::string& caminho, bool seguir_ultimo) {
    return resolver_fisico(caminho, seguir_ultimo, 0);
}

bool no_escopo_fisico(const std::string& caminho, const std::vector<std::string>& escopo, bool seguir_ultimo) {
    std::string fisico = caminho_fisico(caminho, seguir_ultimo);
    return !fisico.empty() && no_escopo(fisico, escopo);
}

std::optional<std::string> pasta_pessoal() {
    const char* casa = std::getenv("HOME");
    if (casa && *casa == '/') return caminhos::normalizar(casa);
    if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return std::string(pw->pw_dir);
    return std::nullopt;
}

std::string Transferencias::emitir(Transferencia t) {
    std::string bilhete = hex_aleatorio(16);
    auto agora = std::chrono::steady_clock::now();
    std::lock_guard trava(m_trava);
    std::erase_if(m_pendentes, [&](const auto& e) { return e.second.limite < agora; });
    m_pendentes[bilhete] = Entrada{std::move(t), agora + VALIDADE};
    return bilhete;
}

std::optional<Transferencia> Transferencias::tomar(std::string_view bilhete) {
    std::lock_guard trava(m_trava);
    auto it = m_pendentes.find(bilhete);
    if (it == m_pendentes.end()) return std::nullopt;
    auto entrada = std::move(it->second);
    m_pendentes.erase(it);
    if (entrada.limite < std::chrono::steady_clock::now()) return std::nullopt;
    return std::move(entrada.transferencia);
}

Resultado<std::unique_ptr<GravacaoArquivo>> GravacaoArquivo::abrir(const std::string& caminho_pedido, bool anexar) {
    std::unique_ptr<GravacaoArquivo> g(new GravacaoArquivo());
    std::string caminho = caminho_pedido;
    // Writing to a link writes the file it points to, as other programs do,
    // instead of replacing the link with a plain file.
    struct stat st {};
    if (::lstat(caminho.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(caminho.c_str(), nullptr)) {
            caminho = real;
            std::free(real);
        } else {
            // A link whose target is missing: the target is created, in its
            // own folder, which must exist.
            auto alvo = alvo_de_ligacao(caminho);
            if (!alvo) return falha(erro_arquivo("gravar", caminho_pedido, alvo.error()));
            caminho = *alvo;
        }
    }
    if (auto r = conferir_existente(caminho, caminho_pedido); !r) return falha(r.error());
    bool existe = ::stat(caminho.c_str(), &st) == 0;
    mode_t modo = dado_privado(caminho) ? 0600 : 0666;
    g->m_caminho = caminho_pedido;
    if (anexar) {
        // Never waits in open(): a FIFO put at the path since the check
        // answers at once (ENXIO without a reader) and is refused below.
        g->m_fd = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, modo);
        if (g->m_fd < 0 && errno == ENXIO) return falha(erro_arquivo("gravar", caminho_pedido, NAO_COMUM));
        if (g->m_fd < 0) return falha(erro_arquivo("gravar", caminho_pedido, errno));
        if (::fstat(g->m_fd, &st) != 0) return falha(erro_arquivo("gravar", caminho_pedido, errno));
        if (!S_ISREG(st.st_mode)) return falha(erro_arquivo("gravar", caminho_pedido, NAO_COMUM));
        ::fcntl(g->m_fd, F_SETFL, ::fcntl(g->m_fd, F_GETFL) & ~O_NONBLOCK);
        return g;
    }
    // The new content keeps the permissions of the file it replaces.
    auto substituicao = corvalindo_sistema::Substituicao::abrir(
        caminho, modo, existe ? std::optional<mode_t>(st.st_mode & 07777) : std::nullopt);
    if (!substituicao) return falha(erro_arquivo("gravar", caminho_pedido, substituicao.error()));
    g->m_substituicao = std::move(substituicao.value());
    return g;
}

GravacaoArquivo::~GravacaoArquivo() {
    if (m_fd >= 0) ::close(m_fd);
}

int GravacaoArquivo::descritor() const { return m_substituicao ? m_substituicao->descritor() : m_fd; }

Resultado<void> GravacaoArquivo::escrever(std::string_view bytes) {
    if (int e = corvalindo_sistema::escrever_tudo(descritor(), bytes)) return falha(erro_arquivo("gravar", m_caminho, e));
    return {};
}

Resultado<void> GravacaoArquivo::concluir() {
    if (m_substituicao) {
        auto r = m_substituicao->concluir(true);
        if (!r) return falha(erro_arquivo("gravar", m_caminho, r.error()));
        return {};
    }
    if (::fsync(m_fd) != 0 && errno != EINVAL) return falha(erro_arquivo("gravar", m_caminho, errno));
    if (::close(std::exchange(m_fd, -1)) != 0) return falha(erro_arquivo("gravar", m_caminho, errno));
    return {};
}

Resultado<void> gravar_arquivo(const std::string& caminho, std::string_view bytes, bool anexar) {
    auto g = GravacaoArquivo::abrir(caminho, anexar);
    if (!g) return falha(g.error());
    if (auto r = (*g)->escrever(bytes); !r) return r;
    return (*g)->concluir();
}

ExecutorArquivos executor_de_arquivos(unsigned quantidade) {
    auto threads = std::make_shared<ThreadsArquivos>(quantidade);
    return [threads](std::function<void()> tarefa) { threads->enviar(std::move(tarefa)); };
}

Plugin plugin_fs(std::shared_ptr<Transferencias> transferencias, ExecutorArquivos executor) {
    Plugin p{"fs", {}, {}};
    if (!executor) executor = executor_de_arquivos(THREADS_ARQUIVOS);
    p.operacoes["exists"] = operacao([](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        struct stat st {};
        return json(::stat(c->c_str(), &st) == 0);
    });
    p.operacoes["mkdir"] = operacao([](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        if (auto r = criar_pasta(*c, opcao(a, "recursive")); !r) return falha(r.error());
        return json(nullptr);
    });
    p.operacoes["read_dir"] = operacao([](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        auto nomes = nomes_na_pasta(*c);
        if (!nomes) return falha(erro_arquivo("listar a pasta", *c, errno));
        std::sort(nomes->begin(), nomes->end());
        json lista = json::array();
        for (const auto& n : *nomes) {
            std::string caminho = *c + (c->back() == '/' ? "" : "/") + n;
            struct stat l {}, st {};
            bool ligacao = ::lstat(caminho.c_str(), &l) == 0 && S_ISLNK(l.st_mode);
            bool ok = ::stat(caminho.c_str(), &st) == 0;
            lista.push_back({{"name", n},
                             {"isDirectory", ok && S_ISDIR(st.st_mode)},
                             {"isFile", ok && S_ISREG(st.st_mode)},
                             {"isSymlink", ligacao}});
        }
        return lista;
    });
    p.operacoes["read_file"] = operacao_fora(executor, [transferencias](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        // Checked again when the bytes move: the file may change meanwhile.
        std::string erro;
        int fd = abrir_documento(*c, erro);
        if (fd < 0) return falha(erro);
        ::close(fd);
        return json{{"bilhete", transferencias->emitir({Transferencia::Tipo::ler, *c, false})}};
    });
    p.operacoes["read_text_file"] = operacao_fora(executor, [](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        auto bytes = ler_inteiro(*c);
        if (!bytes) return falha(bytes.error());
        if (!corvalindo_sistema::utf8_valido(*bytes))
            return falha("não foi possível ler “" + *c + "” como texto: o conteúdo não está em UTF-8");
        return json(std::move(bytes.value()));
    });
    // Writes run on the file threads too: a disk that stalls never holds the window.
    auto pedir_gravacao = [transferencias](const json& a, const std::string& caminho) -> Resultado<json> {
        if (auto r = conferir_destino(caminho); !r) return falha(r.error());
        return json{{"bilhete", transferencias->emitir({Transferencia::Tipo::gravar, caminho, opcao(a, "append")})}};
    };
    p.operacoes["write_file"] = operacao_fora(executor, [pedir_gravacao](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        return pedir_gravacao(a, *c);
    });
    p.operacoes["write_text_file"] = operacao_fora(executor, [pedir_gravacao](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        auto conteudo = a.find("contents");
        if (conteudo == a.end() || conteudo->is_null()) return pedir_gravacao(a, *c);
        if (!conteudo->is_string()) return falha(erro_argumento_invalido("contents", "texto"));
        if (auto r = gravar_arquivo(*c, conteudo->get_ref<const std::string&>(), opcao(a, "append")); !r)
            return falha(r.error());
        return json(nullptr);
    });
    p.operacoes["remove"] = operacao([](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        if (opcao(a, "recursive")) {
            if (auto r = remover_tudo(*c); !r) return falha(r.error());
        } else if (::remove(c->c_str()) != 0) {
            return falha(erro_arquivo("excluir", *c, errno));
        }
        return json(nullptr);
    }, Alvo::a_propria_entrada);
    p.operacoes["rename"] = operacao([](const json& a) -> Resultado<json> {
        auto de = ler_caminho(a, "oldPath");
        if (!de) return falha(de.error());
        auto para = ler_caminho(a, "newPath");
        if (!para) return falha(para.error());
        if (::rename(de->c_str(), para->c_str()) != 0) return falha(erro_arquivo("renomear", *de, errno));
        return json(nullptr);
    }, Alvo::a_propria_entrada);
    p.operacoes["stat"] = operacao([](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        struct stat st {}, l {};
        if (::stat(c->c_str(), &st) != 0) return falha(erro_arquivo("consultar", *c, errno));
        bool ligacao = ::lstat(c->c_str(), &l) == 0 && S_ISLNK(l.st_mode);
        return json{{"size", static_cast<std::uint64_t>(st.st_size)},
                    {"mtime", milissegundos(st.st_mtim)},
                    {"atime", milissegundos(st.st_atim)},
                    {"isDirectory", S_ISDIR(st.st_mode)},
                    {"isFile", S_ISREG(st.st_mode)},
                    {"isSymlink", ligacao},
                    {"mode", st.st_mode & 07777}};
    });
    return p;
}

}  // namespace corvalindo_shell
