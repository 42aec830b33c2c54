#pragma once
// The rich-text markup UI strings may carry: line breaks and <size=N>...</size>.

#include <string_view>
#include <vector>

namespace engine::gfx {

/// One piece of styled text on a line: a view into the parsed string, which
/// must outlive it.
struct TextRun {
    std::string_view text;
    float px = 0;
    int line = 0;  ///< 0 for the first line
};
struct TextLine {
    std::vector<TextRun> runs;
};
/// Splits rich text into runs, each on its line; unknown or broken tags stay
/// literal. A run inside <size=N> gets N * tagScale px; N may carry a "px"
/// suffix. `runs` and `sizes` (scratch) are overwritten and keep their
/// capacity; returns the number of lines (at least 1).
int ParseRichText(std::string_view text, float basePx, float tagScale, std::vector<TextRun>& runs,
                  std::vector<float>& sizes);
/// The same, line by line.
std::vector<TextLine> ParseRichText(std::string_view text, float basePx, float tagScale = 1);

}  // namespace engine::gfx
