#pragma once
// Base64 as the driver protocol carries marking codes and as Basic authorization sends a login.
#include <optional>
#include <string>
#include <string_view>

namespace orkal::emulators {

std::string EncodeBase64(std::string_view bytes);
// Strict standard Base64 with "=" padding; nothing on any other character or a bad length.
std::optional<std::string> DecodeBase64(std::string_view text);

} // namespace orkal::emulators
