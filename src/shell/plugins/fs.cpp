// The "fs" plugin: the page's file system on any path, with Portuguese
// errors. Whole-file writes go through a temporary file and a rename, so a
// failed write never leaves a half-written document behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>

#include "shell/plugins.hpp"
#include "shell/seguranca.hpp"
#include "sistema/utf8.hpp"

namespace corvalindo_shell {

using corvalindo_office_lib::Resultado;

namespace {

std::string texto_do_sistema(int codigo) {
    switch (codigo) {
        case ENOENT: return "arquivo ou pasta não encontrado";
        case EACCES:
        case EPERM: return "permissão negada";
        case EEXIST: return "já existe";
        case ENOTDIR: return "parte do caminho não é uma pasta";
        case EISDIR: return "é uma pasta";
        case ENOTEMPTY: return "a pasta não está vazia";
        case ENOSPC: return "não há espaço livre no disco";
        case EDQUOT: return "a cota de disco acabou";
        case EROFS: return "o disco só permite leitura";
        case EXDEV: return "origem e destino estão em discos diferentes";
        case ENAMETOOLONG: return "nome longo demais";
        case EBUSY: return "em uso por outro programa";
        case EIO: return "erro de leitura ou gravação no disco";
        case ELOOP: return "atalhos em círculo no caminho";
        default: return std::strerror(codigo);
    }
}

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

Resultado<std::string> ler_inteiro(const std::string& caminho) {
    int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return falha(erro_arquivo("ler", caminho, errno));
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return falha(erro_arquivo("ler", caminho, EISDIR));
    }
    std::string bytes;
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char bloco[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            return falha(erro_arquivo("ler", caminho, e));
        }
        if (n == 0) break;
        bytes.append(bloco, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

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

// A whole-file write needs an existing folder and no folder at the path.
Resultado<void> conferir_destino(const std::string& caminho) {
    struct stat st {};
    if (::stat(caminho.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return falha(erro_arquivo("gravar", caminho, EISDIR));
    std::string pasta = caminhos::pasta_de(caminho);
    if (::stat(pasta.c_str(), &st) != 0) return falha(erro_arquivo("gravar", caminho, errno));
    if (!S_ISDIR(st.st_mode)) return falha(erro_arquivo("gravar", caminho, ENOTDIR));
    return {};
}

using Corpo = std::function<Resultado<json>(const json&)>;

// Every path an operation names must lie in the build's fs scope. A
// configuration without fs settings (the test hosts) sets no scope.
Operacao operacao(Corpo corpo) {
    return [corpo = std::move(corpo)](Aplicativo& app, PedidoComando& pedido) {
        const auto& escopo = app.contexto().plugins.escopo_fs;
        for (const char* nome : {"path", "oldPath", "newPath"}) {
            if (escopo.empty()) break;
            auto it = pedido.argumentos.find(nome);
            if (it == pedido.argumentos.end() || !it->is_string()) continue;
            const auto& caminho = it->get_ref<const std::string&>();
            if (caminhos::absoluto(caminho) && !no_escopo(caminhos::normalizar(caminho), escopo))
                return pedido.resposta.rejeitar("caminho fora do escopo permitido: " + caminho);
        }
        pedido.resposta.responder(corpo(pedido.argumentos));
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
    return "não foi possível " + std::string(acao) + " “" + std::string(caminho) + "”: " + texto_do_sistema(codigo);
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
        }
    }
    bool existe = ::stat(caminho.c_str(), &st) == 0;
    if (existe && S_ISDIR(st.st_mode)) return falha(erro_arquivo("gravar", caminho_pedido, EISDIR));
    mode_t modo = dado_privado(caminho) ? 0600 : 0666;
    g->m_caminho = caminho;
    if (anexar) {
        g->m_fd = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, modo);
        if (g->m_fd < 0) return falha(erro_arquivo("gravar", caminho_pedido, errno));
        return g;
    }
    g->m_temporario = caminhos::juntar({caminhos::pasta_de(caminho), "." + caminhos::nome_base(caminho) + "." +
                                                                         hex_aleatorio(6) + ".tmp"});
    g->m_fd = ::open(g->m_temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
    if (g->m_fd < 0) {
        int e = errno;
        g->m_temporario.clear();
        return falha(erro_arquivo("gravar", caminho_pedido, e));
    }
    // The new content keeps the permissions of the file it replaces.
    if (existe) ::fchmod(g->m_fd, st.st_mode & 07777);
    return g;
}

GravacaoArquivo::~GravacaoArquivo() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_temporario.empty()) ::unlink(m_temporario.c_str());
}

Resultado<void> GravacaoArquivo::escrever(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return falha(erro_arquivo("gravar", m_caminho, errno));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Resultado<void> GravacaoArquivo::concluir() {
    if (::fsync(m_fd) != 0 && errno != EINVAL) return falha(erro_arquivo("gravar", m_caminho, errno));
    int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) return falha(erro_arquivo("gravar", m_caminho, errno));
    if (m_temporario.empty()) return {};
    if (::rename(m_temporario.c_str(), m_caminho.c_str()) != 0) return falha(erro_arquivo("gravar", m_caminho, errno));
    m_temporario.clear();
    return {};
}

Resultado<void> gravar_arquivo(const std::string& caminho, std::string_view bytes, bool anexar) {
    auto g = GravacaoArquivo::abrir(caminho, anexar);
    if (!g) return falha(g.error());
    if (auto r = (*g)->escrever(bytes); !r) return r;
    return (*g)->concluir();
}

Plugin plugin_fs(std::shared_ptr<Transferencias> transferencias) {
    Plugin p{"fs", {}, {}};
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
    p.operacoes["read_file"] = operacao([transferencias](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        int fd = ::open(c->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return falha(erro_arquivo("ler", *c, errno));
        struct stat st {};
        bool pasta = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        ::close(fd);
        if (pasta) return falha(erro_arquivo("ler", *c, EISDIR));
        return json{{"bilhete", transferencias->emitir({Transferencia::Tipo::ler, *c, false})}};
    });
    p.operacoes["read_text_file"] = operacao([](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        auto bytes = ler_inteiro(*c);
        if (!bytes) return falha(bytes.error());
        if (!corvalindo_sistema::utf8_valido(*bytes))
            return falha("não foi possível ler “" + *c + "” como texto: o conteúdo não está em UTF-8");
        return json(std::move(bytes.value()));
    });
    auto pedir_gravacao = [transferencias](const json& a, const std::string& caminho) -> Resultado<json> {
        bool anexar = opcao(a, "append");
        if (!anexar)
            if (auto r = conferir_destino(caminho); !r) return falha(r.error());
        return json{{"bilhete", transferencias->emitir({Transferencia::Tipo::gravar, caminho, anexar})}};
    };
    p.operacoes["write_file"] = operacao([pedir_gravacao](const json& a) -> Resultado<json> {
        auto c = ler_caminho(a);
        if (!c) return falha(c.error());
        return pedir_gravacao(a, *c);
    });
    p.operacoes["write_text_file"] = operacao([pedir_gravacao](const json& a) -> Resultado<json> {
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
    });
    p.operacoes["rename"] = operacao([](const json& a) -> Resultado<json> {
        auto de = ler_caminho(a, "oldPath");
        if (!de) return falha(de.error());
        auto para = ler_caminho(a, "newPath");
        if (!para) return falha(para.error());
        if (::rename(de->c_str(), para->c_str()) != 0) return falha(erro_arquivo("renomear", *de, errno));
        return json(nullptr);
    });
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
