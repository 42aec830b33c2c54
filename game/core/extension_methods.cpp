#include "game/core/extension_methods.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>

namespace pellix {
namespace {
constexpr std::array<std::string_view, 35> kDisplayPostfix = {
    "",  "K", "M", "B", "T", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "aa", "ab", "ac", "ad"};

std::string GroupDigits(std::int64_t v) {
    // The process locale's separator; the plain "C" locale has none, and a
    // player still expects 1,000,000 then.
    const char* sep = std::localeconv()->thousands_sep;
    std::string separator = (sep && *sep) ? sep : ",";
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count > 0 && count % 3 == 0) out.insert(0, separator);
        out.insert(out.begin(), *it);
        ++count;
    }
    if (v < 0) out.insert(out.begin(), '-');
    return out;
}
}  // namespace

std::string ExtensionMethods::ConvertToSmallText(double value, int offset) {
    if (!(value > 0)) return "0";
    // An infinite score (sums of powers of two can overflow) shows as the
    // largest number there is rather than reaching the integer conversions.
    value = std::min(value, std::numeric_limits<double>::max());
    int e = static_cast<int>(std::floor(std::log10(value)));
    auto m = static_cast<float>(value / std::pow(10.0, e));
    if (e < 0) return "0";
    // Whole digits only while they fit the 64-bit integer they go through.
    if (e < offset && e < 18) {
        auto whole = static_cast<std::int64_t>(value);
        if (value <= 999999) return std::to_string(whole);
        return GroupDigits(whole);
    }
    if (e >= static_cast<int>(kDisplayPostfix.size()) * 3) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2fE%d", static_cast<double>(m), e);
        // Keep a point whatever the locale says.
        std::string s = buf;
        std::replace(s.begin(), s.end(), ',', '.');
        return s;
    }
    float mf = m * static_cast<float>(std::pow(10.0, e % 3));
    // Both branches keep the integer part; the shown number has no fraction.
    auto shown = mf >= 100 ? static_cast<std::int64_t>(std::floor(mf * 10)) / 10
                           : static_cast<std::int64_t>(std::floor(mf * 100)) / 100;
    return std::to_string(shown) + std::string(kDisplayPostfix[static_cast<size_t>(e / 3)]);
}

engine::Vec3 ExtensionMethods::ConvertToRightAngle(engine::Vec3 angle) {
    float z = std::fmod(angle.z, 90.0f);
    if (z > 45) z -= 90;
    return {angle.x, angle.y, z};
}

double ExtensionMethods::Lerp(double a, double b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

double ExtensionMethods::ValueOfIndex(int index) { return std::pow(2.0, index + 1); }

}  // namespace pellix
