// Reading requests and writing reply heads, without sockets.
#include <gtest/gtest.h>

#include "ponte/ponte.hpp"

namespace ponte {
namespace {

using Estado = LeitorPedido::Estado;

// Feeds the bytes in pieces of `pedaco` (as the socket would deliver them),
// then the end of the stream when `fechar`.
Estado ler(LeitorPedido& leitor, std::string_view bytes, std::size_t pedaco = PEDACO_LEITURA, bool fechar = false) {
    // Starting from lendo means empty input comes back as lendo, unless `fechar` then asks fim()
    // for the verdict.
    Estado estado = Estado::lendo;
    while (!bytes.empty() && estado == Estado::lendo) {
        // The loop stops once the reader leaves lendo, so bytes after that point are never fed. A
        // test that needs a refusal on later bytes must call alimentar itself.
        estado = leitor.alimentar(bytes.substr(0, pedaco));
        // The last piece is often shorter than `pedaco`, and remove_prefix past the end of a view
        // is undefined, hence the min.
        bytes.remove_prefix(std::min(pedaco, bytes.size()));
    }
    if (fechar && estado == Estado::lendo) estado = leitor.fim();
    return estado;
}

TEST(LeitorPedido, LinhaDePedidoECabecalhos) {
    LeitorPedido leitor;
    // One line for each tolerance of the reader: lower-case method, query string, spaces around
    // name and value, a line without a colon, a repeated name and an empty value.
    const std::string pedido =
        "get /ponte/status?x=1 HTTP/1.1\r\n"
        "  HOST  :  localhost:47631  \r\n"
        "linha sem dois pontos\r\n"
        "Origin: https://um.example\r\n"
        "origin: https://dois.example\r\n"
        "X-Vazio:\r\n"
        "\r\n";
    // One byte at a time: the end of the head may be split across pieces.
    ASSERT_EQ(ler(leitor, pedido, 1), Estado::pronto);
    const auto& p = leitor.pedido();
    EXPECT_EQ(p.metodo, "GET");
    EXPECT_EQ(p.caminho, "/ponte/status");
    EXPECT_EQ(p.cabecalhos.at("host"), "localhost:47631");
    EXPECT_EQ(p.cabecalhos.at("origin"), "https://dois.example");  // the later line counts
    EXPECT_EQ(p.cabecalhos.at("x-vazio"), "");
    // Five header lines leave three entries: the line without a colon is dropped and the two
    // origin lines share one key.
    EXPECT_EQ(p.cabecalhos.size(), 3u);
    EXPECT_EQ(p.corpo, "");
}

TEST(LeitorPedido, FormasDaLinhaDePedido) {
    struct Caso {
        std::string linha, metodo, caminho;
    };
    // None of these lines is refused. A missing part comes out as an empty string, so turning away
    // odd methods or targets is left to whoever uses the parsed request.
    const Caso casos[] = {
        {"POST /ponte/listar HTTP/1.1", "POST", "/ponte/listar"},
        {"Options * HTTP/1.1", "OPTIONS", "*"},
        {"GET", "GET", ""},
        {"GET  /duplo HTTP/1.1", "GET", ""},  // split at single spaces: the target is empty
        {"GET /a?b?c", "GET", "/a"},
        {"GET ?so-consulta", "GET", ""},
        {"", "", ""},
        // Unicode case mapping: these spell the methods we compare.
        {"po\xC5\xBFt /x", "POST", "/x"},          // long s
        {"opt\xC4\xB1ons /x", "OPTIONS", "/x"},    // dotless i
        {"\xEF\xAC\x80oo /x", "FFOO", "/x"},       // ff ligature
        {"g\xC3\xA9t /x", "G\xC3\x89T", "/x"},     // é -> É, not GET
        {"G\xFF" "T /x", "G\xEF\xBF\xBDT", "/x"},  // invalid UTF-8 -> U+FFFD
    };
    for (const auto& caso : casos) {
        LeitorPedido leitor;
        // The first CRLF ends the request line and the second ends a head without headers, so even
        // the empty line makes a complete request.
        ASSERT_EQ(ler(leitor, caso.linha + "\r\n\r\n"), Estado::pronto) << caso.linha;
        EXPECT_EQ(leitor.pedido().metodo, caso.metodo) << caso.linha;
        EXPECT_EQ(leitor.pedido().caminho, caso.caminho) << caso.linha;
    }
}

TEST(LeitorPedido, NomesDeCabecalhoEmMinusculasEValoresAparados) {
    // The Kelvin sign lower-cases to a plain k, so the key is "x-k". Trimming takes the Unicode
    // spaces from both ends but keeps the space inside "v a".
    LeitorPedido leitor;
    // Kelvin sign in the name; no-break and ideographic spaces around the value.
    ASSERT_EQ(ler(leitor, "GET / HTTP/1.1\r\nX-\xE2\x84\xAA:\xC2\xA0 v a \xE3\x80\x80\r\n\r\n"), Estado::pronto);
    EXPECT_EQ(leitor.pedido().cabecalhos.at("x-k"), "v a");
}

TEST(LeitorPedido, TamanhoDeclarado) {
    struct Caso {
        std::string valor;
        uint64_t esperado;
    };
    // One leading plus and leading zeros are accepted; other malformed text counts as 0. The
    // largest 64-bit value still fits, while one more gives 0 instead of wrapping or sticking at
    // the maximum.
    const Caso casos[] = {
        {"5", 5},         {"+5", 5},   {"0005", 5},       {"", 0},
        {"+", 0},         {"-", 0},    {"-5", 0},         {"5x", 0},
        {" 5", 0},        {"++5", 0},  {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", 0},   {"0x10", 0},
    };
    for (const auto& caso : casos) EXPECT_EQ(ler_tamanho_declarado(caso.valor), caso.esperado) << caso.valor;
}

TEST(LeitorPedido, Corpo) {
    struct Caso {
        const char* nome;
        std::string cabecalho;
        std::string corpo_enviado;
        bool fechar;
        Estado estado;
        std::string corpo;
    };
    // Exactly the limit. The 65536 and 65537 in the table are written out by hand, so they must
    // change together with LIMITE_CORPO.
    const std::string grande(LIMITE_CORPO, 'x');
    // "acima do limite" is refused on the head alone, with no body byte sent. "enorme" overflows
    // to 0 and is therefore accepted with an empty body, so a larger number is not always the
    // stricter case.
    const Caso casos[] = {
        {"+5 lê cinco bytes", "Content-Length: +5\r\n", "abcdefgh", false, Estado::pronto, "abcde"},
        {"5x conta zero", "Content-Length: 5x\r\n", "abc", false, Estado::pronto, ""},
        {"-5 conta zero", "Content-Length: -5\r\n", "abc", false, Estado::pronto, ""},
        {"sem tamanho", "", "abc", false, Estado::pronto, ""},
        {"no limite", "Content-Length: 65536\r\n", grande, false, Estado::pronto, grande},
        {"acima do limite", "Content-Length: 65537\r\n", "", false, Estado::invalido, ""},
        {"enorme", "Content-Length: 99999999999999999999\r\n", "", false, Estado::pronto, ""},
        {"par fechou antes", "Content-Length: 100\r\n", "0123456789", true, Estado::pronto, "0123456789"},
        {"ainda lendo", "Content-Length: 100\r\n", "0123456789", false, Estado::lendo, ""},
        {"só o último conta", "Content-Length: 2\r\nContent-Length: 4\r\n", "abcdef", false, Estado::pronto, "abcd"},
    };
    for (const auto& caso : casos) {
        LeitorPedido leitor;
        const std::string bytes = "POST /ponte/cadeia HTTP/1.1\r\n" + caso.cabecalho + "\r\n" + caso.corpo_enviado;
        EXPECT_EQ(ler(leitor, bytes, PEDACO_LEITURA, caso.fechar), caso.estado) << caso.nome;
        // The body is compared only for finished requests; the empty `corpo` in the lendo and
        // invalido rows is just a filler.
        if (caso.estado == Estado::pronto) {
            EXPECT_EQ(leitor.pedido().corpo, caso.corpo) << caso.nome;
        }
    }
}

TEST(LeitorPedido, LimiteDaCabeca) {
    // These are 19 bytes, so the first block adds 16384 - 19 = 16365 letters to land exactly on
    // the limit.
    const std::string linha = "GET / HTTP/1.1\r\nX: ";
    {
        // 16384 bytes without the end, then one more byte: refused.
        LeitorPedido leitor;
        std::string cabeca = linha + std::string(LIMITE_CABECALHO - linha.size(), 'a');
        EXPECT_EQ(ler(leitor, cabeca), Estado::lendo);
        EXPECT_EQ(leitor.alimentar("a"), Estado::invalido);
    }
    {
        // The end arrives in the same piece that crosses the limit: still read.
        LeitorPedido leitor;
        // This stops at 16374 bytes. The next piece adds 104 and ends at 16478, past the limit,
        // but it carries the blank line, and finding the end takes precedence over the size check.
        std::string cabeca = linha + std::string(LIMITE_CABECALHO - linha.size() - 10, 'a');
        EXPECT_EQ(ler(leitor, cabeca), Estado::lendo);
        EXPECT_EQ(leitor.alimentar(std::string(100, 'a') + "\r\n\r\n"), Estado::pronto);
    }
    {
        // The peer closes before the head ends.
        LeitorPedido leitor;
        EXPECT_EQ(ler(leitor, "GET / HTTP/1.1\r\n", PEDACO_LEITURA, true), Estado::invalido);
    }
    {
        // More body than the limit in pieces beyond the declared length is cut;
        // bytes beyond 65536 while still short of it are refused.
        LeitorPedido leitor;
        // After 65000 body bytes, 536 are missing. The next 2048 make 67048, which is refused
        // instead of being cut to the declared 65536.
        EXPECT_EQ(ler(leitor, "POST / HTTP/1.1\r\nContent-Length: 65536\r\n\r\n" + std::string(65000, 'x')),
                  Estado::lendo);
        EXPECT_EQ(leitor.alimentar(std::string(2048, 'y')), Estado::invalido);
    }
}

TEST(Resposta, CabecaSemOrigem) {
    // Without an origin argument, the head must carry no Access-Control line and no Vary.
    const auto resposta = resposta_erro(429, "Muitas conexões.");
    EXPECT_EQ(resposta.corpo, "{\"erro\":\"Muitas conexões.\"}");
    // Content-Length counts bytes, not characters: the õ in the message takes two bytes in UTF-8.
    // Comparing the whole string also fixes the order of the headers.
    EXPECT_EQ(cabeca_resposta(resposta),
              "HTTP/1.1 429 Too Many Requests\r\n"
              "Content-Type: application/json; charset=utf-8\r\n"
              "Content-Length: " + std::to_string(resposta.corpo.size()) + "\r\n"
              "Connection: close\r\n"
              "Cache-Control: no-store\r\n"
              "X-Content-Type-Options: nosniff\r\n"
              "\r\n");
}

TEST(Resposta, CabecaComOrigemEFrasesDeRazao) {
    // The fields are body, status and allowed origin. Having an origin is enough to add the whole
    // CORS block after the fixed headers, even on a 204 with no body.
    RespostaPonte resposta{"", 204, "https://a.example"};
    EXPECT_EQ(cabeca_resposta(resposta),
              "HTTP/1.1 204 No Content\r\n"
              "Content-Type: application/json; charset=utf-8\r\n"
              "Content-Length: 0\r\n"
              "Connection: close\r\n"
              "Cache-Control: no-store\r\n"
              "X-Content-Type-Options: nosniff\r\n"
              "Access-Control-Allow-Origin: https://a.example\r\n"
              "Vary: Origin\r\n"
              "Access-Control-Allow-Headers: Content-Type, X-Ponte-Sessao\r\n"
              "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
              "Access-Control-Allow-Private-Network: true\r\n"
              "Access-Control-Max-Age: 600\r\n"
              "\r\n");
    // 500 and 502 share the plain phrase "Error". The phrases for 204 and 429 are checked by the
    // two full-head comparisons above.
    const std::pair<uint16_t, std::string> razoes[] = {
        {200, "OK"}, {400, "Bad Request"}, {401, "Unauthorized"}, {403, "Forbidden"},
        {404, "Not Found"}, {405, "Method Not Allowed"}, {500, "Error"}, {502, "Error"},
    };
    for (const auto& [status, razao] : razoes) {
        const auto cabeca = cabeca_resposta(resposta_erro(status, "x"));
        // Cutting at the first CRLF leaves just the status line.
        EXPECT_EQ(cabeca.substr(0, cabeca.find("\r\n")), "HTTP/1.1 " + std::to_string(status) + " " + razao);
    }
}

TEST(Resposta, EscapesDoJson) {
    EXPECT_EQ(resposta_erro(500, "a\"b\\c\n\x01 é").corpo, "{\"erro\":\"a\\\"b\\\\c\\n\\u0001 é\"}");
}

}  // namespace
}  // namespace ponte
