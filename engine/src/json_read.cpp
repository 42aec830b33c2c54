#include "engine/json_read.h"

namespace engine::json {

bool NestsDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            // Unbalanced text is not JSON; the parser refuses it.
            if (depth > 0) --depth;
        }
    }
    return false;
}

std::string ParseErrorText(const std::string& what) {
    // "[json.exception.parse_error.101] parse error at line 1, column 9: ..."
    std::string text = what;
    if (std::size_t close = text.find("] "); text.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
        text.erase(0, close + 2);
    if (text.rfind("parse error ", 0) == 0) text.erase(0, 12);  // "at line ..., column ...: ..."
    return text;
}

}  // namespace engine::json
