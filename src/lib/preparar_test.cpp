// The setup hook and the second-start callback on a windowless application.
#include <gtest/gtest.h>

#include "lib/apoio_test.hpp"

namespace cl = corvalindo_office_lib;
using cl::teste::AppTeste;

namespace {

// Snapshot of what a start leaves for the page, compared as a whole so one EXPECT_EQ covers all
// three states. An absent action and an empty one count as different.
struct Estados {
    std::optional<std::string> arquivo;
    std::optional<std::string> acao;
    std::vector<std::string> fila;
    bool operator==(const Estados&) const = default;
};

// Lets gtest print both sides of a failed comparison. Absent values show as "(nada)", while an
// empty string shows as nothing after the equals sign.
std::ostream& operator<<(std::ostream& o, const Estados& e) {
    o << "arquivo=" << e.arquivo.value_or("(nada)") << " acao=" << e.acao.value_or("(nada)") << " fila=[";
    for (const auto& f : e.fila) o << f << ";";
    return o << "]";
}

// Copies the states without emptying them, so a test can look more than once. The pointers are not
// checked: the application must already hold all three.
Estados estados(AppTeste& app) {
    return {app.estado<cl::PendingFile>()->valor, app.estado<cl::PendingAcao>()->valor,
            app.estado<cl::FilaDeArquivos>()->valor};
}

// The start state is filled before the hook runs, because the hook reads its arguments and folder
// from there.
void preparar(AppTeste& app, std::vector<std::string> argv, std::string pasta = "/home/ana") {
    *app.estado<cl::EstadoAplicativo>() = {std::move(argv), std::move(pasta)};
    cl::preparar_aplicativo(app);
}

TEST(PrepararAplicativo, LinhaDeComandoEnchesOsEstados) {
    // The cases pin these rules: the last "--acao=" wins, its name is case-sensitive, and an empty
    // value still counts as an action. "notas.txt" is taken under zevud but not under vadevira,
    // and "../" stays in the joined path.
    struct Caso {
        const char* identificador;
        std::vector<std::string> argv;
        Estados esperado;
    } casos[] = {
        {"quorvane.vadevira",
         {"/opt/corvalindo-vadevira", "/d/a.pdf", "/d/b.DOCX", "/d/c.xyz", "--acao=assinar", "--acao=lote"},
         {"/d/a.pdf", "lote", {"/d/a.pdf", "/d/b.DOCX"}}},
        {"quorvane.vadevira", {"/opt/corvalindo-vadevira", "notas.txt", "--ACAO=lote", "--acao=x.pdf"},
         {std::nullopt, "x.pdf", {}}},
        {"quorvane.zevud", {"/opt/corvalindo-zevud", "notas.txt", "--acao="},
         {"/home/ana/notas.txt", "", {"/home/ana/notas.txt"}}},
        {"quorvane.zevud", {"/opt/corvalindo-zevud", "../contrato.docx", "sub/a.pdf"},
         {"/home/ana/../contrato.docx", std::nullopt, {"/home/ana/../contrato.docx", "/home/ana/sub/a.pdf"}}},
        {"quorvane.slide", {"/opt/corvalindo-slide"}, {}},
    };
    for (const auto& c : casos) {
        AppTeste app(c.identificador);
        preparar(app, c.argv);
        EXPECT_EQ(estados(app), c.esperado) << c.identificador << " " << c.argv.size();
        // Setup only stores; showing the window or emitting an event here would be recorded in
        // acoes.
        EXPECT_TRUE(app.acoes.empty());
    }
}

TEST(SegundaInstancia, EnfileiraResolveMostraEAvisa) {
    AppTeste app;
    // Values left by a first start, to tell replacing from appending.
    app.estado<cl::PendingFile>()->valor = "/d/primeiro.pdf";
    app.estado<cl::FilaDeArquivos>()->valor = {"/d/primeiro.pdf"};
    app.estado<cl::PendingAcao>()->valor = "assinar";

    cl::tratar_segunda_instancia(app, {"/opt/corvalindo-pdf", "rel/novo.pdf", "/abs/b.p7s", "x.txt", "--acao=conferir"},
                                 "/home/ana/docs", "gnome-shell/Corvalindo/42_TIME1234");
    // The first file stays, the action is replaced, and accepted documents join the end of the
    // queue; "x.txt" is dropped.
    EXPECT_EQ(estados(app), (Estados{"/d/primeiro.pdf", "conferir",
                                     {"/d/primeiro.pdf", "/home/ana/docs/rel/novo.pdf", "/abs/b.p7s"}}));
    EXPECT_EQ(app.acoes,
              (std::vector<std::string>{"mostrar gnome-shell/Corvalindo/42_TIME1234", "emitir arquivos-pendentes null"}));

    // Without arguments: nothing is queued, the window still comes up and the
    // page is still told.
    app.acoes.clear();
    // Emptied so that anything the next call queued would show.
    app.estado<cl::FilaDeArquivos>()->valor.clear();
    cl::tratar_segunda_instancia(app, {"/opt/corvalindo-pdf"}, "/tmp", "");
    // A start without an action leaves the earlier "conferir" in place.
    EXPECT_EQ(estados(app), (Estados{"/d/primeiro.pdf", "conferir", {}}));
    EXPECT_EQ(app.acoes, (std::vector<std::string>{"mostrar ", "emitir arquivos-pendentes null"}));
}

}  // namespace
