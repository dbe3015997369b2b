// The parts of signing that never reach the store: the id and digest checks,
// the sentences and the mapping of NSS failures.
#include "certstore/assinatura.hpp"
#include "certstore/loja_nss.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include <secerr.h>
#include <sslerr.h>

namespace certstore {
namespace {

// White space, Unicode kinds included, is trimmed from both ends, and the rest is read as pairs of
// hex digits in either case. Blank text gives nothing instead of an empty vector. "a b1" has an
// even length and still fails, because white space is not skipped inside. "+1" guards against
// number parsers that take a sign where a digit belongs.
TEST(DecodificarHex, Formatos) {
    const std::pair<const char*, std::optional<std::vector<uint8_t>>> casos[] = {
        {"0aFf", std::vector<uint8_t>{0x0A, 0xFF}},
        {"  ab12 \n", std::vector<uint8_t>{0xAB, 0x12}},
        {"\u00A0ab\u3000", std::vector<uint8_t>{0xAB}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"zz", std::nullopt},
        {"a b1", std::nullopt},
        {"\u00E9\u00E9", std::nullopt},  // not ASCII, even though of even length
        {"+1", std::nullopt},
    };
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(decodificar_hex(texto), esperado) << texto;
}

// Several codes share one sentence: 1223 and 0x800704C7 are the same cancellation, the second
// carrying 1223 (0x04C7) in its low 16 bits. A code without a sentence of its own falls back to
// the generic one, with the number as eight upper-case hex digits: 87 becomes 0x00000057, and the
// negative code -8191, held unsigned, becomes 0xFFFFE001.
TEST(MensagemErroAssinatura, TabelaDeCodigos) {
    const std::string negado = "O sistema negou o acesso à chave deste certificado.";
    const std::string cancelado = "A assinatura foi cancelada (o PIN não foi digitado).";
    const std::string errado = "PIN incorreto. Confira o PIN do token/cartão e tente de novo.";
    const std::string bloqueado =
        "O PIN do token/cartão está bloqueado. É preciso desbloqueá-lo com o PUK, no programa do fabricante.";
    const std::string ausente =
        "O token ou cartão não foi encontrado. Conecte o token (ou insira o cartão na leitora) e tente de novo.";
    const std::string sem_chave =
        "O sistema não encontrou a chave deste certificado. Se for um token, instale o driver (módulo PKCS#11) do "
        "fabricante e conecte o token.";
    const std::pair<uint32_t, std::string> casos[] = {
        {5, negado},
        {0x80090010, negado},
        {1223, cancelado},
        {0x800704C7, cancelado},
        {0x80090036, cancelado},
        {0x8010006E, cancelado},
        {0x8010006B, errado},
        {0x8010006C, bloqueado},
        {0x8010000C, ausente},
        {0x8010002E, ausente},
        {0x80100069, ausente},
        {0x8009000D, sem_chave},
        {0x80090016, sem_chave},
        {0x80090017, sem_chave},
        {0x80090019, sem_chave},
        {0x8009001D, sem_chave},
        {0x8009001E, sem_chave},
        {87, "O sistema não conseguiu assinar com este certificado (código 0x00000057)."},
        {0xFFFFE001, "O sistema não conseguiu assinar com este certificado (código 0xFFFFE001)."},
        {0, "O sistema não conseguiu assinar com este certificado (código 0x00000000)."},
    };
    for (const auto& [codigo, texto] : casos) EXPECT_EQ(mensagem_erro_assinatura(codigo), texto) << std::hex << codigo;
}

// The page tells the kinds of failure apart by words in these sentences (the
// first rule that matches, letter case ignored, "ã" also as "a"): the
// sentences keep them whatever else they say.
std::string tipo_para_a_pagina(std::string texto) {
    // Works octet by octet. The cast matters because tolower is undefined for negative values,
    // which the octets of accented letters would be where char is signed.
    for (auto& c : texto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto tem = [&](std::string palavra) {
        if (texto.find(palavra) != std::string::npos) return true;
        // "ã" takes two octets in UTF-8, hence the 2. Each turn removes one "ã", so the loop ends;
        // "cartão" is then searched again as "cartao".
        for (size_t i; (i = palavra.find("ã")) != std::string::npos;) palavra.replace(i, 2, "a");
        return texto.find(palavra) != std::string::npos;
    };
    if (tem("cancelad")) return "cancelado";
    // Has to come before the token rule, since the wrong-PIN and locked-PIN sentences also contain
    // "token/cartão" and would otherwise be reported as a missing token.
    if (tem("pin incorreto") || tem("bloqueado")) return "pin";
    if (tem("não suportado")) return "nao-suportado";
    if (tem("token") || tem("cartão") || tem("driver") || tem("não encontrou a chave")) return "token";
    // Reached when no rule matches. The access-denied sentence ends here: it mentions the key, but
    // not with the words "não encontrou a chave".
    return "repositorio";
}

// Takes one or two codes per kind of sentence and runs the real text through the page's rules, so
// that a rewording which changes the page's reaction fails here even after the table above has
// been updated to match it.
TEST(MensagemErroAssinatura, PalavrasQueAPaginaReconhece) {
    const std::pair<uint32_t, const char*> casos[] = {
        {5, "repositorio"},       {1223, "cancelado"}, {0x8010006B, "pin"},         {0x8010006C, "pin"},
        {0x8010000C, "token"},    {0x8009000D, "token"}, {87, "repositorio"},
    };
    for (const auto& [codigo, tipo] : casos)
        EXPECT_EQ(tipo_para_a_pagina(mensagem_erro_assinatura(codigo)), tipo) << std::hex << codigo;
    // "repositorio" is the fall-through answer, so this sentence must contain none of the words
    // tested by the other rules.
    EXPECT_EQ(tipo_para_a_pagina(ERRO_ABRIR_REPOSITORIO), "repositorio");
}

// Expected values are either codes that have their own sentence in the table above or the NSS
// error itself, cast to unsigned. The context settles what the NSS error leaves open.
// SEC_ERROR_BAD_PASSWORD means a cancellation if the prompt was closed, a wrong PIN if one was
// asked for, and stays unmapped if none was. An error of 0 counts as a missing key.
TEST(CodigoDaFalha, FalhasDoNssViramCodigosDaTabela) {
    struct Caso {
        const char* nome;
        ContextoSenha contexto;
        int32_t erro;
        uint32_t codigo;
    };
    // Stands for a signature that failed without a PIN prompt, so the NSS error alone decides the
    // result.
    const ContextoSenha limpo;
    const Caso casos[] = {
        {"prompt fechado", {.cancelado = true}, SEC_ERROR_BAD_PASSWORD, 1223},
        {"PIN recusado", {.pin_pedido = true, .pin_errado = true}, SEC_ERROR_BAD_PASSWORD, 0x8010006B},
        {"PIN recusado sem nova chamada", {.pin_pedido = true}, SEC_ERROR_BAD_PASSWORD, 0x8010006B},
        {"PIN bloqueado", {.pin_pedido = true}, SEC_ERROR_LOCKED_PASSWORD, 0x8010006C},
        {"token ausente", limpo, SEC_ERROR_NO_TOKEN, 0x8010000C},
        {"chave não encontrada", limpo, SEC_ERROR_NO_KEY, 0x8009000D},
        {"certificado sem chave em nenhum slot", limpo, SSL_ERROR_NO_CERTIFICATE, 0x8009000D},
        {"sem erro registrado", limpo, 0, 0x8009000D},
        {"senha sem PIN pedido", limpo, SEC_ERROR_BAD_PASSWORD, static_cast<uint32_t>(SEC_ERROR_BAD_PASSWORD)},
        {"outro código", limpo, SEC_ERROR_INVALID_KEY, static_cast<uint32_t>(SEC_ERROR_INVALID_KEY)},
    };
    for (const auto& c : casos) EXPECT_EQ(codigo_da_falha(c.contexto, c.erro), c.codigo) << c.nome;
}

// These checks answer before the store is opened, so no database is needed.
TEST(AssinarComCertificado, VerificacoesAntesDoRepositorio) {
    // Forty hex digits are the 20 octets of a SHA-1, the form of id that montar_registro gives
    // each certificate.
    const std::string id(40, 'a');
    // 44 base64 characters make 11 groups of 3 octets, less one for the fill character: 32 octets,
    // the size of a SHA-256 digest.
    const std::string resumo32 = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    struct Caso {
        const char* nome;
        std::string id, algoritmo, resumo, texto;
    };
    // The checks run in a fixed order: algorithm, id, base64 form of the digest, then its length.
    // Rows with two faults pin that order by expecting the sentence of the earlier check.
    // Algorithm names are compared with letter case, and the refused name is repeated in the
    // sentence. An empty digest is valid base64 for zero octets, so it fails on length and not on
    // form.
    const Caso casos[] = {
        {"algoritmo em minúsculas", id, "sha-256", resumo32, "Algoritmo de resumo não suportado: sha-256"},
        {"algoritmo e id ruins: vale o algoritmo", "xyz", "MD5", resumo32, "Algoritmo de resumo não suportado: MD5"},
        {"algoritmo vazio", id, "", resumo32, "Algoritmo de resumo não suportado: "},
        {"id de 39 dígitos", std::string(39, 'a'), "SHA-256", resumo32, "Identificação do certificado inválida."},
        {"id vazio", "", "SHA-256", resumo32, "Identificação do certificado inválida."},
        {"id e resumo ruins: vale o id", "zz", "SHA-256", "@@", "Identificação do certificado inválida."},
        {"resumo sem o preenchimento", id, "SHA-256", resumo32.substr(0, 43), "Resumo inválido."},
        {"resumo com quebra de linha no meio", id, "SHA-256", "AAAA\nAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
         "Resumo inválido."},
        {"resumo de 32 octetos com SHA-1", id, "SHA-1", resumo32, "O resumo tem tamanho incompatível com o algoritmo."},
        {"resumo vazio", id, "SHA-512", "", "O resumo tem tamanho incompatível com o algoritmo."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto r = assinar_com_certificado(Loja{"/nao/existe"}, c.id, c.algoritmo, c.resumo);
        // Ends the test if signing succeeded, because error() may only be read from a failed
        // result.
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.texto);
    }
}

}  // namespace
}  // namespace certstore
