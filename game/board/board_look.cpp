#include "game/board/board_look.h"

#include <utility>

#include "engine/screen.h"

namespace pellix {

using engine::Color;

std::vector<BlockColor> BoardLook::DefaultColors() {
    // Each number's colour stands apart from the two before and after it
    // (hue and lightness), the digits keep at least 3:1 against every lit
    // face, and light colours take dark digits.
    constexpr unsigned kWhite = 0xffffff;
    const std::pair<unsigned, unsigned> table[] = {
        {0x2f7fe0, kWhite},    // 2     blue
        {0xe0454a, kWhite},    // 4     red
        {0x1f9e5a, kWhite},    // 8     green
        {0x8a4fcf, kWhite},    // 16    violet
        {0xd66a00, kWhite},    // 32    orange
        {0x0f8f8f, kWhite},    // 64    teal
        {0xd6337f, kWhite},    // 128   magenta
        {0xf2c230, 0x3b2a00},  // 256   yellow
        {0x3e50b4, kWhite},    // 512   indigo
        {0x8fb339, 0x26330a},  // 1024  lime
        {0xa33d2e, kWhite},    // 2048  brick
        {0x1789b0, kWhite},    // 4096  ocean
        {0xb83fb0, kWhite},    // 8192  orchid
        {0xb7791f, kWhite},    // 16384 amber
        {0x6d4c41, kWhite},    // 32768 brown
        {0x5fd3e0, 0x0b3a40},  // 65536 sky
    };
    std::vector<BlockColor> out;
    for (auto [block, text] : table) out.push_back({Color::Hex(block), Color::Hex(text)});
    return out;
}

engine::Camera BoardLook::MainCamera() {
    engine::Camera c;
    c.position = {0, 11.0f, -21.5f};
    c.target = {0, 4.6f, 0};
    c.fovYDeg = 40;
    // Fitted to the layout's reference frame: the pit keeps its size and place
    // in layout pixels on every screen shape, so the HUD around it (anchored
    // to the screen's edges) stays clear of it and a drag of so many layout
    // pixels moves the cube as far on every screen.
    return engine::Screen::Framed(c);
}

}  // namespace pellix
