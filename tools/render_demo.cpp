// Renders one representative game frame headless and saves it as a PNG, for
// judging the renderer's look by eye: a 5-wide pit with floor and walls, a
// pile of numbered cubes, the shooter with its aim guide, a HUD bar with the
// score and a merge gauge.
//
//   render_demo [out.png] [width height]    headless, writes the PNG
//   render_demo --window [out.png]           shows it in a window until closed,
//                                            saving the first frame if asked

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/renderer.h"
#include "engine/window.h"

using namespace engine;

namespace {

// Maps a cube's number to its face colour. Powers of two from 2 to 2048 have their own entry;
// everything else, 4096 or 16384 included, gets the default purple.
Color CubeColor(int value) {
    switch (value) {
        case 2:
            return Color::Hex(0xFF5D8F);
        case 4:
            return Color::Hex(0xFF9F1C);
        case 8:
            return Color::Hex(0xFFC93C);
        case 16:
            return Color::Hex(0x2EC4B6);
        case 32:
            return Color::Hex(0x22B35E);
        case 64:
            return Color::Hex(0x3A86FF);
        case 128:
            return Color::Hex(0x8F5CFF);
        case 256:
            return Color::Hex(0xF72585);
        case 512:
            return Color::Hex(0xFF6B35);
        case 1024:
            return Color::Hex(0x00B4D8);
        case 2048:
            return Color::Hex(0xE63946);
        default:
            return Color::Hex(0x6A4C93);
    }
}

// Shortens numbers from 16384 up by whole-number division, which drops the remainder: 16384 gives
// "16K" and 20000 gives "19K", while 8192 is still written out in full.
std::string Label(int value) {
    if (value >= 1024 * 16) return std::to_string(value / 1024) + "K";
    return std::to_string(value);
}

// Draws one complete frame, from BeginFrame to EndFrame, with the 3D pieces before Flush3D and the
// HUD after it. It takes no time or game state, so every call with the same renderer size and
// camera asks for the same picture. The camera and cube shadows are not set here; main sets them
// first.
void DrawScene(Renderer& r) {
    r.BeginFrame(Color::Hex(0x7FB8FF), Color::Hex(0xE9D8FF));

    // The pit: floor, two side walls and the back wall, drawn before anything in it.
    const float halfW = 2.5f, zNear = -4.0f, zFar = 8.0f, wallH = 1.1f;
    QuadDraw floor;
    floor.center = {0, 0, (zNear + zFar) / 2};
    floor.size = {2 * halfW, zFar - zNear};
    // Tipping the quad 90 degrees about x lays it flat, so its second size runs along z: 12 units
    // from -4 to 8, centred on z = 2.
    floor.rotation = Quat::Euler({90, 0, 0});
    floor.color = Color::Hex(0xF6F3FF);
    floor.gradientTop = Color::Hex(0xD9D0F5);
    // The lowest layer used here: walls, line and aim guide take -1 and the merge burst 1.
    floor.layer = -2;
    r.DrawQuad(floor);
    // Stepping by 2 gives side only the values -1 and 1, which put the walls at x = -2.5 and x =
    // 2.5.
    for (int side = -1; side <= 1; side += 2) {
        QuadDraw wall;
        wall.center = {side * halfW, wallH / 2, (zNear + zFar) / 2};
        // The quarter turn about y makes the first size run along z, so the pit's length comes
        // first and the height second.
        wall.size = {zFar - zNear, wallH};
        wall.rotation = Quat::Euler({0, 90, 0});
        wall.color = Color::Hex(0xB9A8F0, 0.85f);
        wall.gradientTop = Color::Hex(0xE4DCFF, 0.85f);
        wall.layer = -1;
        r.DrawQuad(wall);
        QuadDraw rim;  // the wall's top edge, a light strip
        // Moving the centre out by half the strip's 0.2 width keeps its inner edge flush with the
        // wall: it covers x from 2.5 to 2.7 on the right.
        rim.center = {side * (halfW + 0.1f), wallH, (zNear + zFar) / 2};
        rim.size = {0.2f, zFar - zNear};
        rim.rotation = Quat::Euler({90, 0, 0});
        rim.color = Color::Hex(0xFFFFFF);
        rim.layer = -1;
        r.DrawQuad(rim);
    }
    QuadDraw back;
    back.center = {0, wallH / 2, zFar};
    back.size = {2 * halfW, wallH};
    back.color = Color::Hex(0xA896EA);
    back.gradientTop = Color::Hex(0xCFC3FA);
    back.layer = -1;
    r.DrawQuad(back);
    // The line the pile must stay behind.
    QuadDraw line;
    // Raised 0.01 so that it does not share a plane with the floor; the aim guide, which crosses
    // it, sits higher still at 0.02.
    line.center = {0, 0.01f, 1.0f};
    line.size = {2 * halfW, 0.08f};
    line.rotation = Quat::Euler({90, 0, 0});
    line.color = Color::Hex(0xFF4D6D, 0.8f);
    line.layer = -1;
    r.DrawQuad(line);

    // A cube of the pile: its number, its centre and its turn about the vertical axis in degrees.
    // A centre at y = 0.5 rests on the floor and one at 1.5 sits a tier up.
    struct Placed {
        int value;
        Vec3 pos;
        float yaw;
    };
    // Every z here lies between 4.4 and 7.45, well behind the line at z = 1.
    const Placed pile[] = {
        {2, {-2.0f, 0.5f, 7.4f}, 4},   {64, {-0.9f, 0.5f, 7.45f}, -3},
        {128, {0.2f, 0.5f, 7.3f}, 2},  {8, {1.35f, 0.5f, 7.4f}, 0},
        {4, {1.95f, 1.5f, 7.45f}, 6},  {16384, {1.9f, 0.5f, 6.1f}, -8},
        {32, {-1.8f, 0.5f, 6.1f}, 12}, {1024, {-0.6f, 0.5f, 5.9f}, -5},
        {16, {0.65f, 0.5f, 6.0f}, 9},  {256, {-0.1f, 1.5f, 7.35f}, 3},
        {2, {0.9f, 0.5f, 4.6f}, 25},   {512, {-1.4f, 0.5f, 4.4f}, -14},
    };
    for (const Placed& p : pile) {
        CubeDraw c;
        c.position = p.pos;
        c.rotation = Quat::Euler({0, p.yaw, 0});
        c.color = CubeColor(p.value);
        c.label = Label(p.value);
        // Only the 16384 cube is metallic, and its gold replaces the default purple that CubeColor
        // has just returned for it.
        c.metallic = p.value == 16384;
        if (c.metallic) c.color = Color::Hex(0xF2C14E);
        r.DrawCube(c);
    }
    // The shooter's cube waiting at the near end, highlighted, with its aim guide.
    CubeDraw shooter;
    shooter.position = {0, 0.5f, -2.6f};
    shooter.color = CubeColor(64);
    // Written out by hand, so it has to change together with the number passed to CubeColor above.
    shooter.label = "64";
    shooter.outlineWidth = 6;
    shooter.outlineColor = Color::Hex(0xFFFFFF, 0.95f);
    r.DrawCube(shooter);
    QuadDraw aim;
    // With a length of 7.4 the guide runs from z = -2.1, half a unit ahead of the shooter's
    // centre, to z = 5.3 among the pile.
    aim.center = {0, 0.02f, 1.6f};
    aim.size = {0.16f, 7.4f};
    aim.rotation = Quat::Euler({90, 0, 0});
    aim.color = Color::Hex(0xFFFFFF, 0.7f);
    aim.gradientTop = Color::Hex(0xFFFFFF, 0.05f);
    aim.cornerRadius = 0.08f;
    aim.layer = -1;
    r.DrawQuad(aim);
    // A merge burst over the pile.
    for (int i = 0; i < 18; ++i) {
        float a = i * 0.35f;
        ParticleDraw p;
        // Sines of the index stand in for randomness, so the burst is the same in every frame. It
        // scatters around x = 0.65, z = 6, where the 16 cube lies.
        p.position = {0.65f + 0.9f * std::cos(a * 2.1f), 1.4f + 0.6f * std::sin(a * 1.3f), 6.0f};
        // Sizes cycle through 0.08, 0.11 and 0.14; the squares below fall on the same cycle, so
        // they are always the smallest.
        p.size = 0.08f + 0.03f * (i % 3);
        p.color = i % 2 ? Color::Hex(0xFFE066) : Color::Hex(0x2EC4B6);
        p.square = i % 3 == 0;
        p.rotationDeg = i * 20.0f;
        p.layer = 1;
        r.DrawParticle(p);
    }
    // Closes the 3D part before any HUD element is drawn, so that the HUD goes over the scene.
    r.Flush3D();

    // HUD: a rounded panel with the score, a coin pill and a merge gauge.
    float W = static_cast<float>(r.Width()), s = W / 1080.0f;
    UiRectDraw panel;
    // HUD measures are for a 1080-wide frame and scale by width alone, even vertically. In the
    // 540-wide window s is 0.5, so this panel is 500 by 95 at (20, 35).
    panel.rect = {40 * s, 70 * s, W - 80 * s, 190 * s};
    panel.color = Color::Hex(0xFFFFFF, 0.92f);
    panel.gradientBottom = Color::Hex(0xF1EBFF, 0.92f);
    panel.radius = 48 * s;
    panel.shadow = 28 * s;
    r.DrawUiRect(panel);
    UiTextDraw score;
    score.text = "<size=34>SCORE</size>\n12,480";
    score.rect = {panel.rect.x, panel.rect.y, panel.rect.w * 0.5f, panel.rect.h};
    score.fontPx = 74 * s;
    // The size in the text's markup is a fixed 34, so it needs the same scale as fontPx.
    score.tagScale = s;
    score.color = Color::Hex(0x3D2C8D);
    r.DrawUiText(score);

    UiRectDraw pill;
    pill.rect = {W * 0.56f, 110 * s, 380 * s, 110 * s};
    pill.color = Color::Hex(0xFFD166);
    pill.gradientBottom = Color::Hex(0xF4A300);
    pill.radius = 55 * s;
    pill.borderColor = Color::Hex(0xFFFFFF, 0.9f);
    pill.borderWidth = 5 * s;
    pill.shadow = 14 * s;
    r.DrawUiRect(pill);
    UiTextDraw coins;
    coins.text = "1,250";
    coins.rect = pill.rect;
    coins.fontPx = 56 * s;
    coins.outlineColor = Color::Hex(0xB86E00);
    coins.outlinePx = 4 * s;
    r.DrawUiText(coins);

    UiRectDraw track;
    track.rect = {90 * s, 300 * s, W - 180 * s, 44 * s};
    track.color = Color::Hex(0x3D2C8D, 0.25f);
    track.radius = 22 * s;
    r.DrawUiRect(track);
    // Copying the track keeps both shapes identical; only the colours and the fill differ. The 0.6
    // must agree with the "60%" written in the text below.
    UiRectDraw gauge = track;
    gauge.color = Color::Hex(0x7CF29C);
    gauge.gradientBottom = Color::Hex(0x1FB35C);
    gauge.fill = FillMethod::Horizontal;
    gauge.fillAmount = 0.6f;
    r.DrawUiRect(gauge);
    UiTextDraw gaugeText;
    gaugeText.text = "NEXT 2048  60%";
    gaugeText.rect = track.rect;
    gaugeText.fontPx = 30 * s;
    gaugeText.shadowColor = Color(0, 0, 0, 0.35f);
    gaugeText.shadowPx = 3 * s;
    r.DrawUiText(gaugeText);

    // A round booster button with a radial cool-down.
    UiRectDraw button;
    // Anchored to the right and bottom edges: at 1080 by 1920 it starts at (850, 1670). The radius
    // is half the side, which makes it a circle.
    button.rect = {W - 230 * s, static_cast<float>(r.Height()) - 250 * s, 170 * s, 170 * s};
    button.color = Color::Hex(0xFF5D8F);
    button.gradientBottom = Color::Hex(0xE0245E);
    button.radius = 85 * s;
    button.shadow = 24 * s;
    button.borderColor = Color::Hex(0xFFFFFF);
    button.borderWidth = 6 * s;
    r.DrawUiRect(button);
    UiRectDraw cooldown = button;
    cooldown.color = Color(0, 0, 0, 0.3f);
    cooldown.gradientBottom = {0, 0, 0, 0};
    // The copy brings the button's shadow and border along; both are cleared so they are not drawn
    // a second time.
    cooldown.shadow = 0;
    cooldown.borderWidth = 0;
    cooldown.fill = FillMethod::Radial360;
    cooldown.fillAmount = 0.35f;
    r.DrawUiRect(cooldown);
    UiTextDraw bomb;
    bomb.text = "x2";
    bomb.rect = button.rect;
    bomb.fontPx = 64 * s;
    r.DrawUiText(bomb);

    r.EndFrame();
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    Camera cam;
    if (const char* v = std::getenv("PELLIX_DEMO_CAMERA")) {
        // "px py pz tx ty tz fov": for trying camera placements without rebuilding.
        std::sscanf(v, "%f %f %f %f %f %f %f", &cam.position.x, &cam.position.y, &cam.position.z,
                    &cam.target.x, &cam.target.y, &cam.target.z, &cam.fovYDeg);
    }
    if (argc > 1 && std::string(argv[1]) == "--window") {
        auto window = Window::Open("Pellix 3D render demo", 540, 960, &error);
        if (!window) {
            std::fprintf(stderr, "render_demo: %s\n", error.c_str());
            return 1;
        }
        // Declared after the window, so it is destroyed before the window it draws to.
        auto r = Renderer::CreateForWindow(*window, &error);
        if (!r) {
            std::fprintf(stderr, "render_demo: %s\n", error.c_str());
            return 1;
        }
        r->SetCamera(cam);
        r->SetCubeShadows(0, 0.35f);
        // Without an output path there is nothing to save, so the flag starts out as already done.
        bool saved = argc < 3;
        for (bool running = true; running;) {
            for (const InputEvent& e : window->PollEvents()) {
                // Quitting only clears the flag; the frame in hand is still drawn, and saved if
                // due, before the loop ends.
                if (e.type == InputEvent::Type::Quit) running = false;
                if (e.type == InputEvent::Type::Key && e.key == "escape") running = false;
                if (e.type == InputEvent::Type::PointerDown)
                    std::printf("pointer down at %.0f,%.0f\n", e.position.x, e.position.y);
            }
            DrawScene(*r);
            if (!saved) {
                if (!r->SaveScreenshot(argv[2], &error))
                    std::fprintf(stderr, "render_demo: %s\n", error.c_str());
                else
                    std::printf("render_demo: wrote %s (%dx%d)\n", argv[2], r->Width(),
                                r->Height());
                // Set after a failure too, so the save is tried once rather than on every frame.
                saved = true;
                // Any value of the variable counts, even an empty one, but it is looked at only
                // when an output path was given.
                if (std::getenv("PELLIX_DEMO_ONE_FRAME")) running = false;
            }
        }
        return 0;
    }
    std::string out = argc > 1 ? argv[1] : "/tmp/render_demo.png";
    // A size is taken only when both numbers are present; a path with just a width still renders
    // at 1080 by 1920.
    int width = argc > 3 ? std::atoi(argv[2]) : 1080;
    int height = argc > 3 ? std::atoi(argv[3]) : 1920;
    auto r = Renderer::CreateHeadless(width, height, &error);
    if (!r) {
        std::fprintf(stderr, "render_demo: %s\n", error.c_str());
        return 1;
    }
    r->SetCamera(cam);
    r->SetCubeShadows(0, 0.35f);
    DrawScene(*r);
    // Here the PNG is the whole point, so a failed save ends with exit code 1, while the window
    // mode reports it and carries on.
    if (!r->SaveScreenshot(out, &error)) {
        std::fprintf(stderr, "render_demo: %s\n", error.c_str());
        return 1;
    }
    std::printf("render_demo: wrote %s (%dx%d)\n", out.c_str(), r->Width(), r->Height());
    return 0;
}
