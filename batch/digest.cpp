/*
 * Hashes bytes with OpenSSL's SHA-256 and writes the 32-byte digest as hex or base64.
 */
#include "batch/digest.h"

#include <openssl/evp.h>

#include <array>

namespace radon {

namespace {

using Digest = std::array<unsigned char, 32>;

Digest sha256(std::string_view bytes) {
    Digest digest{};
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr);
    return digest;
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : sha256(bytes)) {
        // The high half of the byte comes first: 0xA3 gives "a3".
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

std::string sha256Base64(std::string_view bytes) {
    const Digest digest = sha256(bytes);
    // Base64 turns 32 bytes into 44 characters and EVP_EncodeBlock adds a closing zero, which the
    // returned length leaves out.
    std::array<unsigned char, 48> text{};
    const int length = EVP_EncodeBlock(text.data(), digest.data(), static_cast<int>(digest.size()));
    return std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(length));
}

}  // namespace radon
