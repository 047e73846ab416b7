/*
 * Draws a random token from the kernel and compares texts with it. newAccessToken gives a full
 * token or nothing, never a shortened one.
 */
#include "web/access_token.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace radon::web {

std::optional<std::string> newAccessToken() {
    std::array<unsigned char, 32> bytes{};
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got < bytes.size()) return std::nullopt;
    static const char kDigits[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        // The high half goes first: byte 58 gives '3' (58 >> 4 = 3), then 'a' (58 & 15 = 10).
        token += kDigits[byte >> 4];
        token += kDigits[byte & 15];
    }
    return token;
}

bool sameToken(std::string_view given, std::string_view token) {
    // An empty token matches nothing, not even an empty text, so an unset token lets no one in.
    if (given.size() != token.size() || token.empty()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < token.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ token[i]);
    return difference == 0;
}

}  // namespace radon::web
