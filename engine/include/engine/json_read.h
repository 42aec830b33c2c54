#pragma once
/// Reading JSON that comes from outside the game (a server's answer, a file
/// someone may have forged). The parser takes any depth, but copying, dumping
/// and destroying a value recurse once per level, so a few hundred kilobytes
/// of brackets would overflow the stack long after the parse succeeded. Text
/// nested deeper than anything the game writes is refused before it is parsed.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::json {

/// Deeper than any document the game reads or writes, shallow enough for
/// every recursive walk over it.
inline constexpr int kMaxDepth = 64;

/// True when arrays and objects in `text` nest more than `maxDepth` levels
/// (brackets inside strings do not count). Exact for text the parser accepts.
bool NestsDeeperThan(std::string_view text, int maxDepth = kMaxDepth);

/// The parser's complaint without its exception prefix: what it found and
/// where ("syntax error ... at line 1, column 9: ...").
std::string ParseErrorText(const std::string& what);

/// `text` parsed, when it is JSON nested at most `maxDepth` levels. Otherwise
/// nothing, with the reason in `error`: "not JSON (" and where the parser
/// stopped, by line and column, or how deep it nests.
template <class Json = nlohmann::json>
std::optional<Json> Parse(std::string_view text, std::string& error, int maxDepth = kMaxDepth) {
    if (NestsDeeperThan(text, maxDepth)) {
        error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const typename Json::exception& e) {  // a syntax error, or a number out of range
        error = "not JSON (" + ParseErrorText(e.what()) + ")";
        return std::nullopt;
    }
}

}  // namespace engine::json
