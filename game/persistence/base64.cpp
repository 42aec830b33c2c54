/*
 * Turns bytes into Base64 text and back, working in groups of three bytes and four characters
 * through one 24-bit value. Encode cannot reject its input, while Decode first strips white space,
 * then checks the length and each character, and returns nothing at the first error. `error` is
 * written only on failure.
 */
#include "game/persistence/base64.h"

namespace pellix {
namespace {
// A character's position is its 6-bit value, and Sextet is the inverse written out by hand: 'a' is
// at 26 and decodes to 26. Change both or neither.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for '=' too, so Decode has to handle padding before calling this.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string Base64::Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        // Takes six bits at a time from the top: "Man" is 0x4D616E, whose first six bits are 19,
        // 'T', and the result is "TWFu".
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits. A lone "M" gives 19 and 16, so "TQ==".
        std::uint32_t v = bytes[i] << 16;
        if (rest == 2) v |= bytes[i + 1] << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text, std::string& error) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    // Counted after stripping, so line breaks do not matter. Empty text passes and decodes to an
    // empty vector, not to nullopt.
    if (clean.size() % 4 != 0) {
        error = "Base64 text length " + std::to_string(clean.size()) + " is not a multiple of 4";
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t g = 0; g < clean.size(); g += 4) {
        bool last = g + 4 == clean.size();
        int pad = 0;
        std::uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = clean[g + k];
            if (c == '=') {
                // Only the last one or two characters of the last group may pad.
                if (!last || k < 2 || (k == 2 && clean[g + 3] != '=')) {
                    // The position counts characters of the stripped text, so it can be lower than
                    // in the caller's text.
                    error = "misplaced '=' in Base64 text at character " + std::to_string(g + k);
                    return std::nullopt;
                }
                ++pad;
                // Shifting in zeros keeps the real bits in their usual places, so the byte
                // extraction below works for padded groups as well.
                v <<= 6;
                continue;
            }
            int s = Sextet(c);
            if (s < 0) {
                error = "invalid character in Base64 text at character " + std::to_string(g + k);
                return std::nullopt;
            }
            v = (v << 6) | static_cast<std::uint32_t>(s);
        }
        // The casts keep the low 8 bits of each shift. Each '=' drops one byte from the end:
        // "TQ==" has two and yields one byte.
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace pellix
