#pragma once
// Standard Base64 (RFC 4648 section 4, with "=" padding).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace certstore {

std::string codificar_base64(std::span<const uint8_t> octetos);

// Decodes canonical Base64 only: length a multiple of 4, the "=" fill
// present, nothing outside the alphabet (no white space inside) and no stray
// bits in the last character. Nothing otherwise.
std::optional<std::vector<uint8_t>> decodificar_base64(std::string_view texto);

}  // namespace certstore
