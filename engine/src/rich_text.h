#pragma once
// The rich-text markup UI strings may carry: line breaks and <size=N>...</size>.

#include <string>
#include <string_view>
#include <vector>

namespace engine::gfx {

/// One piece of styled text on a line.
struct TextRun {
    std::string text;
    float px = 0;
};
struct TextLine {
    std::vector<TextRun> runs;
};
/// Splits rich text into lines of runs; unknown or broken tags stay literal.
/// A run inside <size=N> gets N * tagScale px; N may carry a "px" suffix.
std::vector<TextLine> ParseRichText(std::string_view text, float basePx, float tagScale = 1);

}  // namespace engine::gfx
