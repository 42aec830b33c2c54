/*
 * Looks up a cube number's colours in a table that repeats, and measures how far two colours
 * differ. Both measures first undo the sRGB transfer curve; ContrastRatio then compares
 * luminances, ColorDistance compares L*a*b* coordinates. Alpha plays no part in either.
 */
#include "game/board/block_color.h"

#include <cmath>

namespace pellix {

namespace {

const BlockColor* Entry(const std::vector<BlockColor>& table, int index) {
    if (table.empty()) return nullptr;
    int n = static_cast<int>(table.size());
    // In C++ the remainder keeps the sign of the index: with 16 entries, -1 gives -1 and is lifted
    // to 15, while 17 gives 1.
    int i = index % n;
    if (i < 0) i += n;
    return &table[static_cast<size_t>(i)];
}

float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Luminance(engine::Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

}  // namespace

engine::Color ColorForIndex(const std::vector<BlockColor>& table, int index) {
    const BlockColor* e = Entry(table, index);
    return e ? e->Block : engine::Color{1, 1, 1, 1};
}

engine::Color TextColorForIndex(const std::vector<BlockColor>& table, int index) {
    const BlockColor* e = Entry(table, index);
    return e ? e->Text : engine::Color{1, 1, 1, 1};
}

float ContrastRatio(engine::Color a, engine::Color b) {
    float la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so argument order does not matter: black and white give 1.05
    // / 0.05 = 21.
    if (la < lb) std::swap(la, lb);
    return (la + 0.05f) / (lb + 0.05f);
}

float ColorDistance(engine::Color a, engine::Color b) {
    auto lab = [](engine::Color c, float out[3]) {
        float lr = Linear(c.r), lg = Linear(c.g), lb = Linear(c.b);
        float xyz[3] = {(0.4124f * lr + 0.3576f * lg + 0.1805f * lb) / 0.95047f,
                        0.2126f * lr + 0.7152f * lg + 0.0722f * lb,
                        (0.0193f * lr + 0.1192f * lg + 0.9505f * lb) / 1.08883f};
        // Near black a straight line replaces the cube root, whose slope grows without bound
        // towards zero.
        for (float& v : xyz) v = v > 0.008856f ? std::cbrt(v) : 7.787f * v + 16.0f / 116.0f;
        out[0] = 116 * xyz[1] - 16;
        out[1] = 500 * (xyz[0] - xyz[1]);
        out[2] = 200 * (xyz[1] - xyz[2]);
    };
    float p[3], q[3];
    lab(a, p);
    lab(b, q);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

}  // namespace pellix
