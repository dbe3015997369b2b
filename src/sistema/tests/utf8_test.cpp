/*
 * Checks the lenient decoder, the strict validator and lower-casing against literal byte strings.
 * Several malformed sequences appear in both UTF-8 tables, once for how many replacements they
 * yield and once for being refused.
 */
#include "sistema/minusculas.hpp"
#include "sistema/utf8.hpp"

#include <gtest/gtest.h>

namespace corvalindo_sistema {
namespace {

TEST(Utf8, SubstituicaoDeSequenciasInvalidas) {
    struct Caso {
        std::string entrada, saida;
    };
    const std::string R = "\xEF\xBF\xBD";
    // Adjacent literals such as "\xFF" "b" stay split because b is a hex digit and would otherwise
    // join the escape. The surrogate row yields three replacements: ED does not accept A0 as its
    // second byte, so each byte fails alone.
    const Caso casos[] = {
        {"ação", "ação"},
        {"a\xFF" "b", "a" + R + "b"},
        {"\xE2\x82", R},                   // truncated: one replacement
        {"\xE2\x82" "a", R + "a"},
        {"\xED\xA0\x80", R + R + R},       // surrogate
        {"\xC0\xAF", R + R},               // overlong
        {"\xF4\x90\x80\x80", R + R + R + R},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& caso : casos) EXPECT_EQ(utf8_tolerante(caso.entrada), caso.saida);
}

TEST(Utf8, Validacao) {
    struct Caso {
        std::string bytes;
        bool valido;
    } casos[] = {
        {"", true}, {"ação", true}, {"\xF0\x9F\x98\x80", true},
        {"\xC3", false},                  // cut short
        {"\xC0\xAF", false},              // overlong
        {"\xED\xA0\x80", false},          // surrogate
        {"\xF4\x90\x80\x80", false},      // past U+10FFFF
        {"a\xFF", false},
    };
    for (const auto& c : casos) EXPECT_EQ(utf8_valido(c.bytes), c.valido) << testing::PrintToString(c.bytes);
}

TEST(Minusculas, UnicodeCompleto) {
    EXPECT_EQ(minusculas("MICROSOFT Ção"), "microsoft ção");
    EXPECT_EQ(minusculas("TO\u212AEN"), "token");  // the Kelvin sign lower-cases to k
}

}  // namespace
}  // namespace corvalindo_sistema
