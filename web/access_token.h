#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace radon::web {

// The token a server prints in its address and asks of every request, as notebook servers do:
// 256 bits from /dev/urandom as 64 hex digits. Nothing when /dev/urandom gives nothing.
std::optional<std::string> newAccessToken();

// Compares in a time that does not depend on where the texts differ.
bool sameToken(std::string_view given, std::string_view token);

}  // namespace radon::web
