#pragma once

#include <string>
#include <string_view>

namespace radon {

// The SHA-256 digest of some bytes: as 64 lower-case hex digits (to tell files apart), and as
// base64 (the form a page's Content-Security-Policy names a script by).
std::string sha256Hex(std::string_view bytes);
std::string sha256Base64(std::string_view bytes);

}  // namespace radon
