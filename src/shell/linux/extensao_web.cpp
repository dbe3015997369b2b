// Loaded by WebKit into the page's process: moves file bytes between the
// page and the disk without the scheme's 8 KB pieces. The page gets
// window.__corvalindo_bytes__ (top frame of the program's own origin only):
//   ler(bilhete, ok, falha)           ok(ArrayBuffer) with the whole file;
//   gravar(bilhete, bytes, ok, falha) bytes a Uint8Array, ok() once on disk.
// The ticket comes from the fs plugin through the channel (token and
// permission list checked there). The host checks it, opens the file with
// the plugin's own rules and hands this process the open descriptor; the
// bytes then go straight between the descriptor and the page's memory. A
// write ends in the host (flush, rename), which answers the page's result.
// `falha` receives the plugin's Portuguese text.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "shell/linux/bytes_pagina.hpp"
#include "sistema/erro_sistema.hpp"

namespace {

using namespace corvalindo_shell::bytes_pagina;

WebKitWebExtension* g_extensao = nullptr;

// The host did not answer (it is closing, or the page's process is going).
constexpr const char* SEM_RESPOSTA = "o programa não respondeu à transferência do arquivo";

// A page's callbacks, kept until the host answers.
struct Chamada {
    Chamada(JSCValue* ok_, JSCValue* falha_) : ok(JSC_VALUE(g_object_ref(ok_))), falha(JSC_VALUE(g_object_ref(falha_))) {}
    Chamada(const Chamada&) = delete;
    Chamada& operator=(const Chamada&) = delete;
    JSCValue* ok;
    JSCValue* falha;
    JSCValue* bytes = nullptr;  // what a write sends
    std::size_t tamanho = 0;    // its size when the page called
    std::string bilhete;        // of a write, for its conclusion
    ~Chamada() {
        for (JSCValue* v : {ok, falha, bytes})
            if (v) g_object_unref(v);
    }
};

void falhar(Chamada* c, const std::string& texto) {
    JSCValue* r = jsc_value_function_call(c->falha, G_TYPE_STRING, texto.c_str(), G_TYPE_NONE);
    if (r) g_object_unref(r);
    delete c;
}

WebKitWebPage* pagina(gpointer id) {
    return g_extensao ? webkit_web_extension_get_page(g_extensao, GPOINTER_TO_SIZE(id)) : nullptr;
}

// The host's reply: {ok, texto} and, when `com_descritor`, one descriptor
// (its number in `fd`). False with `texto` holding the error otherwise.
bool ler_resposta(WebKitWebPage* p, GAsyncResult* resultado, std::string& texto, int* fd) {
    GError* e = nullptr;
    WebKitUserMessage* resposta = webkit_web_page_send_message_to_view_finish(p, resultado, &e);
    g_clear_error(&e);
    texto = SEM_RESPOSTA;
    gboolean ok = FALSE;
    GVariant* parametros = resposta ? webkit_user_message_get_parameters(resposta) : nullptr;
    if (parametros && g_variant_is_of_type(parametros, G_VARIANT_TYPE("(bs)"))) {
        const char* t = "";
        g_variant_get(parametros, "(b&s)", &ok, &t);
        texto = t;
    }
    if (ok && fd) {
        GUnixFDList* lista = webkit_user_message_get_fd_list(resposta);
        *fd = lista && g_unix_fd_list_get_length(lista) == 1 ? g_unix_fd_list_get(lista, 0, nullptr) : -1;
        if (*fd < 0) {
            ok = FALSE;
            texto = SEM_RESPOSTA;
        }
    }
    if (resposta) g_object_unref(resposta);
    return ok;
}

// ---- read --------------------------------------------------------------------

// The file is read straight into an ArrayBuffer the page's engine made (an
// ArrayBuffer over memory of our own is not allowed in this process), on a
// thread of GIO: the page has no reference to it until the read is done.
struct Leitura {
    int fd = -1;
    std::string caminho;
    char* dados = nullptr;
    std::size_t tamanho = 0;
    std::size_t lidos = 0;
    int erro = 0;
};

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// The engine hands over a large buffer whose pages were not touched yet.
// Filled page by page (4 KiB at a time) most of the read goes to page faults
// (100 MB took 1.4 s here against 0.07 s): the 2 MiB-aligned middle of the
// buffer asks for huge pages and has them all mapped in one call first.
// Even so, memory the system hands out for the first time costs more than
// the copy from the file (on a virtual machine each page is also backed on
// the host: 100 MB took 130-200 ms to map against 10 ms to copy from the
// cache), and so does a file not in the cache: a large file is read in a
// few parts side by side, each mapping its part of the buffer and reading
// its part of the file (about 3x faster with four). Each step may be
// refused (older kernels, huge pages off): the read then goes as before.
// Measured here: one or two parts were slower than three or four, six and
// eight slower again (the threads contend for fresh memory), and letting
// pread fault the pages in, without the separate populate, was no faster.
constexpr std::size_t PARTES_LEITURA = 4;
constexpr std::size_t MINIMO_EM_PARTES = std::size_t{16} << 20;
constexpr std::uintptr_t PAGINA_GRANDE = std::uintptr_t{2} << 20;

// MADV_HUGEPAGE or MADV_POPULATE_WRITE on the whole huge pages of [de, ate).
void aconselhar(char* de, char* ate, int conselho) {
    auto inicio = (reinterpret_cast<std::uintptr_t>(de) + PAGINA_GRANDE - 1) & ~(PAGINA_GRANDE - 1);
    auto fim = reinterpret_cast<std::uintptr_t>(ate) & ~(PAGINA_GRANDE - 1);
    if (fim > inicio) ::madvise(reinterpret_cast<void*>(inicio), fim - inicio, conselho);
}

// One part of a read: [inicio, fim) of the file into the same offsets of
// the buffer. `lidos` may end short when the file was cut meanwhile.
struct Parte {
    std::size_t inicio = 0, fim = 0, lidos = 0;
    int erro = 0;
};

void ler_parte(int fd, char* dados, Parte& p) {
    // A file not in the cache starts coming from the disk (as far as the
    // system reads ahead) while the memory is being mapped: a read right
    // after a save (which skips the cache) took about half the time. For a
    // file in the cache it costs nothing.
    ::posix_fadvise(fd, static_cast<off_t>(p.inicio), static_cast<off_t>(p.fim - p.inicio), POSIX_FADV_WILLNEED);
    aconselhar(dados + p.inicio, dados + p.fim, MADV_POPULATE_WRITE);
    while (p.inicio + p.lidos < p.fim) {
        std::size_t de = p.inicio + p.lidos;
        ssize_t n = ::pread(fd, dados + de, p.fim - de, static_cast<off_t>(de));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) p.erro = errno;
        if (n <= 0) break;
        p.lidos += static_cast<std::size_t>(n);
    }
}

void ler_no_thread(GTask* tarefa, gpointer, gpointer d, GCancellable*) {
    auto* l = static_cast<Leitura*>(d);
    aconselhar(l->dados, l->dados + l->tamanho, MADV_HUGEPAGE);
    // Parts end on huge page boundaries of the buffer.
    std::vector<Parte> partes;
    std::size_t passo = l->tamanho < MINIMO_EM_PARTES ? l->tamanho : l->tamanho / PARTES_LEITURA;
    auto base = reinterpret_cast<std::uintptr_t>(l->dados);
    for (std::size_t de = 0; de < l->tamanho || partes.empty();) {
        std::size_t ate = l->tamanho;
        if (partes.size() + 1 < PARTES_LEITURA && l->tamanho - de > passo) {
            ate = ((base + de + passo + PAGINA_GRANDE - 1) & ~(PAGINA_GRANDE - 1)) - base;
            if (ate >= l->tamanho) ate = l->tamanho;
        }
        partes.push_back({de, ate});
        de = ate;
    }
    std::vector<std::thread> outras;
    std::size_t aqui = 0;  // parts from here on are read on this thread
    for (; aqui + 1 < partes.size(); ++aqui) {
        try {
            outras.emplace_back(ler_parte, l->fd, l->dados, std::ref(partes[aqui]));
        } catch (const std::system_error&) {
            break;  // no thread to spare: the rest is read here
        }
    }
    for (std::size_t i = aqui; i < partes.size(); ++i) ler_parte(l->fd, l->dados, partes[i]);
    for (auto& t : outras) t.join();
    // What was read runs up to the first part that ended short.
    for (const Parte& p : partes) {
        if (p.erro && !l->erro) l->erro = p.erro;
        l->lidos += p.lidos;
        if (p.lidos < p.fim - p.inicio) break;
    }
    g_task_return_boolean(tarefa, TRUE);
}

std::string erro_leitura(const std::string& caminho, int codigo) {
    std::string motivo = codigo == EFBIG ? "o arquivo passa do limite de 1 GiB" : corvalindo_sistema::texto_erro_sistema(codigo);
    return "não foi possível ler “" + caminho + "”: " + motivo;
}

void leitura_feita(GObject*, GAsyncResult* resultado, gpointer d) {
    auto* c = static_cast<Chamada*>(d);
    auto* l = static_cast<Leitura*>(g_task_get_task_data(G_TASK(resultado)));
    if (l->erro) return falhar(c, erro_leitura(l->caminho, l->erro));
    JSCValue* buffer = JSC_VALUE(g_object_ref(c->bytes));
    // A file cut short meanwhile gives what it still has.
    if (l->lidos < l->tamanho) {
        g_object_unref(buffer);
        buffer = jsc_value_object_invoke_method(c->bytes, "slice", G_TYPE_DOUBLE, 0.0, G_TYPE_DOUBLE,
                                                static_cast<double>(l->lidos), G_TYPE_NONE);
    }
    JSCValue* r = jsc_value_function_call(c->ok, JSC_TYPE_VALUE, buffer, G_TYPE_NONE);
    if (r) g_object_unref(r);
    g_object_unref(buffer);
    delete c;
}

void resposta_leitura(GObject* origem, GAsyncResult* resultado, gpointer d) {
    auto* c = static_cast<Chamada*>(d);
    std::string texto;
    int fd = -1;
    if (!ler_resposta(WEBKIT_WEB_PAGE(origem), resultado, texto, &fd)) return falhar(c, texto);
    auto* l = new Leitura{fd, texto};
    GTask* tarefa = g_task_new(nullptr, nullptr, leitura_feita, c);
    g_task_set_task_data(tarefa, l, [](gpointer p) {
        auto* l = static_cast<Leitura*>(p);
        ::close(l->fd);
        delete l;
    });
    struct stat st {};
    if (::fstat(fd, &st) != 0) l->erro = errno;
    else if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > LIMITE) l->erro = EFBIG;
    if (!l->erro) {
        l->tamanho = static_cast<std::size_t>(st.st_size);
        JSCContext* contexto = jsc_value_get_context(c->ok);
        JSCValue* construtor = jsc_context_get_value(contexto, "ArrayBuffer");
        c->bytes = jsc_value_constructor_call(construtor, G_TYPE_DOUBLE, static_cast<double>(l->tamanho), G_TYPE_NONE);
        g_object_unref(construtor);
        gsize tamanho = 0;
        l->dados = c->bytes && jsc_value_is_array_buffer(c->bytes)
                       ? static_cast<char*>(jsc_value_array_buffer_get_data(c->bytes, &tamanho))
                       : nullptr;
        if (jsc_context_get_exception(contexto)) jsc_context_clear_exception(contexto);
        if ((!l->dados && l->tamanho) || tamanho != l->tamanho) l->erro = ENOMEM;
    }
    if (l->erro) {
        g_task_return_boolean(tarefa, TRUE);
    } else {
        g_task_run_in_thread(tarefa, ler_no_thread);
    }
    g_object_unref(tarefa);
}

void ler(const char* bilhete, JSCValue* ok, JSCValue* falha, gpointer id) {
    WebKitWebPage* p = pagina(id);
    if (!p || !bilhete || !jsc_value_is_function(ok) || !jsc_value_is_function(falha)) return;
    auto* c = new Chamada(ok, falha);
    webkit_web_page_send_message_to_view(p, webkit_user_message_new(MENSAGEM_LER, g_variant_new("(s)", bilhete)),
                                         nullptr, resposta_leitura, c);
}

// ---- write -------------------------------------------------------------------

void resposta_conclusao(GObject* origem, GAsyncResult* resultado, gpointer d) {
    auto* c = static_cast<Chamada*>(d);
    std::string texto;
    if (!ler_resposta(WEBKIT_WEB_PAGE(origem), resultado, texto, nullptr)) return falhar(c, texto);
    JSCValue* r = jsc_value_function_call(c->ok, G_TYPE_NONE);
    if (r) g_object_unref(r);
    delete c;
}

// The bytes of a write go to the file, whole; 0 or the errno.
//
// A large document is written past the system's file cache (O_DIRECT):
// pages of cache the system hands out for the first time cost far more
// than the disk itself (on a virtual machine each is also backed on the
// host: 100 MB took 290-470 ms into the cache against 95 ms straight to the
// disk), and the save syncs it to disk right after anyway. That needs the
// page's buffer and the file's offset on block boundaries; the unaligned
// end, a file or file system that refuses it, or an append go through the
// cache as before. One writer is enough: 100 MB took 78-85 ms straight to
// the disk with one, two, four or eight threads writing their parts of a
// preallocated file, so the disk itself is the limit there.
constexpr std::size_t ALINHAMENTO = 4096;
constexpr std::size_t MINIMO_DIRETO = std::size_t{8} << 20;

int escrever_arquivo(int fd, const char* dados, std::size_t tamanho) {
    std::size_t feitos = 0;
    int modo = ::fcntl(fd, F_GETFL);
    bool direto = tamanho >= MINIMO_DIRETO && reinterpret_cast<std::uintptr_t>(dados) % ALINHAMENTO == 0 &&
                  modo >= 0 && !(modo & O_APPEND) && ::lseek(fd, 0, SEEK_CUR) == 0 &&
                  ::fcntl(fd, F_SETFL, modo | O_DIRECT) == 0;
    auto sem_direto = [&] {
        if (!direto) return;
        ::fcntl(fd, F_SETFL, modo);
        direto = false;
    };
    int codigo = 0;
    while (!codigo && feitos < tamanho) {
        std::size_t pedido = std::min<std::size_t>(tamanho - feitos, BLOCO);
        if (direto) pedido &= ~(ALINHAMENTO - 1);
        if (pedido == 0) {
            sem_direto();
            continue;
        }
        ssize_t n = ::write(fd, dados + feitos, pedido);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EINVAL && direto) sem_direto();
        else if (n < 0) codigo = errno;
        else if (n == 0) codigo = EIO;
        else {
            feitos += static_cast<std::size_t>(n);
            // A short write leaves the offset off a block boundary.
            if (feitos % ALINHAMENTO) sem_direto();
        }
    }
    sem_direto();
    return codigo;
}

void resposta_gravacao(GObject* origem, GAsyncResult* resultado, gpointer d) {
    auto* c = static_cast<Chamada*>(d);
    auto* p = WEBKIT_WEB_PAGE(origem);
    std::string texto;
    int fd = -1;
    if (!ler_resposta(p, resultado, texto, &fd)) return falhar(c, texto);
    // The bytes go from the page's memory to the file here, on the page's
    // thread: the page could have handed its buffer to a worker meanwhile,
    // so its size is checked again (a changed one ends the write unsaved)
    // and nothing of it is kept past this call.
    gsize tamanho = 0;
    auto* dados = static_cast<const char*>(jsc_value_typed_array_get_data(c->bytes, &tamanho));
    tamanho = jsc_value_typed_array_get_size(c->bytes);
    int codigo = tamanho == c->tamanho ? escrever_arquivo(fd, dados, tamanho) : ECANCELED;
    ::close(fd);
    webkit_web_page_send_message_to_view(
        p, webkit_user_message_new(MENSAGEM_CONCLUIR, g_variant_new("(si)", c->bilhete.c_str(), codigo)),
        nullptr, resposta_conclusao, c);
}

void gravar(const char* bilhete, JSCValue* bytes, JSCValue* ok, JSCValue* falha, gpointer id) {
    WebKitWebPage* p = pagina(id);
    if (!p || !bilhete || !jsc_value_is_function(ok) || !jsc_value_is_function(falha)) return;
    auto* c = new Chamada(ok, falha);
    if (!jsc_value_is_typed_array(bytes) || jsc_value_typed_array_get_type(bytes) != JSC_TYPED_ARRAY_UINT8)
        return falhar(c, "dados para gravar: esperado Uint8Array");
    c->bytes = JSC_VALUE(g_object_ref(bytes));
    c->tamanho = jsc_value_typed_array_get_size(bytes);
    c->bilhete = bilhete;
    webkit_web_page_send_message_to_view(p, webkit_user_message_new(MENSAGEM_GRAVAR, g_variant_new("(s)", bilhete)),
                                         nullptr, resposta_gravacao, c);
}

bool da_origem_do_programa(WebKitFrame* quadro) {
    const char* uri = webkit_frame_get_uri(quadro);
    return webkit_frame_is_main_frame(quadro) && uri && g_str_has_prefix(uri, "corvalindo://app/");
}

// Each new document of the top frame on the program's origin gets the object.
void ao_limpar_janela(WebKitScriptWorld* mundo, WebKitWebPage* p, WebKitFrame* quadro, gpointer) {
    if (!da_origem_do_programa(quadro)) return;
    JSCContext* contexto = webkit_frame_get_js_context_for_script_world(quadro, mundo);
    gpointer id = GSIZE_TO_POINTER(webkit_web_page_get_id(p));
    JSCValue* objeto = jsc_value_new_object(contexto, nullptr, nullptr);
    JSCValue* f_ler = jsc_value_new_function(contexto, "ler", G_CALLBACK(ler), id, nullptr, G_TYPE_NONE, 3,
                                             G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
    JSCValue* f_gravar = jsc_value_new_function(contexto, "gravar", G_CALLBACK(gravar), id, nullptr, G_TYPE_NONE, 4,
                                                G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
    jsc_value_object_define_property_data(objeto, "ler", JSC_VALUE_PROPERTY_ENUMERABLE, f_ler);
    jsc_value_object_define_property_data(objeto, "gravar", JSC_VALUE_PROPERTY_ENUMERABLE, f_gravar);
    JSCValue* global = jsc_context_get_global_object(contexto);
    jsc_value_object_define_property_data(global, OBJETO_PAGINA, static_cast<JSCValuePropertyFlags>(0), objeto);
    for (JSCValue* v : {global, f_gravar, f_ler, objeto}) g_object_unref(v);
    g_object_unref(contexto);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extensao) {
    g_extensao = WEBKIT_WEB_EXTENSION(g_object_ref(extensao));
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(ao_limpar_janela), nullptr);
}
