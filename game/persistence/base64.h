#pragma once
/// Standard Base64 (RFC 4648 alphabet, "=" padding) for the save manager's
/// text form of scrambled bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix {

class Base64 {
public:
    static std::string Encode(const std::vector<std::uint8_t>& bytes);
    /// Spaces, tabs and line breaks are skipped. Anything else outside the
    /// alphabet, misplaced padding or a length that is not a whole number of
    /// 4-character groups gives nullopt with the reason in `error`.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text,
                                                           std::string& error);
};

}  // namespace pellix
