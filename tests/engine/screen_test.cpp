// The screen: where the 1080×1920 reference frame sits in layouts of every
// shape and with insets, and a camera fitted to it, which shows the world at
// the same size and place in layout pixels on every output.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/renderer.h"
#include "engine/screen.h"

using namespace engine;

namespace {

class ScreenTest : public ::testing::Test {
protected:
    // Output size and insets belong to Screen itself and not to the fixture, so without this the
    // last case's values would carry over. The camera test sets no insets and counts on starting
    // with none.
    void TearDown() override { Screen::Reset(); }
};

TEST_F(ScreenTest, TheReferenceFrameIsCentredInTheSafeAreaAsFarAsTheLayoutAllows) {
    struct Case {
        const char* what;
        int width, height;
        float top, bottom;
        Rect want;  // layout px
    };
    // The layout grows past 1080×1920 to take the output's shape, so 540×1170 becomes 1080×2340.
    // With a 90 px notch the safe area is 2250 high and the frame starts at 90 + (2250 - 1920) / 2
    // = 255. Centring under a 900 px notch would give 660, but the frame stops at 2340 - 1920 =
    // 420 to keep its bottom inside the layout.
    const Case cases[] = {
        {"9:16", 540, 960, 0, 0, {0, 0, 1080, 1920}},
        {"9:16 with a notch and a bar: no room to move", 540, 960, 90, 60, {0, 0, 1080, 1920}},
        {"9:19.5", 540, 1170, 0, 0, {0, 210, 1080, 1920}},
        {"9:19.5 with a notch", 540, 1170, 90, 0, {0, 255, 1080, 1920}},
        {"9:19.5 with a bar at the bottom", 540, 1170, 0, 150, {0, 135, 1080, 1920}},
        {"9:21 with a notch and a bar", 540, 1260, 120, 60, {0, 330, 1080, 1920}},
        {"9:19.5 with a notch taller than the room", 540, 1170, 900, 0, {0, 420, 1080, 1920}},
        {"4:3", 720, 960, 0, 0, {180, 0, 1080, 1920}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen::SetOutputSize(c.width, c.height);
        Screen::SetTopCutout(c.top);
        Screen::SetBottomInset(c.bottom);
        Rect f = Screen::referenceFrame();
        EXPECT_NEAR(f.x, c.want.x, 0.01f);
        EXPECT_NEAR(f.y, c.want.y, 0.01f);
        EXPECT_NEAR(f.w, c.want.w, 0.01f);
        EXPECT_NEAR(f.h, c.want.h, 0.01f);
        Rect safe = Screen::safeArea();
        EXPECT_NEAR(safe.y, c.top, 0.01f);
        EXPECT_NEAR(safe.y + safe.h, Screen::height() - c.bottom, 0.01f);
    }
}

TEST_F(ScreenTest, AFittedCameraShowsTheWorldAtTheSameLayoutPlaceOnEveryShape) {
    Camera camera;
    camera.position = {0, 11, -21.5f};
    camera.target = {0, 4.6f, 0};
    camera.fovYDeg = 40;
    const Vec3 points[] = {{0, 9.2f, 0}, {-3.2f, 0, -0.8f}, {3.2f, 10.5f, 0.8f}, {1.5f, 4, 0}};
    // Layout px from the reference frame's corner, on the phone the layout was made for.
    std::vector<Vec2> want;
    // This has to run before the loop below sets an output size: it uses the mapping in force
    // after a reset, and the results are taken as offsets from a frame corner at zero.
    for (Vec3 p : points)
        want.push_back(Screen::Mapping().ToReference(Renderer::WorldToScreen(Screen::Framed(camera), 1080, 1920, p)));

    const std::pair<int, int> shapes[] = {{540, 960}, {540, 1170}, {540, 1260}, {720, 960}, {420, 1100}, {600, 800}};
    for (auto [w, h] : shapes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::SetOutputSize(w, h);
        const Rect f = Screen::referenceFrame();
        for (size_t i = 0; i < want.size(); ++i) {
            Vec2 got = Screen::Mapping().ToReference(Renderer::WorldToScreen(Screen::Framed(camera), w, h, points[i]));
            // Taking off the corner leaves the place within the frame: at 540×1170 a point lies
            // 210 px lower in the layout, yet at the same offset.
            EXPECT_NEAR(got.x - f.x, want[i].x, 0.05f);
            EXPECT_NEAR(got.y - f.y, want[i].y, 0.05f);
        }
        // Picking goes back through the same fitted view.
        Vec2 px = Renderer::WorldToScreen(Screen::Framed(camera), w, h, points[3]);
        Ray ray = Renderer::ScreenPointToRay(Screen::Framed(camera), w, h, px);
        Vec3 toPoint = points[3] - ray.origin;
        // The dot product is the distance along the ray only if the direction has unit length, as
        // nothing divides by its length here.
        float along = Vec3::Dot(toPoint, ray.direction);
        Vec3 closest = ray.origin + ray.direction * along;
        EXPECT_NEAR(closest.x, points[3].x, 1e-3);
        EXPECT_NEAR(closest.y, points[3].y, 1e-3);
    }
}

}  // namespace
