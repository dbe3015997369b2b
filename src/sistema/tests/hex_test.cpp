/*
 * Checks two lower-case hex digits per byte, and single digits read back in either case.
 */
#include "sistema/hex.hpp"

#include <gtest/gtest.h>

#include <array>

namespace corvalindo_sistema {
namespace {

TEST(Hex, DigitosMinusculosEValores) {
    const std::array<uint8_t, 5> bytes{0x00, 0x0F, 0xA0, 0x5C, 0xFF};
    EXPECT_EQ(hex_minusculo(bytes), "000fa05cff");
    EXPECT_EQ(hex_minusculo({}), "");
    // '/' comes just before '0' and 'g' just after 'f', so both edges are tried.
    const std::pair<char, int> casos[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {'G', -1}, {' ', -1}, {'/', -1}};
    for (const auto& [digito, valor] : casos) EXPECT_EQ(valor_hex(digito), valor) << digito;
}

}  // namespace
}  // namespace corvalindo_sistema
