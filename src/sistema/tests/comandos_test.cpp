/*
 * Checks the table of system commands without running any of them. The tests cover three things:
 * which names are found, which commands are assigned to the certificate workers, and which JSON
 * arguments are refused and how. Rows come from comandos_sistema or procurar_comando, and
 * conferir_argumentos judges the arguments against such a row.
 */
#include "sistema/comandos.hpp"

#include <gtest/gtest.h>

namespace corvalindo_sistema {
namespace {

using json = nlohmann::json;

TEST(Comandos, NomesExatos) {
    const char* nomes[] = {"take_pending_file",   "take_pending_acao",    "take_pending_files", "abrir_programa",
                           "ler_compartilhado",   "gravar_compartilhado", "ext_padrao",         "escolher_padrao",
                           "listar_certificados", "cadeia_certificados",  "assinar_resumo",     "diagnostico_certificados"};
    // The equal size together with a hit for each of the twelve distinct names shows that the
    // table holds no further command.
    EXPECT_EQ(comandos_sistema().size(), std::size(nomes));
    for (const char* nome : nomes) {
        auto comando = procurar_comando(nome);
        // Has to stop the test here, since the next line dereferences the pointer.
        ASSERT_NE(comando, nullptr) << nome;
        EXPECT_EQ(comando->nome, nome);
    }
    // Near misses: other case, a trailing space, one letter too many, a mere prefix and the empty
    // name. Lookup must match the whole name exactly.
    for (std::string_view nome : {"Take_pending_file", "TAKE_PENDING_FILE", "take_pending_file ", "take_pending_filex",
                                  "take_pending", "", "plugin:app|version"})
        EXPECT_EQ(procurar_comando(nome), nullptr) << nome;
    // The view is 15 bytes long, the 14 letters plus a NUL. A comparison that stopped at the NUL
    // would wrongly find the command.
    EXPECT_EQ(procurar_comando(std::string_view("abrir_programa\0", 15)), nullptr);
}

TEST(Comandos, SoOsQuatroDeCertificadosVaoParaOsTrabalhadores) {
    for (const auto& comando : comandos_sistema()) {
        bool certificado = comando.nome.ends_with("_certificados") || comando.nome == "assinar_resumo";
        // Comparing two booleans checks both directions: the four certificate commands go to the
        // workers, and no other command does.
        EXPECT_EQ(comando.execucao == ExecucaoComando::certificados, certificado) << comando.nome;
    }
}

TEST(Comandos, ConferirArgumentos) {
    struct Caso {
        const char* comando;
        json argumentos;
        std::optional<std::string> argumento;  // refused argument, none when accepted
        // Tells a missing argument (true) from one of the wrong type (false).
        bool ausente;
    };
    // Null counts as absent: fine for the optional "arquivo", but "produto" is then reported
    // missing, whereas the number 1 is reported as a wrong type. Unknown members such as "extra"
    // are ignored, and names are case-sensitive, so "Nome" does not supply "nome". Nested braces
    // with string-first pairs build a JSON object, which is why arrays are spelled with
    // json::array.
    const Caso casos[] = {
        {"take_pending_file", json::object(), std::nullopt, false},
        {"take_pending_file", {{"extra", 1}}, std::nullopt, false},
        {"listar_certificados", nullptr, std::nullopt, false},
        {"abrir_programa", {{"produto", "pdf"}}, std::nullopt, false},
        {"abrir_programa", {{"produto", "pdf"}, {"arquivo", nullptr}, {"acao", nullptr}}, std::nullopt, false},
        {"abrir_programa", {{"produto", "pdf"}, {"arquivo", "a.pdf"}, {"acao", "lote"}}, std::nullopt, false},
        {"abrir_programa", json::object(), "produto", true},
        {"abrir_programa", {{"produto", nullptr}}, "produto", true},
        {"abrir_programa", {{"produto", 1}}, "produto", false},
        {"abrir_programa", {{"produto", "pdf"}, {"arquivo", json::array()}}, "arquivo", false},
        {"abrir_programa", {{"produto", "pdf"}, {"acao", false}}, "acao", false},
        {"abrir_programa", json::array({"pdf"}), "produto", true},
        {"ler_compartilhado", {{"nome", "certificados.json"}}, std::nullopt, false},
        {"ler_compartilhado", {{"Nome", "certificados.json"}}, "nome", true},
        {"gravar_compartilhado", {{"nome", "x"}, {"texto", ""}}, std::nullopt, false},
        {"gravar_compartilhado", {{"nome", "x"}}, "texto", true},
        {"gravar_compartilhado", {{"nome", "x"}, {"texto", {{"a", 1}}}}, "texto", false},
        {"ext_padrao", {{"ext", "pdf"}}, std::nullopt, false},
        {"escolher_padrao", {{"ext", 3.5}}, "ext", false},
        {"cadeia_certificados", json::object(), "id", true},
        {"assinar_resumo", {{"id", "ab"}, {"algoritmo", "SHA-256"}}, "resumoB64", true},
        {"assinar_resumo", {{"id", "ab"}, {"algoritmo", "SHA-256"}, {"resumoB64", "AAAA"}}, std::nullopt, false},
    };
    for (const auto& caso : casos) {
        // The lookup is dereferenced unchecked, so each command named in the cases must exist in
        // the table.
        auto problema = conferir_argumentos(*procurar_comando(caso.comando), caso.argumentos);
        std::string rotulo = std::string(caso.comando) + " " + caso.argumentos.dump();
        if (!caso.argumento) {
            EXPECT_EQ(problema, std::nullopt) << rotulo;
            continue;
        }
        ASSERT_TRUE(problema) << rotulo;
        EXPECT_EQ(problema->argumento, *caso.argumento) << rotulo;
        EXPECT_EQ(problema->ausente, caso.ausente) << rotulo;
        // The expected type is given only for a wrong type; a missing argument leaves it empty.
        EXPECT_EQ(problema->esperado, caso.ausente ? "" : "texto") << rotulo;
    }
}

}  // namespace
}  // namespace corvalindo_sistema
