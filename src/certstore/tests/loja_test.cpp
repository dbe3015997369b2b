// The certificate calls against a real NSS database and a SoftHSM2 token,
// both made by pki.sh in a temporary folder; openssl checks the signatures.
#include "certstore/certstore.hpp"
#include "certstore/loja_nss.hpp"
#include "fornecedor_roteiro.hpp"

#include <gtest/gtest.h>

#include <nss.h>
#include <prerror.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <future>
#include <sstream>
#include <thread>

namespace certstore {
namespace {

namespace fs = std::filesystem;
using teste::FornecedorRoteiro;

fs::path PASTA;  // the test PKI, made once for the whole run

const std::string NAO_INSTALADO =
    "Este certificado não está mais instalado neste computador. Clique em \u201CAtualizar lista\u201D.";
const std::string CANCELADO = "A assinatura foi cancelada (o PIN não foi digitado).";
const std::string PIN_ERRADO = "PIN incorreto. Confira o PIN do token/cartão e tente de novo.";
const std::string REPOSITORIO = "Não foi possível abrir o repositório de certificados do sistema.";
const std::string SEM_CHAVE =
    "O sistema não encontrou a chave deste certificado. Se for um token, instale o driver (módulo PKCS#11) do "
    "fabricante e conecte o token.";

// Runs a shell command in the PKI folder; its standard output, or a failed
// assertion when it exits with an error.
std::string executar(const std::string& comando) {
    const std::string completo = "cd '" + PASTA.string() + "' && " + comando;
    FILE* processo = popen(completo.c_str(), "r");
    if (!processo) throw std::runtime_error("popen");
    std::string saida;
    std::array<char, 4096> bloco;
    size_t lidos;
    while ((lidos = fread(bloco.data(), 1, bloco.size(), processo)) > 0) saida.append(bloco.data(), lidos);
    const int estado = pclose(processo);
    EXPECT_EQ(estado, 0) << comando;
    return saida;
}

void gravar(const fs::path& caminho, const std::string& conteudo) {
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

class AmbientePki : public ::testing::Environment {
public:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string modelo = std::string(base && *base ? base : "/tmp") + "/certstore-pki-XXXXXX";
        ASSERT_NE(mkdtemp(modelo.data()), nullptr);
        PASTA = modelo;
        ASSERT_EQ(std::system(("bash '" CERTSTORE_PKI_SH "' '" + modelo + "' --cartao >/dev/null").c_str()), 0);
        // SoftHSM2 reads its configuration when NSS loads it, in this process.
        setenv("SOFTHSM2_CONF", (PASTA / "softhsm2.conf").c_str(), 1);
        gravar(PASTA / "dados.txt", "Petição inicial, versão final.\n");
    }
    void TearDown() override {
        std::error_code erro;
        fs::remove_all(PASTA, erro);
    }
};

const auto* const AMBIENTE = ::testing::AddGlobalTestEnvironment(new AmbientePki);

std::string id_openssl(const std::string& nome) {
    std::string saida = executar("openssl x509 -in " + nome + ".pem -noout -fingerprint -sha1");
    std::string id;
    for (char c : saida.substr(saida.find('=') + 1))
        if (std::isxdigit(static_cast<unsigned char>(c))) id += static_cast<char>(std::tolower(c));
    return id;
}

std::string b64_openssl(const std::string& arquivo) { return executar("openssl base64 -A -in " + arquivo); }

const char* opcao_openssl(std::string_view algoritmo) {
    if (algoritmo == "SHA-1") return "sha1";
    if (algoritmo == "SHA-256") return "sha256";
    if (algoritmo == "SHA-384") return "sha384";
    return "sha512";
}

std::string resumo_b64(std::string_view algoritmo) {
    return executar(std::string("openssl dgst -") + opcao_openssl(algoritmo) +
                    " -binary dados.txt | openssl base64 -A");
}

// Whether the Base64 signature verifies against the certificate's public key.
bool verifica(const std::string& assinatura_b64, std::string_view algoritmo, const std::string& certificado) {
    gravar(PASTA / "assinatura.b64", assinatura_b64);
    const std::string alg = opcao_openssl(algoritmo);
    const std::string comando = "openssl base64 -d -A -in assinatura.b64 -out assinatura.bin && openssl dgst -" +
                                alg + " -binary -out resumo.bin dados.txt && openssl pkeyutl -verify -certin -inkey " +
                                certificado + ".pem -in resumo.bin -sigfile assinatura.bin -pkeyopt digest:" + alg;
    return executar(comando).find("Signature Verified Successfully") != std::string::npos;
}

// The JSON record the listing must write for a certificate of the PKI.
std::string registro_esperado(const std::string& nome, const std::string& titular, const std::string& serie,
                              const std::string& de, const std::string& ate, bool token, bool vencido) {
    return "{\"id\":\"" + id_openssl(nome) + "\",\"der_b64\":\"" + b64_openssl(nome + ".der") + "\",\"titular\":\"" +
           titular + "\",\"emissor\":\"AC Intermediária Teste\",\"serie\":\"" + serie + "\",\"valido_de\":\"" + de +
           "\",\"valido_ate\":\"" + ate + "\",\"token\":" + (token ? "true" : "false") +
           ",\"uso_assinatura\":true,\"vencido\":" + (vencido ? "true" : "false") + "}";
}

class LojaReal : public ::testing::Test {
protected:
    Loja loja() { return Loja{(PASTA / "nssdb").string(), &m_pin}; }
    FornecedorRoteiro m_pin;
};

TEST_F(LojaReal, ListaOsCertificadosComChaveQuePodemAssinar) {
    m_pin.roteiro({}, "1234");
    auto json = listar_certificados(loja());
    ASSERT_TRUE(json) << json.error();
    // Not listed: the CA with a key, the encipherment-only certificate, the
    // stranger's certificate without a key, and the two CAs without keys.
    // Listed without a login: the card's certificate, whose private key only
    // a login would show.
    const std::string esperado =
        "[" +
        registro_esperado("token", "BELTRANA TOKEN:98765432100", "0F", "2024-01-01T00:00:00Z", "2041-01-01T12:00:00Z",
                          true, false) +
        "," +
        registro_esperado("assinante", "FULANO DE TAL:12345678901", "A1B2", "2024-01-01T00:00:00Z",
                          "2040-06-30T23:59:59Z", false, false) +
        "," +
        registro_esperado("cartao", "SICRANA CARTAO:44455566677", "07", "2024-01-01T00:00:00Z",
                          "2039-12-31T23:59:59Z", true, false) +
        "," +
        registro_esperado("vencido", "CICLANO VENCIDO:11122233344", "04", "2020-01-01T00:00:00Z",
                          "2023-01-01T00:00:00Z", false, true) +
        "]";
    EXPECT_EQ(*json, esperado);
    EXPECT_TRUE(m_pin.pedidos().empty()) << "listing must never log in";
}

TEST_F(LojaReal, AssinaComAChaveDeSoftwareComoOOpenssl) {
    const std::string id = id_openssl("assinante");
    for (const char* algoritmo : {"SHA-1", "SHA-256", "SHA-384", "SHA-512"}) {
        SCOPED_TRACE(algoritmo);
        auto assinatura = assinar_com_certificado(loja(), id, algoritmo, resumo_b64(algoritmo));
        ASSERT_TRUE(assinatura) << assinatura.error();
        EXPECT_TRUE(verifica(*assinatura, algoritmo, "assinante"));
        EXPECT_EQ(*assinatura, executar(std::string("openssl dgst -") + opcao_openssl(algoritmo) +
                                        " -sign assinante.key dados.txt | openssl base64 -A"));
    }
    EXPECT_TRUE(m_pin.pedidos().empty()) << "the software key needs no PIN";
}

TEST_F(LojaReal, AssinaNoTokenPedindoOPinACadaAssinatura) {
    // The card holds no public key: its key shows only after the login.
    for (const auto& [nome, token] : {std::pair{"token", "Token Teste"}, std::pair{"cartao", "Cartao Teste"}}) {
        SCOPED_TRACE(nome);
        m_pin.roteiro({"1234", "1234", "1234", "1234"});
        const std::string id = id_openssl(nome);
        for (const char* algoritmo : {"SHA-1", "SHA-256", "SHA-384", "SHA-512"}) {
            SCOPED_TRACE(algoritmo);
            auto assinatura = assinar_com_certificado(loja(), id, algoritmo, resumo_b64(algoritmo));
            ASSERT_TRUE(assinatura) << assinatura.error();
            EXPECT_TRUE(verifica(*assinatura, algoritmo, nome));
        }
        EXPECT_EQ(m_pin.pedidos(), std::vector<std::string>(4, token));
    }
}

// Signatures that overlap on one token each ask for the PIN: one login at a
// time, each ended with its signature. The first prompt stays open until
// every signature has been asked for.
TEST_F(LojaReal, AssinaturasSimultaneasNoTokenPedemCadaUmaOPin) {
    constexpr int ASSINATURAS = 4;
    std::mutex m;
    std::condition_variable aviso;
    int iniciadas = 0;
    m_pin.roteiro({}, "1234");
    m_pin.ao_pedir([&] {
        std::unique_lock trava(m);
        aviso.wait(trava, [&] { return iniciadas == ASSINATURAS; });
    });
    const std::string id = id_openssl("token");
    const std::string resumo = resumo_b64("SHA-256");
    std::vector<std::future<Resultado<std::string>>> assinaturas;
    for (int i = 0; i < ASSINATURAS; ++i) {
        assinaturas.push_back(std::async(std::launch::async, [&] {
            {
                std::lock_guard trava(m);
                ++iniciadas;
            }
            aviso.notify_all();
            return assinar_com_certificado(loja(), id, "SHA-256", resumo);
        }));
    }
    for (auto& a : assinaturas) {
        auto assinatura = a.get();
        ASSERT_TRUE(assinatura) << assinatura.error();
        EXPECT_TRUE(verifica(*assinatura, "SHA-256", "token"));
    }
    EXPECT_EQ(m_pin.pedidos(), std::vector<std::string>(ASSINATURAS, "Token Teste"));
}

// Signatures waiting on their PIN prompts hold up neither the listing nor
// the chain nor a software signature.
TEST_F(LojaReal, PromptsAbertosNaoPrendemAsOutrasChamadas) {
    std::mutex m;
    std::condition_variable aviso;
    int abertos = 0;
    bool soltar = false;
    m_pin.roteiro({}, "1234");
    m_pin.ao_pedir([&] {
        std::unique_lock trava(m);
        ++abertos;
        aviso.notify_all();
        aviso.wait(trava, [&] { return soltar; });
    });
    const std::string resumo = resumo_b64("SHA-256");
    std::vector<std::future<Resultado<std::string>>> assinaturas;
    for (const char* nome : {"token", "cartao", "token", "cartao"})
        assinaturas.push_back(std::async(std::launch::async, [this, id = id_openssl(nome), &resumo] {
            return assinar_com_certificado(loja(), id, "SHA-256", resumo);
        }));
    {
        // One prompt per token: the other two signatures wait for their turn.
        std::unique_lock trava(m);
        aviso.wait(trava, [&] { return abertos == 2; });
    }
    auto lista = listar_certificados(loja());
    ASSERT_TRUE(lista) << lista.error();
    EXPECT_NE(lista->find(id_openssl("cartao")), std::string::npos);
    EXPECT_EQ(*cadeia_certificados(loja(), id_openssl("cartao")),
              "[\"" + b64_openssl("intermediaria.der") + "\",\"" + b64_openssl("raiz.der") + "\"]");
    auto software = assinar_com_certificado(loja(), id_openssl("assinante"), "SHA-256", resumo);
    ASSERT_TRUE(software) << software.error();
    // The end of the program leaves NSS alone while a call holds it.
    EXPECT_FALSE(fechar_repositorio_se_livre());
    EXPECT_TRUE(NSS_IsInitialized());
    {
        std::lock_guard trava(m);
        soltar = true;
    }
    aviso.notify_all();
    for (auto& a : assinaturas) EXPECT_TRUE(a.get());
    EXPECT_EQ(m_pin.pedidos().size(), 4u);
    EXPECT_TRUE(fechar_repositorio_se_livre());
    EXPECT_FALSE(NSS_IsInitialized());
}

TEST_F(LojaReal, FalhasDoPin) {
    struct Caso {
        const char* nome;
        std::vector<std::optional<std::string>> respostas;
        bool com_fornecedor;
        std::string texto;
        size_t pedidos;
    };
    const Caso casos[] = {
        {"PIN errado", {"0000"}, true, PIN_ERRADO, 1},
        {"prompt cancelado", {std::nullopt}, true, CANCELADO, 1},
        {"ninguém para perguntar", {}, false, CANCELADO, 0},
    };
    const std::string id = id_openssl("token");
    const std::string resumo = resumo_b64("SHA-256");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        m_pin.roteiro(c.respostas);
        Loja l = loja();
        if (!c.com_fornecedor) l.pin = nullptr;
        auto r = assinar_com_certificado(l, id, "SHA-256", resumo);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.texto);
        EXPECT_EQ(m_pin.pedidos().size(), c.pedidos);
    }
    // The token still works afterwards.
    m_pin.roteiro({"1234"});
    EXPECT_TRUE(assinar_com_certificado(loja(), id, "SHA-256", resumo));
}

TEST_F(LojaReal, OrdemDasVerificacoes) {
    const std::string id = id_openssl("assinante");
    const std::string resumo = resumo_b64("SHA-256");
    struct Caso {
        const char* nome;
        std::string id, algoritmo, resumo;
        std::optional<std::string> texto;  // nothing: signs
    };
    const Caso casos[] = {
        {"algoritmo antes do id", "nao-hex", "SHA-256 ", resumo, "Algoritmo de resumo não suportado: SHA-256 "},
        {"id antes do Base64", id.substr(1), "SHA-256", "!", "Identificação do certificado inválida."},
        {"Base64 antes do tamanho", id, "SHA-1", resumo.substr(0, resumo.size() - 1), "Resumo inválido."},
        {"tamanho antes do repositório", "00" + id, "SHA-1", resumo,
         "O resumo tem tamanho incompatível com o algoritmo."},
        {"id bem formado de 38 dígitos", id.substr(2), "SHA-256", resumo, NAO_INSTALADO},
        {"id de outro certificado sem chave", id_openssl("alheio"), "SHA-256", resumo, SEM_CHAVE},
        {"id com espaços em volta e maiúsculas", "  " + id + "\n", "SHA-256", resumo, std::nullopt},
        {"resumo com quebra de linha no fim", id, "SHA-256", resumo + "\r\n", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto r = assinar_com_certificado(loja(), c.id, c.algoritmo, c.resumo);
        if (c.texto) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), *c.texto);
        } else {
            ASSERT_TRUE(r) << r.error();
            EXPECT_TRUE(verifica(*r, "SHA-256", "assinante"));
        }
    }
}

std::vector<std::string> cadeia_esperada(std::initializer_list<const char*> nomes) {
    std::vector<std::string> saida;
    for (const char* nome : nomes) saida.push_back(b64_openssl(std::string(nome) + ".der"));
    return saida;
}

TEST_F(LojaReal, CadeiaDoEmissorARaiz) {
    struct Caso {
        const char* nome;
        std::string id;
        std::vector<std::string> cadeia;
    };
    const Caso casos[] = {
        {"assinante", id_openssl("assinante"), cadeia_esperada({"intermediaria", "raiz"})},
        {"certificado do token", id_openssl("token"), cadeia_esperada({"intermediaria", "raiz"})},
        {"certificado sem chave", id_openssl("alheio"), cadeia_esperada({"intermediaria", "raiz"})},
        {"emitido pela raiz", id_openssl("ca_com_chave"), cadeia_esperada({"raiz"})},
        {"raiz autoassinada", id_openssl("raiz"), {}},
        {"id bem formado de nenhum certificado", std::string(40, '0'), {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto cadeia = montar_cadeia(loja(), c.id);
        ASSERT_TRUE(cadeia) << cadeia.error();
        EXPECT_EQ(*cadeia, c.cadeia);
    }
    auto invalido = montar_cadeia(loja(), "abc");
    ASSERT_FALSE(invalido);
    EXPECT_EQ(invalido.error(), "Identificação do certificado inválida.");
}

// Every handle a call takes is released before it answers: NSS, kept open
// between the calls, then shuts down without finding anything in use.
TEST_F(LojaReal, NenhumaReferenciaDoNssSobraDepoisDasChamadas) {
    const std::string software = id_openssl("assinante");
    const std::string token = id_openssl("token");
    const std::string resumo = resumo_b64("SHA-256");
    struct Caso {
        const char* nome;
        std::function<void()> chamada;
    };
    const Caso casos[] = {
        {"listar", [&] { ASSERT_TRUE(listar_instalados(loja())); }},
        {"assinar com software", [&] { ASSERT_TRUE(assinar_com_certificado(loja(), software, "SHA-256", resumo)); }},
        {"assinar no token", [&] {
             m_pin.roteiro({"1234"});
             ASSERT_TRUE(assinar_com_certificado(loja(), token, "SHA-256", resumo));
         }},
        {"assinar no cartão", [&] {
             m_pin.roteiro({"1234"});
             ASSERT_TRUE(assinar_com_certificado(loja(), id_openssl("cartao"), "SHA-256", resumo));
         }},
        {"PIN errado", [&] {
             m_pin.roteiro({"0000"});
             ASSERT_FALSE(assinar_com_certificado(loja(), token, "SHA-256", resumo));
         }},
        {"sem chave", [&] { ASSERT_FALSE(assinar_com_certificado(loja(), id_openssl("alheio"), "SHA-256", resumo)); }},
        {"não instalado",
         [&] { ASSERT_FALSE(assinar_com_certificado(loja(), std::string(40, 'f'), "SHA-256", resumo)); }},
        {"cadeia", [&] { ASSERT_TRUE(montar_cadeia(loja(), token)); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.chamada();
        c.chamada();
        EXPECT_TRUE(fechar_repositorio()) << "NSS error " << PR_GetError();
        EXPECT_FALSE(NSS_IsInitialized());
    }
}

// A copy of the database changed by other programs while this one runs:
// each call sees the change.
TEST_F(LojaReal, BancoAlteradoEnquantoOProgramaRoda) {
    const fs::path copia = PASTA / "copia";
    fs::copy(PASTA / "nssdb", copia, fs::copy_options::recursive);
    const Loja l{copia.string(), &m_pin};
    auto listados = [&] {
        std::vector<std::string> ids;
        auto lista = listar_instalados(l);
        EXPECT_TRUE(lista) << lista.error();
        if (lista)
            for (const auto& r : *lista) ids.push_back(r.id);
        return ids;
    };
    auto listado = [&](const std::string& id) { return std::ranges::count(listados(), id) == 1; };
    ASSERT_TRUE(listado(id_openssl("assinante")));

    // The token module taken out of the database, then registered again.
    std::string modulo = executar("cat modulo.txt");
    modulo.erase(modulo.find_last_not_of('\n') + 1);
    executar("modutil -dbdir sql:copia -delete 'SoftHSM Teste' -force >/dev/null");
    EXPECT_FALSE(listado(id_openssl("token")));
    executar("modutil -dbdir sql:copia -add 'SoftHSM Teste' -libfile '" + modulo + "' -force >/dev/null");
    EXPECT_TRUE(listado(id_openssl("token")));

    // A key made and its certificate imported by certutil, as a user
    // installs a new certificate.
    gravar(PASTA / "ruido.bin", std::string(2048, 'r') + std::to_string(getpid()));
    gravar(PASTA / "novo.ext",
           "keyUsage=critical,digitalSignature,nonRepudiation\nbasicConstraints=critical,CA:FALSE\n");
    executar("certutil -R -d sql:copia -s 'CN=NOVO IMPORTADO:12312312312,O=ICP-Brasil,C=BR' -k rsa -g 2048 "
             "-z ruido.bin -a -o novo.csr >/dev/null 2>&1");
    executar("openssl x509 -req -in novo.csr -CA intermediaria.pem -CAkey intermediaria.key -set_serial 0x10 "
             "-days 365 -extfile novo.ext -out novo.pem 2>/dev/null");
    executar("certutil -A -d sql:copia -n novo -t ,, -i novo.pem");
    EXPECT_TRUE(listado(id_openssl("novo")));
    auto nova = assinar_com_certificado(l, id_openssl("novo"), "SHA-256", resumo_b64("SHA-256"));
    ASSERT_TRUE(nova) << nova.error();
    EXPECT_TRUE(verifica(*nova, "SHA-256", "novo"));

    // Removed: gone from the listing, not found for a signature, and a
    // chain through the removed issuer ends.
    executar("certutil -D -d sql:copia -n assinante && certutil -D -d sql:copia -n intermediaria");
    EXPECT_FALSE(listado(id_openssl("assinante")));
    auto r = assinar_com_certificado(l, id_openssl("assinante"), "SHA-256", resumo_b64("SHA-256"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), NAO_INSTALADO);
    auto cadeia = montar_cadeia(l, id_openssl("alheio"));
    ASSERT_TRUE(cadeia);
    EXPECT_TRUE(cadeia->empty()) << "the issuer is no longer in any store";
    fs::remove_all(copia);
}

// A user who also imported the token's certificate into the database sees it
// once, still as a token certificate.
TEST_F(LojaReal, CertificadoDoTokenTambemNoBancoApareceUmaVez) {
    const fs::path copia = PASTA / "copia-token";
    fs::copy(PASTA / "nssdb", copia, fs::copy_options::recursive);
    executar("certutil -A -d sql:copia-token -n token-importado -t ,, -i token.der");
    auto lista = listar_instalados(Loja{copia.string(), &m_pin});
    ASSERT_TRUE(lista) << lista.error();
    const std::string id = id_openssl("token");
    ASSERT_EQ(std::ranges::count_if(*lista, [&](const auto& r) { return r.id == id; }), 1);
    EXPECT_TRUE(std::ranges::find_if(*lista, [&](const auto& r) { return r.id == id; })->token);
    EXPECT_TRUE(m_pin.pedidos().empty());
    fs::remove_all(copia);
}

TEST(LojaSemBanco, PastaSemBancoEBancoIlegivel) {
    const fs::path ilegivel = PASTA / "ilegivel";
    fs::create_directories(ilegivel);
    gravar(ilegivel / "cert9.db", "isto não é um banco SQLite");
    gravar(ilegivel / "key4.db", "nem isto");
    struct Caso {
        const char* nome;
        std::string pasta;
        std::string lista;     // JSON, or the error text
        std::string assinar;   // error text
    };
    const Caso casos[] = {
        {"pasta inexistente é um repositório vazio", (PASTA / "nao-existe").string(), "[]", NAO_INSTALADO},
        {"pasta vazia é um repositório vazio", PASTA.string(), "[]", NAO_INSTALADO},
        {"banco ilegível", ilegivel.string(), REPOSITORIO, REPOSITORIO},
    };
    const std::string id = id_openssl("assinante");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const Loja l{c.pasta, nullptr};
        auto lista = listar_certificados(l);
        EXPECT_EQ(lista ? *lista : lista.error(), c.lista);
        auto r = assinar_com_certificado(l, id, "SHA-256", resumo_b64("SHA-256"));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.assinar);
        auto cadeia = cadeia_certificados(l, id);
        ASSERT_TRUE(cadeia);
        EXPECT_EQ(*cadeia, "[]");
    }
}

TEST(PastaNssdbPadrao, ConfiguracaoEPastaPessoal) {
    const char* antes = std::getenv("CORVALINDO_NSSDB");
    const std::string guardado = antes ? antes : "";
    const std::string casa = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/fulano", 1);
    setenv("CORVALINDO_NSSDB", "/srv/certificados", 1);
    EXPECT_EQ(pasta_nssdb_padrao(), "/srv/certificados");
    setenv("CORVALINDO_NSSDB", "", 1);
    EXPECT_EQ(pasta_nssdb_padrao(), "/home/fulano/.pki/nssdb");
    unsetenv("CORVALINDO_NSSDB");
    EXPECT_EQ(pasta_nssdb_padrao(), "/home/fulano/.pki/nssdb");
    if (antes) setenv("CORVALINDO_NSSDB", guardado.c_str(), 1);
    setenv("HOME", casa.c_str(), 1);
}

// The four commands at once, as the dispatcher's worker pool runs them.
TEST_F(LojaReal, OsQuatroComandosEmParalelo) {
    m_pin.roteiro({}, "1234");
    const Loja l = loja();
    const std::string id_software = id_openssl("assinante");
    const std::string id_token = id_openssl("token");
    const std::string resumo = resumo_b64("SHA-256");
    const std::string lista = *listar_certificados(l);
    const std::string cadeia = *cadeia_certificados(l, id_software);
    ASSERT_NE(cadeia, "[]");

    std::vector<std::future<std::pair<std::string, std::string>>> tarefas;
    for (int i = 0; i < 6; ++i) {
        tarefas.push_back(std::async(std::launch::async, [&, i]() -> std::pair<std::string, std::string> {
            switch (i % 4) {
                case 0: {
                    auto r = listar_certificados(l);
                    return {"listar", r ? *r : r.error()};
                }
                case 1: {
                    auto r = cadeia_certificados(l, id_software);
                    return {"cadeia", r ? *r : r.error()};
                }
                case 2: {
                    auto r = assinar_resumo(l, i < 4 ? id_software : id_token, "SHA-256", resumo);
                    return {i < 4 ? "software" : "token", r ? *r : r.error()};
                }
                default:
                    return {"diagnostico", diagnostico_certificados()};
            }
        }));
    }
    for (auto& tarefa : tarefas) {
        auto [tipo, resposta] = tarefa.get();
        SCOPED_TRACE(tipo);
        if (tipo == "listar") {
            EXPECT_EQ(resposta, lista);
        } else if (tipo == "cadeia") {
            EXPECT_EQ(resposta, cadeia);
        } else if (tipo == "diagnostico") {
            EXPECT_EQ(resposta, "\"\"");
        } else {
            ASSERT_TRUE(resposta.size() > 2 && resposta.front() == '"') << resposta;
            EXPECT_TRUE(verifica(resposta.substr(1, resposta.size() - 2), "SHA-256", tipo == "token" ? "token" : "assinante"));
        }
    }
}

TEST_F(LojaReal, RespostasDosComandosEmJson) {
    auto r = assinar_resumo(loja(), id_openssl("assinante"), "SHA-256", resumo_b64("SHA-256"));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->front(), '"');
    EXPECT_EQ(r->back(), '"');
    auto erro = assinar_resumo(loja(), "x", "SHA-256", "");
    ASSERT_FALSE(erro);
    EXPECT_EQ(erro.error(), "Identificação do certificado inválida.");
    auto cadeia = cadeia_certificados(loja(), id_openssl("ca_com_chave"));
    ASSERT_TRUE(cadeia);
    EXPECT_EQ(*cadeia, "[\"" + b64_openssl("raiz.der") + "\"]");
    EXPECT_EQ(diagnostico_certificados(), "\"\"");
}

// SoftHSM can crash when NSS is shut down at process exit (after SoftHSM's
// own teardown); the program must end cleanly with the token module loaded,
// also while a signature is waiting for its PIN.
TEST(Saida, ProcessoTerminaComOModuloDoTokenCarregado) {
    for (const bool no_meio_da_assinatura : {false, true}) {
        SCOPED_TRACE(no_meio_da_assinatura ? "no meio da assinatura" : "depois de assinar");
        // The child must start NSS itself, as a program does.
        ASSERT_TRUE(fechar_repositorio());
        std::fflush(nullptr);
        const pid_t filho = fork();
        ASSERT_NE(filho, -1);
        if (filho == 0) {
            static FornecedorRoteiro pin;
            pin.roteiro({}, "1234");
            const Loja l{(PASTA / "nssdb").string(), &pin};
            const std::string id = id_openssl("token");
            const std::string resumo = resumo_b64("SHA-256");
            if (!no_meio_da_assinatura) std::exit(assinar_com_certificado(l, id, "SHA-256", resumo) ? 0 : 3);
            std::promise<void> pedindo;
            pin.ao_pedir([&] {
                pedindo.set_value();
                for (;;) pause();
            });
            std::thread([&] { (void)assinar_com_certificado(l, id, "SHA-256", resumo); }).detach();
            pedindo.get_future().wait();
            std::exit(0);
        }
        int estado = 0;
        ASSERT_EQ(waitpid(filho, &estado, 0), filho);
        ASSERT_TRUE(WIFEXITED(estado)) << "signal " << (WIFSIGNALED(estado) ? WTERMSIG(estado) : 0);
        EXPECT_EQ(WEXITSTATUS(estado), 0);
    }
}

// Fresh processes whose very first act is 24 certificate calls released at
// once (listings, chains, signatures), with the software store alone and
// with the token's module loaded: the process's first calls into NSPR and
// NSS must not race. The calls wait at a common start line, which makes the
// race sharp: without a once-per-process start 27 to 29 of 40 such
// processes crashed even on two cores (a program's own first calls hit it a
// few times in 100), so 25 starts per store cannot miss it, and four at a
// time keep the run short.
TEST(PartidaFria, ProcessosNovosComChamadasSimultaneasNaPartida) {
    constexpr int PROCESSOS_POR_BANCO = 25;
    constexpr int AO_MESMO_TEMPO = 4;
    const fs::path so_software = PASTA / "so-software";
    fs::copy(PASTA / "nssdb", so_software, fs::copy_options::recursive);
    executar("modutil -dbdir sql:so-software -delete 'SoftHSM Teste' -force >/dev/null");
    // Each lane gets its own copy of the token: SoftHSM2 rewrites a token's
    // file at every login, and processes logging in to one token at once
    // would read it half-written.
    std::vector<std::string> ambientes;
    for (int via = 0; via < AO_MESMO_TEMPO; ++via) {
        const std::string tokens = "tokens-" + std::to_string(via);
        const std::string conf = "softhsm2-" + std::to_string(via) + ".conf";
        fs::copy(PASTA / "tokens", PASTA / tokens, fs::copy_options::recursive);
        executar("sed 's|/tokens$|/" + tokens + "|' softhsm2.conf > " + conf);
        ambientes.push_back("SOFTHSM2_CONF=" + (PASTA / conf).string());
    }
    const std::string software = id_openssl("assinante");
    const std::string token = id_openssl("token");
    const std::string resumo = resumo_b64("SHA-256");
    const std::vector<std::vector<std::string>> bancos = {
        {CERTSTORE_PARTIDA_FRIA, so_software.string(), "24", software, "-", resumo},
        {CERTSTORE_PARTIDA_FRIA, (PASTA / "nssdb").string(), "24", software, token, resumo},
    };
    std::fflush(nullptr);
    std::map<pid_t, std::pair<size_t, int>> rodando;  // pid -> store, lane
    std::vector<std::string> falhas;
    auto esperar_um = [&] {
        int estado = 0;
        const pid_t filho = waitpid(-1, &estado, 0);
        ASSERT_GT(filho, 0);
        const size_t banco = rodando.at(filho).first;
        rodando.erase(filho);
        if (WIFSIGNALED(estado))
            falhas.push_back("banco " + std::to_string(banco) + ": sinal " + std::to_string(WTERMSIG(estado)));
        else if (WEXITSTATUS(estado) != 0)
            falhas.push_back("banco " + std::to_string(banco) + ": saída " + std::to_string(WEXITSTATUS(estado)));
    };
    for (int i = 0; i < PROCESSOS_POR_BANCO; ++i) {
        for (size_t banco = 0; banco < bancos.size(); ++banco) {
            while (rodando.size() >= AO_MESMO_TEMPO) esperar_um();
            int via = 0;
            while (std::ranges::any_of(rodando, [&](const auto& p) { return p.second.second == via; })) ++via;
            std::vector<char*> argv, envp;
            for (const auto& a : bancos[banco]) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            for (char** e = environ; *e; ++e)
                if (!std::string_view(*e).starts_with("SOFTHSM2_CONF=")) envp.push_back(*e);
            envp.push_back(ambientes[via].data());
            envp.push_back(nullptr);
            pid_t filho = 0;
            ASSERT_EQ(posix_spawn(&filho, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
            rodando[filho] = {banco, via};
        }
    }
    while (!rodando.empty()) esperar_um();
    EXPECT_TRUE(falhas.empty()) << falhas.size() << " de " << 2 * PROCESSOS_POR_BANCO << " falharam; a primeira: "
                                << (falhas.empty() ? "" : falhas.front());
    fs::remove_all(so_software);
}

// The end of the program: NSS closes for good, and a call that arrives
// afterwards (a request to the signing bridge while the program exits)
// is refused instead of loading the token modules again. In a child
// process, since the end is final for the process.
TEST_F(LojaReal, DepoisDoFimDoProgramaNenhumaChamadaAbreONss) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!listar_certificados(loja())) std::_Exit(2);
            if (!NSS_IsInitialized()) std::_Exit(3);
            if (!encerrar_repositorio_para_sair()) std::_Exit(4);
            if (NSS_IsInitialized()) std::_Exit(5);
            auto depois = listar_certificados(loja());
            if (depois || depois.error() != ERRO_PROGRAMA_FECHANDO) std::_Exit(6);
            if (NSS_IsInitialized()) std::_Exit(7);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace certstore
