/*
 * Exercises the file system plugin against a real folder under the system's temporary directory. A
 * test calls an operation by name through the fixture, which wraps the arguments in a command and
 * captures the answer or the error text for comparison. Text goes straight through the operations,
 * while byte transfers get a ticket that the test redeems from the store it shares with the plugin
 * and then carries out itself. Scope comes from the fake app's configuration, which some tests
 * narrow before calling. Exact Portuguese messages are compared, so rewording one in the plugin
 * breaks the matching case here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "shell/apoio_test.hpp"
#include "shell/plugins.hpp"

namespace cs = corvalindo_shell;
using cs::json;
namespace stdfs = std::filesystem;

namespace {

using cs::teste::Captura;

// Every path is in scope unless a test narrows it.
struct AppFalso : cs::teste::AppFalso {
    // Tests replace this list on the live object. Each call receives the app by reference, so a
    // new scope applies from the next operation without rebuilding the plugin.
    AppFalso() { c.plugins.escopo_fs = {"**"}; }
};

using cs::teste::ler;

// GoogleTest builds a fresh fixture for each test, so tickets, scope and folder don't carry over.
// Member order matters: `bilhetes` must be declared before `fs`, whose initializer uses it.
struct Fs : ::testing::Test {
    AppFalso app;
    // Shared with the plugin: operations put tickets in, and the tests take them out in place of
    // the host.
    std::shared_ptr<cs::Transferencias> bilhetes = std::make_shared<cs::Transferencias>();
    // Reads run at once here; the reader threads are proven in the real host.
    cs::Plugin fs = cs::plugin_fs(bilhetes, [](std::function<void()> f) { f(); });
    // The process id keeps two test processes running at once out of each other's folder. Tests
    // within one process reuse the same path, which works because each fixture removes it at the
    // end.
    stdfs::path raiz = stdfs::temp_directory_path() / ("fs_test-" + std::to_string(getpid()));

    Fs() { stdfs::create_directories(raiz); }
    // Removing the tree deletes symbolic links themselves without following them, so links to
    // /dev/zero or to a sibling folder are harmless here.
    ~Fs() override { stdfs::remove_all(raiz); }

    // Gives an absolute path, which the operations require. `nome` must be relative, since joining
    // an absolute path would discard `raiz`.
    std::string em(const std::string& nome) const { return (raiz / nome).string(); }

    // Runs one operation to its end and returns what it answered. The capture can be read straight
    // after the call because the reader given to the plugin runs its work inline. An unknown
    // operation name throws from `at`.
    std::shared_ptr<Captura> chamar(const std::string& op, json a) {
        auto c = std::make_shared<Captura>();
        cs::PedidoComando p{"plugin:fs|" + op, std::move(a), cs::Resposta(c), &app};
        fs.operacoes.at(op)(app, p);
        return c;
    }
    // For calls expected to succeed. An error is recorded as a test failure but doesn't stop the
    // test, and a missing answer becomes a visible text instead of an access to an empty optional.
    json ok(const std::string& op, json a) {
        auto c = chamar(op, std::move(a));
        EXPECT_FALSE(c->erro) << op << ": " << c->erro.value_or("");
        return c->valor.value_or(json("sem resposta"));
    }
    // For calls expected to fail. If the operation succeeds, the placeholder differs from the
    // expected message, so the comparison fails and shows that the call was accepted.
    std::string erro(const std::string& op, json a) { return chamar(op, std::move(a))->erro.value_or("(aceito)"); }
};

// Each case performs its writes in order and reads the file back once. In the third, "a" starts
// the file, then "b\n" and "c" are appended, giving "ab\nc"; in the second, the shorter text must
// leave no tail of the longer one.
TEST_F(Fs, IdaEVoltaDeTexto) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<std::string, bool>> escritas;  // text, append
        std::string esperado;
    } casos[] = {
        {"simples.txt", {{"olá", false}}, "olá"},
        {"substitui.txt", {{"longo demais", false}, {"curto", false}}, "curto"},
        {"anexa.txt", {{"a", false}, {"b\n", true}, {"c", true}}, "ab\nc"},
        {"anexa-novo.txt", {{"criado", true}}, "criado"},
        {"ação – ç ñ 日本.txt", {{"nome unicode", false}}, "nome unicode"},
        {".pasta-oculta/.arquivo", {{"ponto", false}}, "ponto"},
        {"vazio.txt", {{"", false}}, ""},
    };
    // Writing doesn't create missing parent folders, so the hidden folder must exist before its
    // case runs.
    stdfs::create_directories(raiz / ".pasta-oculta");
    for (const auto& c : casos) {
        for (const auto& [texto, anexar] : c.escritas)
            ok("write_text_file", {{"path", em(c.nome)}, {"contents", texto}, {"options", {{"append", anexar}}}});
        // For the empty file the answer must be an empty string, not null or a missing value.
        EXPECT_EQ(ok("read_text_file", {{"path", em(c.nome)}}), json(c.esperado)) << c.nome;
    }
    // Whole-file writes leave no temporary behind.
    std::size_t tmp = 0;
    for (const auto& e : stdfs::recursive_directory_iterator(raiz)) tmp += e.path().extension() == ".tmp";
    EXPECT_EQ(tmp, 0u);
}

// Follows a transfer in both directions: the operation checks the path and answers with a ticket,
// and the bytes move separately, using the path and mode stored under that ticket.
TEST_F(Fs, BytesPorBilheteDeUmaSoVez) {
    std::string bytes;
    // Covers each byte value twice, including NUL and sequences that aren't valid UTF-8, so any
    // treatment of the data as text would show.
    for (int i = 0; i < 512; ++i) bytes.push_back(static_cast<char>(i & 0xFF));
    // No content is passed here; the file gets its bytes from `gravar_arquivo` below.
    auto pedido = ok("write_file", {{"path", em("dados.bin")}});
    auto t = bilhetes->tomar(pedido["bilhete"].get<std::string>());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->tipo, cs::Transferencia::Tipo::gravar);
    ASSERT_TRUE(cs::gravar_arquivo(t->caminho, bytes, t->anexar));
    EXPECT_EQ(ler(raiz / "dados.bin"), bytes);
    EXPECT_FALSE(bilhetes->tomar(pedido["bilhete"].get<std::string>())) << "a ticket serves once";

    auto leitura = ok("read_file", {{"path", em("dados.bin")}});
    auto l = bilhetes->tomar(leitura["bilhete"].get<std::string>());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->tipo, cs::Transferencia::Tipo::ler);
    EXPECT_EQ(l->caminho, em("dados.bin"));
    // An id that was never issued yields nothing, just like one already used.
    EXPECT_FALSE(bilhetes->tomar("0123456789abcdef0123456789abcdef"));
}

// Works through one small tree in sequence, so each step depends on the state the previous ones
// left.
TEST_F(Fs, PastasListagemRenomearExcluirEStat) {
    ok("mkdir", {{"path", em("a/b/c")}, {"options", {{"recursive", true}}}});
    ok("mkdir", {{"path", em("a/b/c")}, {"options", {{"recursive", true}}}});  // already there: fine
    ok("write_text_file", {{"path", em("a/x.txt")}, {"contents", "12345"}});
    // JSON arrays compare in order, so "b" must come before "x.txt". The nested "c" must not
    // appear, since a listing covers one level.
    EXPECT_EQ(ok("read_dir", {{"path", em("a")}}),
              json::parse(R"([{"name":"b","isDirectory":true,"isFile":false,"isSymlink":false},
                             {"name":"x.txt","isDirectory":false,"isFile":true,"isSymlink":false}])"));
    auto st = ok("stat", {{"path", em("a/x.txt")}});
    EXPECT_EQ(st["size"], 5);
    EXPECT_EQ(st["isFile"], true);
    // The time is in milliseconds since the epoch, hence the factor of 1000. The tolerance of
    // 60000 is one minute.
    EXPECT_NEAR(st["mtime"].get<double>(), static_cast<double>(time(nullptr)) * 1000.0, 60000.0);
    ok("rename", {{"oldPath", em("a/x.txt")}, {"newPath", em("a/y.txt")}});
    EXPECT_EQ(ok("exists", {{"path", em("a/x.txt")}}), false);
    EXPECT_EQ(ok("exists", {{"path", em("a/y.txt")}}), true);
    // The folder still holds "b" and "y.txt", so removal without the recursive option must refuse
    // and leave them alone.
    EXPECT_EQ(erro("remove", {{"path", em("a")}}), "não foi possível excluir “" + em("a") + "”: a pasta não está vazia");
    ok("remove", {{"path", em("a")}, {"options", {{"recursive", true}}}});
    EXPECT_FALSE(stdfs::exists(raiz / "a"));
}

TEST_F(Fs, ErrosEmPortugues) {
    std::ofstream(raiz / "arquivo") << "x";
    // The byte 0xE1 opens a three-byte sequence in UTF-8. Here the file ends right after it, so
    // the text is invalid.
    std::ofstream(raiz / "latin1.txt") << "ol\xe1";
    // A link that points to itself can never be resolved, which gives the circular path error on
    // writing.
    stdfs::create_symlink(raiz / "laco.docx", raiz / "laco.docx");
    const std::string laco = "não foi possível gravar “" + em("laco.docx") + "”: atalhos em círculo no caminho";
    // The `write_file` cases show that path problems are reported when the ticket is requested,
    // before any bytes move. In the case with a NUL, the explicit length 2 keeps the "\0b" that a
    // plain C string would cut to nothing.
    struct Caso {
        const char* op;
        json argumentos;
        std::string erro;
    } casos[] = {
        {"read_text_file", {{"path", em("nao-existe")}}, "não foi possível ler “" + em("nao-existe") + "”: arquivo ou pasta não encontrado"},
        {"read_text_file", {{"path", em("latin1.txt")}}, "não foi possível ler “" + em("latin1.txt") + "” como texto: o conteúdo não está em UTF-8"},
        {"read_text_file", {{"path", raiz.string()}}, "não foi possível ler “" + raiz.string() + "”: é uma pasta"},
        {"read_file", {{"path", em("nao-existe")}}, "não foi possível ler “" + em("nao-existe") + "”: arquivo ou pasta não encontrado"},
        {"write_text_file", {{"path", em("falta/pai.txt")}, {"contents", "x"}}, "não foi possível gravar “" + em("falta/pai.txt") + "”: arquivo ou pasta não encontrado"},
        {"write_file", {{"path", em("falta/pai.bin")}}, "não foi possível gravar “" + em("falta/pai.bin") + "”: arquivo ou pasta não encontrado"},
        {"write_file", {{"path", raiz.string()}}, "não foi possível gravar “" + raiz.string() + "”: é uma pasta"},
        {"write_file", {{"path", em("laco.docx")}}, laco},
        {"write_text_file", {{"path", em("laco.docx")}, {"contents", "x"}}, laco},
        {"write_text_file", {{"path", em("laco.docx")}, {"contents", "x"}, {"options", {{"append", true}}}}, laco},
        {"mkdir", {{"path", em("falta/sub")}}, "não foi possível criar a pasta “" + em("falta/sub") + "”: arquivo ou pasta não encontrado"},
        {"mkdir", {{"path", em("arquivo/sub")}, {"options", {{"recursive", true}}}}, "não foi possível criar a pasta “" + em("arquivo/sub") + "”: parte do caminho não é uma pasta"},
        {"remove", {{"path", em("nao-existe")}, {"options", {{"recursive", true}}}}, "não foi possível excluir “" + em("nao-existe") + "”: arquivo ou pasta não encontrado"},
        {"exists", {{"path", "relativo/a.txt"}}, "argumento inválido: path (esperado caminho absoluto)"},
        {"exists", {{"path", em("a") + std::string("\0b", 2)}}, "argumento inválido: path (esperado caminho absoluto)"},
        {"stat", json::object(), "argumento ausente: path"},
        {"write_text_file", {{"path", em("n.txt")}, {"contents", 5}}, "argumento inválido: contents (esperado texto)"},
    };
    for (const auto& c : casos) EXPECT_EQ(erro(c.op, c.argumentos), c.erro) << c.op << " " << c.argumentos.dump();
    // The open of a transfer answers the same, and the link is still there.
    for (bool anexar : {false, true}) EXPECT_EQ(cs::gravar_arquivo(em("laco.docx"), "x", anexar).error(), laco);
    EXPECT_TRUE(stdfs::is_symlink(raiz / "laco.docx"));
}

// Checks that reads and writes refuse whatever isn't a regular file, directly or through a link,
// and that reads also refuse files over the size limit.
TEST_F(Fs, SoArquivosComunsDentroDoLimite) {
    // Opening a FIFO for reading blocks until a writer appears, so the type has to be found out
    // without a plain blocking open, or this test would hang.
    ASSERT_EQ(::mkfifo(em("canal.pdf").c_str(), 0600), 0);
    // A link with a harmless name to an endless device: the check must look at the target. Size
    // alone wouldn't help, since the device reports zero.
    stdfs::create_symlink("/dev/zero", raiz / "zero.pdf");
    {
        // Creates an empty file and closes it at the end of the block, before it is resized.
        std::ofstream grande(raiz / "grande.pdf");
    }
    // One byte past the limit, the smallest size that must be refused. Being sparse, it takes up
    // almost no disk space.
    stdfs::resize_file(raiz / "grande.pdf", cs::LIMITE_LEITURA + 1);  // sparse
    const std::string nao_comum = "não é um arquivo comum (uma pasta especial, um dispositivo ou um canal)";
    struct Caso {
        std::string caminho;
        std::string motivo;
    } casos[] = {
        {em("canal.pdf"), nao_comum},
        {em("zero.pdf"), nao_comum},
        {"/dev/zero", nao_comum},
        {em("grande.pdf"), "o arquivo passa do limite de 1 GiB"},
    };
    for (const auto& c : casos)
        for (const char* op : {"read_file", "read_text_file"})
            EXPECT_EQ(erro(op, {{"path", c.caminho}}), "não foi possível ler “" + c.caminho + "”: " + c.motivo) << op;

    // Writes refuse the same: an open for writing would wait on the FIFO
    // until someone read it, and a replace would put a plain file in its place.
    for (const auto& caminho : {em("canal.pdf"), em("zero.pdf")})
        for (bool anexar : {false, true}) {
            // Both modes are tried because appending and replacing fail differently on a FIFO, and
            // both must be refused up front.
            json opcoes = {{"append", anexar}};
            for (const auto& [op, a] : {std::pair{"write_text_file", json{{"path", caminho}, {"contents", "x"}, {"options", opcoes}}},
                                        std::pair{"write_file", json{{"path", caminho}, {"options", opcoes}}}})
                EXPECT_EQ(erro(op, a), "não foi possível gravar “" + caminho + "”: " + nao_comum) << op << " " << a.dump();
            // The open of a transfer refuses it too (the path may change after the ticket).
            EXPECT_EQ(cs::gravar_arquivo(caminho, "x", anexar).error(), "não foi possível gravar “" + caminho + "”: " + nao_comum);
        }
    // Had a write replaced the path, this would now be a regular file.
    EXPECT_TRUE(stdfs::is_fifo(raiz / "canal.pdf"));
}

TEST_F(Fs, AtalhosNaoSaemDoEscopoEstreito) {
    // dentro/ is the scope; fora/ is not. Each case reaches fora/ through a link.
    stdfs::create_directories(raiz / "dentro" / "sub");
    stdfs::create_directories(raiz / "fora");
    std::ofstream(raiz / "fora" / "segredo.txt") << "x";
    std::ofstream(raiz / "dentro" / "proprio.txt") << "y";
    stdfs::create_directory_symlink(raiz / "fora", raiz / "dentro" / "pasta-fora");
    // A relative link resolves from the folder that holds it: two levels up from dentro/sub is
    // `raiz`, so this reaches fora/ as well.
    stdfs::create_directory_symlink("../../fora", raiz / "dentro" / "sub" / "relativo");
    stdfs::create_symlink(raiz / "fora" / "segredo.txt", raiz / "dentro" / "atalho.txt");
    // The target doesn't exist yet. A check that handled only existing targets would let a write
    // create the file outside the scope.
    stdfs::create_symlink(raiz / "fora" / "novo.txt", raiz / "dentro" / "pendente.txt");
    // Two hops: this link stays inside the scope, but the next one leaves it, so the check has to
    // follow the chain to its end.
    stdfs::create_symlink(raiz / "dentro" / "atalho.txt", raiz / "dentro" / "cadeia.txt");
    stdfs::create_symlink(raiz / "dentro" / "laco", raiz / "dentro" / "laco");
    // Narrowed after the tree is built. The pattern covers what lies below dentro/.
    app.c.plugins.escopo_fs = {raiz.string() + "/dentro/**"};
    const std::string d = em("dentro");
    // The `stat` case shows why ".." can't be collapsed as text: that would give
    // dentro/fora/segredo.txt, inside the scope, while the system follows pasta-fora first and
    // arrives at fora/segredo.txt. In the `rename` case the source is allowed and the destination
    // is the one refused. The loop resolves to nothing, and is refused too.
    struct Caso {
        const char* op;
        json argumentos;
        std::string caminho;  // the one refused
    } fugas[] = {
        {"read_text_file", {{"path", d + "/atalho.txt"}}, d + "/atalho.txt"},
        {"read_text_file", {{"path", d + "/cadeia.txt"}}, d + "/cadeia.txt"},
        {"read_file", {{"path", d + "/pasta-fora/segredo.txt"}}, d + "/pasta-fora/segredo.txt"},
        {"read_dir", {{"path", d + "/sub/relativo"}}, d + "/sub/relativo"},
        {"write_text_file", {{"path", d + "/pendente.txt"}, {"contents", "z"}}, d + "/pendente.txt"},
        {"write_file", {{"path", d + "/pasta-fora/novo.bin"}}, d + "/pasta-fora/novo.bin"},
        {"mkdir", {{"path", d + "/pasta-fora/nova/sub"}, {"options", {{"recursive", true}}}}, d + "/pasta-fora/nova/sub"},
        {"remove", {{"path", d + "/pasta-fora/segredo.txt"}}, d + "/pasta-fora/segredo.txt"},
        {"rename", {{"oldPath", d + "/proprio.txt"}, {"newPath", d + "/sub/relativo/levado.txt"}}, d + "/sub/relativo/levado.txt"},
        {"stat", {{"path", d + "/pasta-fora/../fora/segredo.txt"}}, d + "/pasta-fora/../fora/segredo.txt"},
        {"exists", {{"path", d + "/laco"}}, d + "/laco"},
    };
    for (const auto& c : fugas)
        EXPECT_EQ(erro(c.op, c.argumentos), "caminho fora do escopo permitido: " + c.caminho) << c.op << " " << c.caminho;
    // The refusals must also have had no effect: nothing created through the dangling link,
    // nothing deleted through the linked folder.
    EXPECT_FALSE(stdfs::exists(raiz / "fora" / "novo.txt"));
    EXPECT_TRUE(stdfs::exists(raiz / "fora" / "segredo.txt"));

    // Links that stay inside, and a link itself removed, are fine.
    stdfs::create_symlink(d + "/proprio.txt", raiz / "dentro" / "interno.txt");
    EXPECT_EQ(ok("read_text_file", {{"path", d + "/interno.txt"}}), "y");
    // Reading this same path was refused above, but removal acts on the link, which lives inside
    // the scope, and not on the file it points to.
    ok("remove", {{"path", d + "/atalho.txt"}});
    EXPECT_TRUE(stdfs::exists(raiz / "fora" / "segredo.txt"));
    ok("write_text_file", {{"path", d + "/sub/novo.txt"}, {"contents", "n"}});
}

// A write becomes visible only when it is concluded, so an interrupted one must leave the old
// content, and a finished one must keep the old mode.
TEST_F(Fs, GravacaoFalhaDeixaOArquivoAnteriorIntacto) {
    std::ofstream(raiz / "doc.docx") << "versão boa";
    ::chmod((raiz / "doc.docx").c_str(), 0640);
    {
        // The inner block ends the writer's life before the checks, so its cleanup has already run
        // when the folder is examined.
        auto g = cs::GravacaoArquivo::abrir(em("doc.docx"), false);
        ASSERT_TRUE(g);
        ASSERT_TRUE((*g)->escrever("metade"));
        // Dropped without concluir(): a failed transfer.
    }
    EXPECT_EQ(ler(raiz / "doc.docx"), "versão boa");
    ASSERT_TRUE(cs::gravar_arquivo(em("doc.docx"), "nova", false));
    EXPECT_EQ(ler(raiz / "doc.docx"), "nova");
    struct stat st {};
    ::stat((raiz / "doc.docx").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    std::size_t arquivos = 0;
    for ([[maybe_unused]] const auto& e : stdfs::directory_iterator(raiz)) ++arquivos;
    // Just doc.docx: neither the abandoned write nor the finished one left a temporary beside it.
    EXPECT_EQ(arquivos, 1u);
    // A new file gets the usual permissions (less the umask), not the temporary's.
    ::umask(022);
    ASSERT_TRUE(cs::gravar_arquivo(em("novo.docx"), "n", false));
    ::stat((raiz / "novo.docx").c_str(), &st);
    // 0666 less the umask 022 gives 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Writing through a link must change the file at the end of the chain and keep the link itself,
// although a write replaces files whole.
TEST_F(Fs, GravarPorAtalhoGravaODestino) {
    std::ofstream(raiz / "real.txt") << "antes";
    stdfs::create_directories(raiz / "sub");
    stdfs::create_symlink(raiz / "real.txt", raiz / "atalho.txt");
    stdfs::create_symlink(raiz / "sub" / "novo.txt", raiz / "pendente.txt");
    stdfs::create_symlink("sub/relativo.txt", raiz / "relativo.txt");
    stdfs::create_symlink(raiz / "pendente2.txt", raiz / "cadeia.txt");
    stdfs::create_symlink(raiz / "sub" / "cadeia.txt", raiz / "pendente2.txt");
    stdfs::create_symlink(raiz / "sumiu" / "novo.txt", raiz / "sem-pasta.txt");
    struct Caso {
        const char* atalho;
        bool anexar;
        const char* destino;  // the file that ends with the text; empty: refused
    } casos[] = {
        {"atalho.txt", false, "real.txt"},
        // A link whose target is missing creates the target.
        {"pendente.txt", false, "sub/novo.txt"},
        {"relativo.txt", true, "sub/relativo.txt"},
        {"cadeia.txt", false, "sub/cadeia.txt"},
        // ...unless the target's folder is missing too.
        {"sem-pasta.txt", false, ""},
    };
    for (const auto& c : casos) {
        json a = {{"path", em(c.atalho)}, {"contents", "depois"}, {"options", {{"append", c.anexar}}}};
        // An empty destination marks the case that must be refused.
        if (*c.destino) {
            ok("write_text_file", a);
            EXPECT_EQ(ler(raiz / c.destino), "depois") << c.atalho;
        } else {
            // The message names both the link the caller gave and the target it leads to, as the
            // missing folder can't be seen from the link's own path.
            EXPECT_EQ(erro("write_text_file", a), "não foi possível gravar “" + em(c.atalho) + "”: o atalho aponta para “" +
                                                     em("sumiu/novo.txt") + "”, numa pasta que não existe");
            EXPECT_FALSE(stdfs::exists(raiz / "sumiu"));
        }
        // Replacing the link with a regular file would also make the text readable at this path,
        // so the link is checked separately.
        EXPECT_TRUE(stdfs::is_symlink(raiz / c.atalho)) << c.atalho;
    }
}

// A write clears abandoned temporaries from the folder it writes to. The cases mark out the name:
// a leading dot, the document's name, another dot, twelve lowercase hexadecimal digits and ".tmp".
// Age matters as well, because a recent file may belong to a write in progress.
TEST_F(Fs, TemporarioQueSobrouDeOutraExecucaoSaiNaProximaGravacaoDaPasta) {
    stdfs::create_directories(raiz / "outra");
    auto criar = [&](const stdfs::path& p, bool velho) {
        std::ofstream(p) << "meio arquivo";
        // Two hours back puts the file before the start of this test process, which is what counts
        // as old.
        if (velho) stdfs::last_write_time(p, stdfs::file_time_type::clock::now() - std::chrono::hours(2));
    };
    struct Caso {
        stdfs::path caminho;
        bool velho;
        bool fica;
    } casos[] = {
        {raiz / ".peticao.docx.0123456789ab.tmp", true, false},
        {raiz / ".Planilha 1.xlsx.a1b2c3d4e5f6.tmp", true, false},
        // Written since this process started: may be a write under way.
        {raiz / ".parecer.docx.0123456789ab.tmp", false, true},
        // Not ours: another shape of name, or another folder.
        {raiz / ".peticao.docx.tmp", true, true},
        {raiz / "peticao.docx.0123456789ab.tmp", true, true},
        {raiz / ".peticao.docx.0123456789AB.tmp", true, true},
        {raiz / "outra" / ".peticao.docx.0123456789ab.tmp", true, true},
    };
    for (const auto& c : casos) criar(c.caminho, c.velho);
    // A link or a folder of that shape stays too.
    stdfs::create_symlink(raiz / "outra", raiz / ".ligacao.0123456789ab.tmp");
    stdfs::create_directory(raiz / ".pasta.0123456789ab.tmp");
    // An ordinary write to an unrelated file in `raiz` sets off the cleanup; outra/ isn't written
    // to, so its leftover stays.
    ok("write_text_file", {{"path", em("novo.txt")}, {"contents", "x"}});
    for (const auto& c : casos) EXPECT_EQ(stdfs::exists(c.caminho), c.fica) << c.caminho;
    EXPECT_TRUE(stdfs::is_symlink(raiz / ".ligacao.0123456789ab.tmp"));
    EXPECT_TRUE(stdfs::is_directory(raiz / ".pasta.0123456789ab.tmp"));
    EXPECT_EQ(ler(raiz / "novo.txt"), "x");
}

// Under the home folder, what lies in .corvalindo must be readable by its owner alone, while other
// files follow the umask.
TEST_F(Fs, DadosDaSuiteNaPastaPessoalSaoPrivados) {
    std::string casa_antiga = getenv("HOME") ? getenv("HOME") : "";
    // Makes the test folder the home folder while the operations run. It is restored before the
    // checks, so a failed one can't leave it changed.
    setenv("HOME", raiz.c_str(), 1);
    ::umask(022);
    ok("mkdir", {{"path", em(".corvalindo/recuperacao/zevud")}, {"options", {{"recursive", true}}}});
    ok("write_text_file", {{"path", em(".corvalindo/certificados.json")}, {"contents", "[]\n"}});
    ok("write_text_file", {{"path", em("documento.txt")}, {"contents", "público"}});
    setenv("HOME", casa_antiga.c_str(), 1);
    // Keeps the nine permission bits and drops the file type that `st_mode` also carries.
    auto modo = [&](const char* n) {
        struct stat st {};
        ::stat((raiz / n).c_str(), &st);
        return st.st_mode & 0777;
    };
    // The umask 022 alone would give folders 0755 and files 0644, so 0700 and 0600 show that the
    // plugin sets them itself. This folder was made as a parent by the recursive call, and must be
    // private too.
    EXPECT_EQ(modo(".corvalindo"), 0700u);
    EXPECT_EQ(modo(".corvalindo/recuperacao/zevud"), 0700u);
    EXPECT_EQ(modo(".corvalindo/certificados.json"), 0600u);
    EXPECT_EQ(modo("documento.txt"), 0644u);
}

TEST_F(Fs, EscopoDaConfiguracao) {
    app.c.plugins.escopo_fs = {raiz.string() + "/permitida/**"};
    // Inside the scope, a missing path is a plain false, not an error. "**" spans several levels
    // and accepts names that start with a dot.
    EXPECT_EQ(ok("exists", {{"path", em("permitida/x/.y")}}), false);
    EXPECT_EQ(erro("exists", {{"path", em("outra")}}), "caminho fora do escopo permitido: " + em("outra"));
    // As text this path starts with the permitted folder, but it leads out of it. The message
    // quotes the path as it was given, not as resolved.
    EXPECT_EQ(erro("exists", {{"path", em("permitida/../outra")}}), "caminho fora do escopo permitido: " + em("permitida/../outra"));
    // Both ends of a rename are checked: the source is allowed here, and the error names the
    // destination.
    EXPECT_EQ(erro("rename", {{"oldPath", em("permitida/a")}, {"newPath", em("b")}}), "caminho fora do escopo permitido: " + em("b"));
    // An empty scope list permits nothing.
    EXPECT_FALSE(cs::no_escopo("/tmp", {}));

    struct Caso {
        const char* padrao;
        const char* caminho;
        bool casa;
    } casos[] = {
        {"**", "/home/ana/.corvalindo/a.json", true},
        {"/home/*/doc.pdf", "/home/ana/doc.pdf", true},
        {"/home/*/doc.pdf", "/home/ana/x/doc.pdf", false},
        {"/home/ana/*", "/home/ana/.oculto", true},
        {"/home/ana/?.txt", "/home/ana/a.txt", true},
        {"/home/ana/?.txt", "/home/ana/ab.txt", false},
    };
    for (const auto& c : casos) EXPECT_EQ(cs::padrao_casa(c.padrao, c.caminho), c.casa) << c.padrao << " " << c.caminho;
}

}  // namespace
