/*
 * Renders small frames without a window and judges them by reading single pixels back, with sample
 * points found by projecting world positions through the same renderer. Draw calls go between
 * BeginFrame and EndFrame, and PixelAt reads the last finished frame, so colour checks come after
 * EndFrame unless the open frame itself is under test. Later tests repeat the same draw calls
 * while probing, which yields a signature of the frame instead of a picture, and use it to check
 * change detection, UI bounds and partial redraws. Others watch SDL's allocations, the rich text
 * parser, and failures to find fonts or a display.
 */
#if __has_include(<SDL_image.h>)
#include <SDL_image.h>
#else
#include <SDL2/SDL_image.h>
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/window.h"
#include "rich_text.h"

using namespace engine;

namespace {

// Takes the largest difference in a single channel and leaves alpha out. For kSky and kRed the
// channels differ by 0.80, 0.15 and 0.65, so the result is 0.80.
float Diff(Color a, Color b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// The closest two of these three, kSky and kGreen, are still 0.55 apart by Diff, so even the
// loosest tolerance used below, 0.25, cannot take one for another.
constexpr Color kSky{0.10f, 0.30f, 0.80f};
constexpr Color kRed{0.90f, 0.15f, 0.15f};
constexpr Color kGreen{0.15f, 0.80f, 0.25f};

/// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid once the environment changes.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // A variable that was not set before has to be removed again; setting it to an empty
        // string would leave it present.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Borrowed, not copied: the name must outlive this object, as the string literals passed here
    // do.
    const char* name_;
    // Empty optional means the variable did not exist, which is different from existing with an
    // empty value.
    std::optional<std::string> old_;
};

// GoogleTest builds a new fixture for each test, so each starts with its own renderer that has not
// finished a frame yet. The screenshot test depends on that.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Reset();
        std::string error;
        r = Renderer::CreateHeadless(kW, kH, &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use r
        // without checking it.
        ASSERT_TRUE(r) << error;
        Camera cam;
        // The eye is 2 up and 6 back and looks at the origin, so the origin projects to the middle
        // of the frame, near (180, 320). Many sample points below lean on this.
        cam.position = {0, 2, -6};
        cam.target = {0, 0, 0};
        r->SetCamera(cam);
    }

    // The size stays at its default. The tests count on an edge of 1, with the front face at z =
    // -0.5 and the top at y = 0.5.
    CubeDraw Cube(Vec3 at, Color color) {
        CubeDraw c;
        c.position = at;
        c.color = color;
        return c;
    }
    // Rounds the projected point to the nearest pixel. A point off the frame does not fail here:
    // PixelAt gives transparent black for x = -1, so a badly chosen sample shows up as a colour
    // mismatch.
    Color At(Vec2 p) const {
        return r->PixelAt(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }

    static constexpr int kW = 360, kH = 640;
    std::unique_ptr<Renderer> r;
};

TEST_F(RendererTest, CubeShowsItsColourWhereItProjectsAndBackgroundElsewhere) {
    r->BeginFrame(kSky, kSky);
    r->DrawCube(Cube({0, 0, 0}, kRed));
    r->EndFrame();
    Vec2 centre = r->WorldToScreen({0, 0, 0});
    EXPECT_NEAR(centre.x, kW / 2.0f, 0.5f);
    EXPECT_LT(Diff(At(centre), kRed), 0.12f) << "the front face carries the cube's own colour";
    // Two opposite corners, far from the cube in the middle, show that the background reaches
    // across the frame.
    EXPECT_LT(Diff(r->PixelAt(2, 2), kSky), 0.01f);
    EXPECT_LT(Diff(r->PixelAt(kW - 3, kH - 3), kSky), 0.01f);
    // The top face is seen from above and lit more strongly than the front.
    Vec2 top = r->WorldToScreen({0, 0.5f, 0});
    // The sum of the three channels serves as brightness, so the check needs the top to be
    // brighter than the front but does not fix the lighting's exact strength.
    Color topColor = At(top);
    EXPECT_GT(topColor.r + topColor.g + topColor.b, At(centre).r + At(centre).g + At(centre).b);
}

TEST_F(RendererTest, ProjectionFollowsTheLeftHandedConventionAndRaysRoundTrip) {
    Vec2 c = r->WorldToScreen({0, 0, 0});
    EXPECT_GT(r->WorldToScreen({1, 0, 0}).x, c.x) << "+X is to the right";
    EXPECT_LT(r->WorldToScreen({0, 1, 0}).y, c.y) << "+Y is up, screen y grows down";
    EXPECT_LT(r->WorldToScreen({0, 0, 4}).y, c.y)
        << "further into the screen rises toward the horizon";
    // A point behind the eye has no meaningful projection, so WorldToScreen reports it with an x
    // of -1e6. The point at z = -8 is 2 behind the eye at z = -6.
    EXPECT_EQ(r->WorldToScreen({0, 2, -8}).x, -1e6f) << "behind the camera";

    // Points at the frame's borders are included because a wrong aspect ratio or field of view
    // would go unnoticed at the centre, where both offsets are zero.
    const Vec2 pixels[] = {{0, 0}, {kW / 2.0f, kH / 2.0f}, {kW - 1.0f, 17}, {33, kH - 1.0f}};
    for (Vec2 px : pixels) {
        Ray ray = r->ScreenPointToRay(px);
        EXPECT_NEAR(ray.direction.Length(), 1.0f, 1e-4f);
        // Whatever the distance along the ray, the point must project back to the pixel it came
        // from; t = 0 tests the ray's origin itself.
        for (float t : {0.0f, 3.0f, 40.0f}) {
            Vec2 back = r->WorldToScreen(ray.origin + ray.direction * t);
            EXPECT_NEAR(back.x, px.x, 0.02f) << "t " << t;
            EXPECT_NEAR(back.y, px.y, 0.02f) << "t " << t;
        }
    }
    Ray mid = r->ScreenPointToRay({kW / 2.0f, kH / 2.0f});
    Vec3 forward = (Vec3{0, 0, 0} - Vec3{0, 2, -6}).Normalized();
    EXPECT_GT(Vec3::Dot(mid.direction, forward), 0.9999f);
    // Rays start at the near plane and not at the eye. The middle ray runs along the view axis, so
    // there the distance from eye to origin is exactly nearClip.
    EXPECT_NEAR((mid.origin - Vec3{0, 2, -6}).Length(), r->GetCamera().nearClip, 1e-4f);
}

TEST_F(RendererTest, NearerItemsCoverFartherOnesWhateverTheOrderOfCalls) {
    // The same two cubes are submitted in both orders, so a result that came from call order
    // instead of depth would fail in one of the rounds.
    for (bool nearFirst : {true, false}) {
        r->BeginFrame(kSky, kSky);
        CubeDraw nearCube = Cube({0, 0, 0}, kGreen), farCube = Cube({0, 0.3f, 2.5f}, kRed);
        // Three wide and centred on x = 0, the far cube spans -1.5 to 1.5 while the near one ends
        // at 0.5. The sample at x = 0.9 therefore misses the near cube and lands on the far one.
        farCube.size = {3, 3, 3};
        if (nearFirst) {
            r->DrawCube(nearCube);
            r->DrawCube(farCube);
        } else {
            r->DrawCube(farCube);
            r->DrawCube(nearCube);
        }
        r->EndFrame();
        Vec2 c = r->WorldToScreen({0, 0, 0});
        EXPECT_LT(Diff(At(c), kGreen), 0.12f) << "near cube submitted first: " << nearFirst;
        // Beside the small cube the big one behind it shows.
        Color side = At(r->WorldToScreen({0.9f, 0, -0.5f}));
        EXPECT_LT(Diff(side, kRed), 0.25f);
    }
}

TEST_F(RendererTest, LowerLayersDrawFirstEvenWhenNearer) {
    // A flat quad right in front of the cube hides it in the same layer but
    // not from a lower one, which is how floors and walls stay behind cubes.
    for (int layer : {0, -1}) {
        r->BeginFrame(kSky, kSky);
        r->DrawCube(Cube({0, 0, 0}, kRed));
        QuadDraw q;
        // The cube's front face is at z = -0.5, so at z = -1.5 the quad is closer to the eye than
        // any part of the cube, and 4 by 4 is enough to cover it.
        q.center = {0, 0, -1.5f};
        q.size = {4, 4};
        q.color = kGreen;
        q.layer = layer;
        r->DrawQuad(q);
        r->EndFrame();
        Color c = At(r->WorldToScreen({0, 0, 0}));
        // In layer 0 depth decides and the green quad wins; in layer -1 the quad is drawn before
        // the cube in spite of being nearer, and red shows.
        EXPECT_LT(Diff(c, layer == 0 ? kGreen : kRed), 0.12f) << "layer " << layer;
    }
}

TEST_F(RendererTest, ShapesReachingBehindTheCameraAreCutAtTheNearPlane) {
    // A floor running from behind the camera to far ahead still covers the
    // bottom of the screen; a labelled cube just beside the eye fills the right.
    QuadDraw floor;
    floor.center = {0, 0, 0};
    floor.size = {40, 60};
    // Turned 90 degrees about x the quad lies flat, and its length of 60 runs from z = -30 to 30.
    // The eye is at z = -6, so 24 units of floor lie behind it.
    floor.rotation = Quat::Euler({90, 0, 0});
    floor.color = kGreen;
    // With an edge of 0.5 this cube spans x from 0.05 to 0.55 and z from -6.15 to -5.65. Its left
    // face is 0.05 beside the eye and part of it is behind, so its faces and its label both have
    // to cope with the cut.
    CubeDraw around = Cube({0.3f, 2, -5.9f}, kRed);
    around.label = "1024";
    around.size = {0.5f, 0.5f, 0.5f};
    r->BeginFrame(kSky, kSky);
    r->DrawQuad(floor);
    r->DrawCube(around);
    r->EndFrame();
    EXPECT_LT(Diff(r->PixelAt(kW / 2, kH - 2), kGreen), 0.01f);
    EXPECT_LT(Diff(r->PixelAt(kW / 2, 2), kSky), 0.01f);
    // Just the lead of red over green is tested, so the shading of the face at this angle does not
    // matter.
    Color side = r->PixelAt(kW - 10, kH / 2);
    EXPECT_GT(side.r, side.g + 0.3f) << "the cube's near face, cut at the near plane";
}

TEST_F(RendererTest, OutlineRingsTheSilhouetteAndLabelIsWrittenOnTheFace) {
    CubeDraw c = Cube({0, 0, 0}, kRed);
    c.size = {2, 2, 2};
    c.outlineWidth = 6;
    c.outlineColor = {1, 1, 0};
    c.label = "1";
    r->BeginFrame(kSky, kSky);
    r->DrawCube(c);
    r->EndFrame();
    // Just left of the cube's widest point: the outline; further out: the sky.
    Vec2 edge = r->WorldToScreen({-1, 0, -1});
    // The outline is 6 pixels wide: 3 pixels out is the middle of it, and 12 pixels out is well
    // past it, where the sky must be untouched.
    EXPECT_LT(Diff(At(edge + Vec2{-3, 0}), Color(1, 1, 0)), 0.1f);
    EXPECT_LT(Diff(At(edge + Vec2{-12, 0}), kSky), 0.01f);

    // Screen y grows down, so the lower world corner has the larger y. That is why the loop below
    // runs from hi.y to lo.y while x runs from lo.x to hi.x.
    Vec2 lo = r->WorldToScreen({-1, -1, -1}), hi = r->WorldToScreen({1, 1, -1});
    // The outline's yellow cannot be counted by mistake, since it differs from white by 1 in the
    // blue channel.
    int white = 0;
    for (int y = static_cast<int>(hi.y); y < static_cast<int>(lo.y); ++y)
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
            if (Diff(r->PixelAt(x, y), Color(1, 1, 1)) < 0.1f) ++white;
    EXPECT_GT(white, 100) << "the label's glyph shows on the front face";
}

// A face seen nearly edge-on would squeeze its number into a stray sliver;
// it carries no label, while the face turned to the eye does.
TEST_F(RendererTest, OnlyFacesTurnedTowardsTheEyeCarryTheirNumber) {
    CubeDraw c = Cube({0, 0, 0}, kRed);
    c.label = "8";
    r->BeginFrame(kSky, kSky);
    r->DrawCube(c);
    r->EndFrame();
    // Counts nearly white pixels in the screen box spanned by two projected points. Taking the
    // minimum and maximum of each axis lets the points be given in either order.
    auto whiteBetween = [&](Vec3 a, Vec3 b) {
        Vec2 p = r->WorldToScreen(a), q = r->WorldToScreen(b);
        int white = 0;
        for (int y = static_cast<int>(std::min(p.y, q.y)); y <= static_cast<int>(std::max(p.y, q.y)); ++y)
            for (int x = static_cast<int>(std::min(p.x, q.x)); x <= static_cast<int>(std::max(p.x, q.x)); ++x)
                if (Diff(r->PixelAt(x, y), Color(1, 1, 1)) < 0.25f) ++white;
        return white;
    };
    // The camera looks down at the top face at a grazing angle.
    EXPECT_EQ(whiteBetween({-0.4f, 0.5f, -0.4f}, {0.4f, 0.5f, 0.4f}), 0) << "a sliver on the top face";
    EXPECT_GT(whiteBetween({-0.4f, -0.4f, -0.5f}, {0.4f, 0.4f, -0.5f}), 20) << "no number on the front";
}

struct FillCase {
    const char* name;
    FillMethod method;
    float amount;
    // The number's meaning depends on the method: for Horizontal 0 is left and 1 right, for
    // Vertical 0 is bottom and 1 top, and for Radial360 0 is top, 1 right and 2 bottom.
    int origin;
    Vec2 filled, empty;  // sample points, as fractions of the rect
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FillCase. It makes reports show the case's name and not the struct's bytes.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class RendererFillTest : public RendererTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(RendererFillTest, PartialFillColoursOnlyItsShare) {
    const FillCase& fc = GetParam();
    Rect rect{40, 100, 200, 120};
    UiRectDraw d;
    d.rect = rect;
    d.color = kRed;
    d.fill = fc.method;
    d.fillAmount = fc.amount;
    d.fillOrigin = fc.origin;
    r->BeginFrame(kSky, kSky);
    r->DrawUiRect(d);
    r->EndFrame();
    // Turns fractions of the rect into pixels. For the first case {0.45, 0.5} becomes (40 + 90,
    // 100 + 60) = (130, 160), 10 pixels left of the fill's end at x = 140.
    auto at = [&](Vec2 f) { return At({rect.x + rect.w * f.x, rect.y + rect.h * f.y}); };
    EXPECT_LT(Diff(at(fc.filled), kRed), 0.02f);
    EXPECT_LT(Diff(at(fc.empty), kSky), 0.02f);
}

// Sample points sit just either side of the edge of the fill. Vertical 0.3 from the bottom ends at
// a fraction of 0.7, so 0.75 is coloured and 0.65 is not. Radial fills run clockwise: 0.7 from the
// top covers 252 degrees, which takes in the lower left but stops short of the upper left. The
// case without a fill method takes its empty point at x = -0.1, outside the rect, because the
// whole rect is coloured.
INSTANTIATE_TEST_SUITE_P(
    Methods, RendererFillTest,
    ::testing::Values(
        FillCase{
            "HorizontalFromLeft", FillMethod::Horizontal, 0.5f, 0, {0.45f, 0.5f}, {0.55f, 0.5f}},
        FillCase{
            "HorizontalFromRight", FillMethod::Horizontal, 0.5f, 1, {0.55f, 0.5f}, {0.45f, 0.5f}},
        FillCase{"VerticalFromBottom", FillMethod::Vertical, 0.3f, 0, {0.5f, 0.75f}, {0.5f, 0.65f}},
        FillCase{"VerticalFromTop", FillMethod::Vertical, 0.3f, 1, {0.5f, 0.25f}, {0.5f, 0.35f}},
        FillCase{
            "RadialQuarterFromTop", FillMethod::Radial360, 0.25f, 0, {0.6f, 0.4f}, {0.4f, 0.4f}},
        FillCase{
            "RadialQuarterFromRight", FillMethod::Radial360, 0.25f, 1, {0.6f, 0.6f}, {0.6f, 0.4f}},
        FillCase{"RadialPastHalf", FillMethod::Radial360, 0.7f, 0, {0.4f, 0.6f}, {0.4f, 0.4f}},
        FillCase{"RadialFromBottom", FillMethod::Radial360, 0.25f, 2, {0.4f, 0.6f}, {0.6f, 0.6f}},
        FillCase{"NoneIgnoresAmount", FillMethod::None, 0.1f, 0, {0.9f, 0.9f}, {-0.1f, 0.5f}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(RendererTest, RoundedCornersBordersAndGradientsLandWhereAsked) {
    UiRectDraw d;
    d.rect = {40, 100, 200, 120};
    d.color = kRed;
    d.gradientBottom = kGreen;
    d.radius = 40;
    d.borderColor = {1, 1, 1};
    d.borderWidth = 6;
    r->BeginFrame(kSky, kSky);
    r->DrawUiRect(d);
    r->EndFrame();
    // The corner's arc has its centre at (80, 140). The pixel (42, 102) is about 54 away from it,
    // more than the radius of 40, so it is outside the shape though inside the rect.
    EXPECT_LT(Diff(r->PixelAt(42, 102), kSky), 0.01f) << "the corner is cut round";
    EXPECT_LT(Diff(r->PixelAt(140, 102), Color(1, 1, 1)), 0.02f) << "border along the top";
    // Row 112 is 12 pixels down, past the 6 pixel border and a tenth of the way along the
    // gradient. Red has moved by about 0.08 there, which the tolerance of 0.1 allows; row 208
    // mirrors this at the other end.
    EXPECT_LT(Diff(r->PixelAt(140, 112), kRed), 0.1f) << "gradient starts at the top colour";
    EXPECT_LT(Diff(r->PixelAt(140, 208), kGreen), 0.1f) << "and ends at the bottom colour";
}

// Layouts are remembered by text, size, tag scale and weight: a text drawn
// after others must look exactly as on a renderer that never drew any.
TEST_F(RendererTest, TextDrawsTheSameAfterOtherTextsAsOnItsOwn) {
    struct Case {
        const char* text;
        float px, tagScale;
        bool bold;
    };
    // Neighbouring cases differ in one or two properties and share the rest, so a layout looked up
    // without one of them would return the wrong text's layout.
    const Case cases[] = {
        {"1234", 40, 1, true},  {"1234", 56, 1, true}, {"1234", 40, 1, false},
        {"12<size=30>34</size>", 40, 1, true}, {"12<size=30>34</size>", 40, 2, true},
        {"12\n34", 40, 1, true},
    };
    auto draw = [](Renderer& on, const Case& c) {
        on.BeginFrame(kSky, kSky);
        UiTextDraw t;
        t.text = c.text;
        t.rect = {20, 200, 320, 200};
        t.fontPx = c.px;
        t.tagScale = c.tagScale;
        t.bold = c.bold;
        on.DrawUiText(t);
        on.EndFrame();
        // The measurement is taken after the drawing on purpose, so it also goes through whatever
        // the renderer has remembered by then.
        return on.MeasureText(c.text, c.px, c.bold, c.tagScale);
    };
    // The first pass makes r meet the whole list. Only then is each case compared with a fresh
    // renderer, so a text is also tested after those that come later in the list.
    for (const Case& c : cases) draw(*r, c);
    for (const Case& c : cases) {
        auto fresh = Renderer::CreateHeadless(kW, kH, nullptr);
        ASSERT_TRUE(fresh);
        const Vec2 alone = draw(*fresh, c);
        const Vec2 after = draw(*r, c);
        // Exact equality is meant: a remembered layout has to hold the same numbers as a new one,
        // not close ones.
        EXPECT_EQ(after.x, alone.x) << c.text << " at " << c.px;
        EXPECT_EQ(after.y, alone.y) << c.text << " at " << c.px;
        int differing = 0;
        // The rows cover the text's rect, 200 to 400, with 10 more above and below, so ink that
        // strays past the rect is compared too.
        for (int y = 190; y < 410; ++y)
            for (int x = 0; x < kW; ++x) differing += r->PixelAt(x, y) == fresh->PixelAt(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0) << c.text << " at " << c.px << (c.bold ? " bold" : "") << " x" << c.tagScale;
    }
}

TEST_F(RendererTest, LastFinishedFrameStaysReadableWhileTheNextIsDrawn) {
    // Nothing drawn: the frame is just its gradient.
    r->BeginFrame(kRed, kGreen);
    r->EndFrame();
    EXPECT_LT(Diff(r->PixelAt(kW / 2, 5), kRed), 0.02f);
    EXPECT_LT(Diff(r->PixelAt(kW / 2, kH - 6), kGreen), 0.02f);

    // This frame is begun and filled with white but not ended when the next check runs, so PixelAt
    // must still answer from the gradient frame.
    r->BeginFrame(kSky, kSky);
    UiRectDraw d;
    d.rect = {0, 0, kW, kH};
    d.color = {1, 1, 1};
    r->DrawUiRect(d);
    EXPECT_LT(Diff(r->PixelAt(kW / 2, 5), kRed), 0.02f) << "the open frame is not shown yet";
    r->EndFrame();
    EXPECT_LT(Diff(r->PixelAt(kW / 2, 5), Color(1, 1, 1)), 0.01f);
    // Outside the frame PixelAt returns zero in all four channels; alpha 0 tells this apart from
    // an opaque black pixel.
    EXPECT_EQ(r->PixelAt(-1, 0), Color(0, 0, 0, 0));
}

TEST_F(RendererTest, ScreenshotIsAReadablePngOfTheFinishedFrame) {
    std::string path = ::testing::TempDir() + "pellix_renderer_shot.png";
    std::string error;
    // No frame has been finished on this renderer, so there is nothing to save, and the call must
    // fail with a reason.
    EXPECT_FALSE(r->SaveScreenshot(path, &error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;

    r->BeginFrame(kRed, kGreen);
    r->DrawCube(Cube({0, 0, 0}, kSky));
    r->EndFrame();
    ASSERT_TRUE(r->SaveScreenshot(path, &error)) << error;
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_TRUE(raw) << IMG_GetError();
    // Converting gives a known 32-bit layout, with red in bits 16 to 23, whatever format the PNG
    // was loaded in. The result is a separate surface, so the loaded one can be freed at once.
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->w, kW);
    EXPECT_EQ(img->h, kH);
    auto pixel = [&](int x, int y) {
        // The pitch is a row's length in bytes and may include padding, so the step between rows
        // is pitch / 4 and not the width.
        Uint32 p = static_cast<const Uint32*>(img->pixels)[y * (img->pitch / 4) + x];
        return Color(((p >> 16) & 0xff) / 255.0f, ((p >> 8) & 0xff) / 255.0f, (p & 0xff) / 255.0f);
    };
    Vec2 c = r->WorldToScreen({0, 0, 0});
    // Two corners near the ends of the gradient catch a picture saved upside down, and the centre
    // checks the cube.
    for (Vec2 p : {Vec2{3, 3}, Vec2{kW - 4.0f, kH - 4.0f}, c}) {
        int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        // One step of an 8-bit channel is 1/255, about 0.0039, so 0.004 allows for a single step
        // of rounding and no more.
        EXPECT_LT(Diff(pixel(x, y), r->PixelAt(x, y)), 0.004f) << x << "," << y;
    }
    SDL_FreeSurface(img);
    std::remove(path.c_str());

    EXPECT_FALSE(r->SaveScreenshot("/nonexistent-dir/shot.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
}

TEST_F(RendererTest, EachOutputPixelIsTheMeanOfItsSamples) {
    const Color black{0, 0, 0, 1}, white{1, 1, 1, 1};
    auto drawHalfCoveredColumn = [&] {
        r->BeginFrame(black, black);
        UiRectDraw rect;
        // The rect's rim ramps over one pixel around x = 10.5: its samples at
        // 10.25 and 10.75 are 3/4 and 1/4 covered, and their mean is 1/2.
        rect.rect = {0, 0, 10.5f, 20};
        rect.color = white;
        r->DrawUiRect(rect);
        r->EndFrame();
    };
    ASSERT_EQ(r->Samples(), 2) << "headless frames are supersampled";
    drawHalfCoveredColumn();
    // Pixels 5 and 11 lie clear of the ramp on either side, which shows that the half value at
    // pixel 10 comes from the edge and not from a washed-out rect.
    EXPECT_NEAR(r->PixelAt(5, 5).r, 1, 0.01f);
    EXPECT_NEAR(r->PixelAt(10, 5).r, 0.5f, 0.02f) << "an edge pixel is the mean of its samples";
    EXPECT_NEAR(r->PixelAt(11, 5).r, 0, 0.01f);

    std::string path = ::testing::TempDir() + "pellix_renderer_samples.png", error;
    ASSERT_TRUE(r->SaveScreenshot(path, &error)) << error;
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_TRUE(raw) << IMG_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->w, kW) << "the picture has the output's size, not the samples'";
    EXPECT_EQ(img->h, kH);
    // Reads pixel (10, 5), the edge pixel, to show that the saved picture holds the averaged value
    // too.
    Uint32 edge = static_cast<const Uint32*>(img->pixels)[5 * (img->pitch / 4) + 10];
    EXPECT_NEAR(((edge >> 16) & 0xff) / 255.0f, r->PixelAt(10, 5).r, 0.004f);
    SDL_FreeSurface(img);
    std::remove(path.c_str());

    // Changing the sample count drops the finished frame, so the column has to be drawn again
    // before it is read.
    ASSERT_TRUE(r->SetSamples(1, &error)) << error;
    drawHalfCoveredColumn();
    EXPECT_NEAR(r->PixelAt(10, 5).r, 0.5f, 0.02f) << "one sample at the pixel's centre, on the ramp";
    EXPECT_FALSE(r->SetSamples(0, &error));
    EXPECT_NE(error.find("1..4"), std::string::npos) << error;
    // A refused count must leave the earlier setting of 1 in place.
    EXPECT_EQ(r->Samples(), 1);
}

TEST_F(RendererTest, CentredTextIsCentredInItsRect) {
    ASSERT_TRUE(r->FontsAvailable());
    Rect rect{30, 200, 300, 120};
    UiTextDraw t;
    t.text = "2048";
    t.rect = rect;
    t.fontPx = 60;
    t.color = {1, 1, 1};
    r->BeginFrame({0, 0, 0}, {0, 0, 0});
    r->DrawUiText(t);
    r->EndFrame();
    // The box starts inside out, so the first bright pixel sets all four bounds. If none is found
    // maxX stays -1, which the assertion below catches.
    int minX = kW, maxX = -1, minY = kH, maxY = -1;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Half brightness as the limit leaves out the faint rim of antialiased glyphs, which
            // would widen the box.
            if (r->PixelAt(x, y).r > 0.5f) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    ASSERT_GE(maxX, 0) << "some text was drawn";
    Vec2 size = r->MeasureText(t.text, t.fontPx, true);
    EXPECT_NEAR(maxX - minX, size.x, size.x * 0.1f) << "ink is a little narrower than the advance";
    // The rect's centre is (180, 260). The tolerance of a few pixels is needed because ink seldom
    // sits evenly within a glyph's advance and line height.
    EXPECT_NEAR((minX + maxX) / 2.0f, rect.x + rect.w / 2, 3);
    EXPECT_NEAR((minY + maxY) / 2.0f, rect.y + rect.h / 2, 4);
}

TEST_F(RendererTest, MeasureTextFollowsLinesAndSizeTags) {
    ASSERT_TRUE(r->FontsAvailable());
    Vec2 one = r->MeasureText("88", 40, true);
    Vec2 two = r->MeasureText("88\n88", 40, true);
    Vec2 big = r->MeasureText("<size=80>88</size>", 40, true);
    EXPECT_GT(one.x, 0);
    EXPECT_NEAR(two.x, one.x, 0.5f);
    EXPECT_NEAR(two.y, 2 * one.y, 1.0f);
    // A size tag replaces the base size: 80 in place of 40 gives twice the width.
    EXPECT_NEAR(big.x, 2 * one.x, 3.0f);
    EXPECT_GT(r->MeasureText("88", 40, true).x, r->MeasureText("88", 40, false).x);
    // The tag's 40 times a tag scale of 2 gives 80, the same as big. The base size of 20 has no
    // effect on the width because the whole text is inside the tag.
    EXPECT_NEAR(r->MeasureText("<size=40>88</size>", 20, true, 2).x, big.x, 0.5f)
        << "size tags follow the UI scale";
}

TEST(RichTextTest, SplitsLinesAndSizedRuns) {
    // The newline ends the first line, the closed tag gives one run at 20, and the 9 after it goes
    // back to the base size of 40. The last tag opens a run with no text, so the second line has
    // two runs and not three.
    auto lines = gfx::ParseRichText("Best\n<size=20>x</size>9<size=5>", 40);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].runs.size(), 1u);
    EXPECT_EQ(lines[0].runs[0].text, "Best");
    EXPECT_EQ(lines[0].runs[0].px, 40);
    ASSERT_EQ(lines[1].runs.size(), 2u);
    EXPECT_EQ(lines[1].runs[0].text, "x");
    EXPECT_EQ(lines[1].runs[0].px, 20);
    EXPECT_EQ(lines[1].runs[1].text, "9");
    EXPECT_EQ(lines[1].runs[1].px, 40) << "an unclosed tag at the end draws nothing";

    // Anything that is not a well-formed size tag is plain text.
    for (const char* literal :
         {"a<b", "<size=>x", "<size=abc>x", "</size>x", "<size=-3>x", "<size=12"}) {
        // Malformed tags must come back unchanged as one run at the base size, so that nothing of
        // the text is lost.
        auto l = gfx::ParseRichText(literal, 30);
        ASSERT_EQ(l.size(), 1u) << literal;
        ASSERT_EQ(l[0].runs.size(), 1u) << literal;
        EXPECT_EQ(l[0].runs[0].text, literal);
        EXPECT_EQ(l[0].runs[0].px, 30);
    }
}

TEST(RendererSetupTest, MissingFontsAreLoggedAndEverythingElseStillDraws) {
    Log::Reset();
    // Has to be set before the renderer is created, since the fonts are looked for then; the guard
    // lasts until the end of the test.
    ScopedEnv env("PELLIX_FONT_DIR", "/nonexistent/pellix-fonts");
    std::string error;
    auto r = Renderer::CreateHeadless(64, 64, &error);
    ASSERT_TRUE(r) << error;
    EXPECT_FALSE(r->FontsAvailable());
    // One error line is expected to name both font files, so the count must be 1 and not one per
    // font.
    int errors = 0;
    for (const LogLine& l : Log::All()) {
        if (l.level != LogLevel::Error) continue;
        ++errors;
        EXPECT_NE(l.text.find("/nonexistent/pellix-fonts/DejaVuSans.ttf"), std::string::npos)
            << l.text;
        EXPECT_NE(l.text.find("DejaVuSans-Bold.ttf"), std::string::npos) << l.text;
    }
    EXPECT_EQ(errors, 1);

    // Text and a labelled cube are drawn without fonts to show that neither stops the frame. The
    // green rect comes last and must still appear.
    r->BeginFrame(kSky, kSky);
    UiTextDraw t;
    t.text = "12";
    t.rect = {0, 0, 64, 64};
    r->DrawUiText(t);
    CubeDraw c;
    c.color = kRed;
    c.label = "12";
    r->DrawCube(c);
    UiRectDraw d;
    d.rect = {0, 0, 10, 10};
    d.color = kGreen;
    r->DrawUiRect(d);
    r->EndFrame();
    EXPECT_LT(Diff(r->PixelAt(4, 4), kGreen), 0.01f);
    EXPECT_GT(r->MeasureText("12", 40, true).x, 0) << "layouts get an estimate";
}

TEST(RendererSetupTest, BadSizesAndMissingDisplaysFailWithAMessage) {
    // Covers a zero, a negative and an oversized dimension; each must return no renderer and an
    // error that mentions the size.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{20000, 10}}) {
        std::string error;
        EXPECT_FALSE(Renderer::CreateHeadless(w, h, &error));
        EXPECT_NE(error.find("size"), std::string::npos) << error;
    }
    // SDL picks its video driver from this variable, and an unknown name makes opening a window
    // fail even on a machine that has a display.
    ScopedEnv env("SDL_VIDEODRIVER", "pellix-no-such-driver");
    std::string error;
    EXPECT_FALSE(Window::Open("Pellix 3D", 320, 480, &error));
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the prefix.
    EXPECT_EQ(error.rfind("no display could be opened: ", 0), 0u) << error;
}

}  // namespace

namespace {

/// A frame with a little of everything, and one thing in it changed.
struct DrawnScene {
    Color clear = kSky;
    Camera camera;
    float shadow = 0.4f;
    CubeDraw cube;
    // In the default scene drift is the only ambient item. A change to it should show in the
    // signature's ambient part and leave the scene part as it was.
    QuadDraw quad, drift;
    ParticleDraw spark;
    UiRectDraw panel;
    UiTextDraw text;
    DrawnScene() {
        camera.position = {0, 2, -6};
        camera.target = {0, 0, 0};
        cube.color = kRed;
        cube.label = "8";
        quad.center = {0, -0.5f, 0};
        quad.size = {4, 4};
        quad.color = kGreen;
        quad.layer = -1;
        // Copies the quad's size, colour and layer, so it must come after they are set and before
        // the ambient flag is turned on, or quad and drift would not differ as intended.
        drift = quad;
        drift.center = {0, 0, 6};
        drift.ambient = true;
        spark.position = {1, 1, 0};
        spark.color = {1, 1, 0};
        panel.rect = {10, 10, 100, 40};
        panel.color = {1, 1, 1};
        panel.radius = 8;
        text.text = "12";
        text.rect = panel.rect;
        text.fontPx = 20;
    }
    // Camera and shadows are set on each call because the renderer keeps its camera from frame to
    // frame; otherwise a scene drawn earlier could affect this one. The world is flushed before
    // the panel and text are submitted.
    void Draw(Renderer& r) const {
        r.SetCamera(camera);
        r.SetCubeShadows(-0.5f, shadow);
        r.BeginFrame(clear, clear);
        r.DrawQuad(quad);
        r.DrawQuad(drift);
        r.DrawCube(cube);
        r.DrawParticle(spark);
        r.Flush3D();
        r.DrawUiRect(panel);
        r.DrawUiText(text);
        r.EndFrame();
    }
};

// Sends the scene through the same calls as a real frame, but with probing on, and reads the
// signature after probing is off again. The picture shown before stays as it was.
FrameSignature Probe(Renderer& r, const DrawnScene& s) {
    r.SetProbing(true);
    s.Draw(r);
    r.SetProbing(false);
    return r.LastSignature();
}

struct ChangeCase {
    const char* name;
    // A plain function pointer, so the lambdas in the case list must not capture anything.
    void (*change)(DrawnScene&);
    bool ambientOnly;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class RendererProbeTest : public RendererTest, public ::testing::WithParamInterface<ChangeCase> {};

}  // namespace

TEST_F(RendererTest, ProbedFramesDrawNothingAndLeaveNothingQueued) {
    DrawnScene s;
    s.Draw(*r);
    Vec2 centre = r->WorldToScreen(s.cube.position);
    // Exact colours from the drawn frame are kept for comparison. The second scene changes both
    // the background and the cube's place, so a probed frame that drew anything would alter these
    // samples.
    const Color cube = At(centre), corner = r->PixelAt(kW - 3, kH - 3);

    DrawnScene other;
    other.clear = kGreen;
    other.cube.position = {1.5f, 0, 0};
    r->SetProbing(true);
    other.Draw(*r);
    r->DrawCube(Cube({-1.5f, 0, 0}, kGreen));  // queued between probed frames
    r->SetProbing(false);
    EXPECT_EQ(At(centre), cube) << "the shown frame is untouched";
    EXPECT_EQ(r->PixelAt(kW - 3, kH - 3), corner);

    // A drawn frame after probing has only its own items.
    r->BeginFrame(kSky, kSky);
    r->EndFrame();
    EXPECT_LT(Diff(At(r->WorldToScreen({-1.5f, 0, 0})), kSky), 0.01f);
    EXPECT_LT(Diff(At(centre), kSky), 0.01f);
}

namespace {

// SDL's own allocations, counted through its memory hooks (which forward to
// the ones it had, so memory allocated before is freed as before).
struct SdlAllocations {
    // These are static because SDL's hooks are plain function pointers with no user data, which
    // means the lambdas below cannot capture an instance.
    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
    static inline long count = 0;
    SdlAllocations() {
        // The current functions must be fetched before the hooks go in, since the hooks forward to
        // them.
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        // The comma operator counts the request and then returns the original function's result.
        // Frees pass straight through and are not counted.
        SDL_SetMemoryFunctions([](size_t n) { return ++count, malloc_(n); },
                               [](size_t n, size_t k) { return ++count, calloc_(n, k); },
                               [](void* p, size_t n) { return ++count, realloc_(p, n); }, free_);
    }
    ~SdlAllocations() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
};

}  // namespace

// SDL's software renderer filled each blending triangle through a scratch
// image it allocated: tens of thousands of allocations a frame. Translucent
// shapes in the world and on the screen, their feathered rims and soft
// shadows now draw with none.
TEST_F(RendererTest, BlendingShapesAllocateNothingInsideSdl) {
    // Tilted by less than half a degree on two axes, so the quad's edges are not level and it
    // cannot be filled as an even rectangle. At alpha 0.5 it has to be blended.
    QuadDraw glass;
    glass.center = {0, 0, 0};
    glass.size = {3, 2};
    glass.rotation = Quat::Euler({0, 0.4f, 0.2f});
    glass.color = {0.9f, 0.9f, 1, 0.5f};
    glass.cornerRadius = 0.3f;
    UiRectDraw panel;
    panel.rect = {20, 20, 120, 50};
    panel.color = {1, 1, 1, 0.5f};
    panel.radius = 10;
    panel.shadow = 6;
    UiRectDraw veil;  // wider than the screen, as a pop-up's dimming is
    veil.rect = {-40, -40, kW + 80.0f, kH + 80.0f};
    veil.color = {0, 0, 0, 0.4f};
    auto frame = [&] {
        r->BeginFrame(kSky, kSky);
        r->DrawQuad(glass);
        r->Flush3D();
        r->DrawUiRect(veil);
        r->DrawUiRect(panel);
        r->EndFrame();
    };
    frame();  // the queues grow
    // The hooks go in only after a frame has been drawn, so first-time growth is not counted and
    // the two frames that follow must need nothing.
    SdlAllocations hooks;
    frame();
    frame();
    EXPECT_EQ(SdlAllocations::count, 0);
    // A veil of black at alpha 0.4 leaves 0.6 of the sky, for example 0.48 of its 0.80 blue. The
    // sample is near the bottom edge, below the glass.
    EXPECT_LT(Diff(r->PixelAt(kW / 2, kH - 3), Color(kSky.r * 0.6f, kSky.g * 0.6f, kSky.b * 0.6f)), 0.02f)
        << "the veil is drawn";
    // Guards against an allocation count of zero that comes from shapes not being drawn at all.
    EXPECT_GT(Diff(r->PixelAt(kW / 2, kH / 2), r->PixelAt(kW / 2, kH - 3)), 0.05f) << "the glass is drawn";
}

// SDL's software renderer stretched a filtered text through scratch images
// it allocated for each one (and for any reaching past the frame's edge),
// and once it had filled a level, even rectangle it blended the rest of the
// call's opaque triangles through more. Frames of texts drawn before, at
// sizes between their fonts' and partly off the frame, and of opaque panels
// after an even background, now draw with none.
TEST_F(RendererTest, FramesOfKnownTextsAllocateNothingInsideSdl) {
    auto label = [](const char* s, Rect rc, float px) {
        UiTextDraw t;
        t.text = s;
        t.rect = rc;
        t.fontPx = px;
        t.outlinePx = 3;
        t.outlineColor = {0, 0, 0, 1};
        t.shadowPx = 4;
        t.shadowColor = {0, 0, 0, 0.5f};
        return t;
    };
    const UiTextDraw score = label("Score 12,480", {10, 20, 300, 70}, 50);  // its font is 52 px
    // The rect starts at x = 320 and is 120 wide, so it reaches 80 pixels past the right edge of
    // the 360 pixel frame.
    const UiTextDraw edge = label("EDGE", {kW - 40.0f, 120, 120, 60}, 40);
    UiRectDraw square;
    square.rect = {20, 300, 150, 80};
    square.color = kRed;
    UiRectDraw rounded = square;
    rounded.rect.x = 190;
    rounded.radius = 16;
    rounded.color = kGreen;
    // A pop-up's title growing in over a few frames, the same sizes each time.
    auto frame = [&] {
        // The title is drawn at 33.6, 44.8 and 56 pixels in each round. Repeating the same sizes
        // is what lets the later rounds reuse the earlier work.
        for (float grow : {0.6f, 0.8f, 1.0f}) {
            r->BeginFrame(kSky, kSky);
            r->DrawUiRect(square);
            r->DrawUiRect(rounded);
            r->DrawUiText(score);
            r->DrawUiText(edge);
            UiTextDraw title = label("PAUSED", {60, 440, 240, 80}, 56 * grow);
            r->DrawUiText(title);
            r->EndFrame();
        }
    };
    frame();  // texts, queues and the layers texts are composed in are made,
    frame();  // and every target has had each of its layers drawn onto it
    SdlAllocations hooks;
    frame();
    frame();
    EXPECT_EQ(SdlAllocations::count, 0);
    // Ten pixels in from the panel's left side at half its height, well away from the 16 pixel
    // corners.
    EXPECT_LT(Diff(r->PixelAt(200, 340), kGreen), 0.02f) << "the rounded panel is drawn";
    EXPECT_LT(Diff(r->PixelAt(30, 340), kRed), 0.02f);
    int ink = 0;
    for (int y = 20; y < 90; ++y)
        for (int x = 10; x < 310; ++x) ink += r->PixelAt(x, y).r > 0.9f;
    EXPECT_GT(ink, 200) << "the score's white glyphs show";
}

// Every label lays itself out each frame, at whatever size an animation
// gives it: a size met before measures nothing with the font again, and a
// text that only changes size renders only the images of new font sizes.
TEST_F(RendererTest, TextsGrowingAgainMakeNothingNew) {
    UiTextDraw t;
    t.text = "<size=30>x</size>GO\nagain";
    t.rect = {20, 100, 320, 200};
    auto grow = [&] {
        // Runs through 21 sizes from 30 to 37.4 in steps of 0.37, most of them not whole numbers,
        // as an animation would.
        for (int i = 0; i <= 20; ++i) {
            t.fontPx = 30 + i * 0.37f;
            r->BeginFrame(kSky, kSky);
            r->DrawUiText(t);
            r->EndFrame();
            r->MeasureText(t.text, t.fontPx, true);
        }
    };
    grow();
    const std::uint64_t made = r->TextsMade();
    // Shows that the counter does move, so that the equal counts below mean something.
    EXPECT_GT(made, 0u);
    grow();
    // Drawing and measuring at sizes already met must leave the counter exactly where it was.
    EXPECT_EQ(r->TextsMade(), made);
    t.text = "GO";
    grow();
    EXPECT_EQ(r->TextsMade(), made) << "its runs were all met before";
}

// A window shows decoration's changes at a low rate: it has to know which
// UI items are decoration.
TEST_F(RendererTest, ProbedUiItemsSayWhetherTheyAreDecoration) {
    DrawnScene s;
    s.panel.ambient = true;
    const FrameSignature f = Probe(*r, s);
    // Only the panel and the text are listed as UI items, in the order they were drawn; the
    // world's items are not among them.
    ASSERT_EQ(f.ui.size(), 2u);
    EXPECT_TRUE(f.ui[0].ambient) << "the panel";
    EXPECT_FALSE(f.ui[1].ambient) << "the text";
    s.panel.ambient = false;
    s.text.ambient = true;
    const FrameSignature g = Probe(*r, s);
    EXPECT_FALSE(g.ui[0].ambient);
    EXPECT_TRUE(g.ui[1].ambient);
    EXPECT_EQ(g.scene, f.scene) << "being decoration changes no pixel";
}

TEST_P(RendererProbeTest, AnyVisibleChangeChangesTheSignature) {
    const DrawnScene base;
    const FrameSignature before = Probe(*r, base);
    // Repeated probes must agree, or the differences tested below could be mere noise.
    EXPECT_EQ(Probe(*r, base), before) << "the same frame sums up the same";
    DrawnScene changed;
    GetParam().change(changed);
    const FrameSignature after = Probe(*r, changed);
    if (GetParam().ambientOnly) {
        // An ambient change must stay out of the scene part, so that the caller can tell
        // decoration from a change that matters.
        EXPECT_EQ(after.scene, before.scene);
        EXPECT_NE(after.ambient, before.ambient);
    } else {
        EXPECT_NE(after.scene, before.scene);
    }
}

// Each case alters one input of the default scene. Some, such as moving the cube by 0.0001, are
// far smaller than a pixel, so the signature has to follow the submitted values and not what can
// be seen.
INSTANTIATE_TEST_SUITE_P(
    Changes, RendererProbeTest,
    ::testing::Values(
        ChangeCase{"CubeNudged", [](DrawnScene& s) { s.cube.position.x += 1e-4f; }, false},
        ChangeCase{"CubeTurned", [](DrawnScene& s) { s.cube.rotation = Quat::Euler({0, 1, 0}); }, false},
        ChangeCase{"CubeLabel", [](DrawnScene& s) { s.cube.label = "16"; }, false},
        ChangeCase{"CubeFading", [](DrawnScene& s) { s.cube.alpha = 0.99f; }, false},
        ChangeCase{"CubeOutline", [](DrawnScene& s) { s.cube.outlineWidth = 3; }, false},
        ChangeCase{"QuadColour", [](DrawnScene& s) { s.quad.color.g -= 0.01f; }, false},
        ChangeCase{"SparkMoved", [](DrawnScene& s) { s.spark.position.y += 0.01f; }, false},
        ChangeCase{"PanelFill", [](DrawnScene& s) { s.panel.fillAmount = 0.5f; }, false},
        ChangeCase{"TimerText", [](DrawnScene& s) { s.text.text = "11"; }, false},
        ChangeCase{"TextColour", [](DrawnScene& s) { s.text.color.a = 0.5f; }, false},
        ChangeCase{"CameraMoved", [](DrawnScene& s) { s.camera.position.z -= 0.01f; }, false},
        ChangeCase{"Shadows", [](DrawnScene& s) { s.shadow = 0.5f; }, false},
        ChangeCase{"Clear", [](DrawnScene& s) { s.clear = kGreen; }, false},
        ChangeCase{"AmbientDrift", [](DrawnScene& s) { s.drift.center.x += 0.01f; }, true}),
    [](const ::testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.name); });

namespace {

// Row by row, so pixel (x, y) is at index y * w + x; the tests below compute the same index and
// must use the same width.
std::vector<Color> Pixels(const Renderer& r, int w, int h) {
    std::vector<Color> out;
    out.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(r.PixelAt(x, y));
    return out;
}

/// UI items of every kind the bounds have to cover.
struct BoundsCase {
    const char* name;
    UiRectDraw rect;
    UiTextDraw text;
    // Chooses which of the two items is drawn; the other keeps its defaults and is ignored.
    bool isText;
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

// Outline and shadow reach past the glyphs, which themselves may reach past the rect, so the
// bounds have to allow for all three.
UiTextDraw Text(const char* s, Rect rc, float px, TextAlign align, float outline, float shadow) {
    UiTextDraw t;
    t.text = s;
    t.rect = rc;
    t.fontPx = px;
    t.align = align;
    t.outlinePx = outline;
    t.outlineColor = {0, 0, 0, 1};
    t.shadowPx = shadow;
    t.shadowColor = {0, 0, 0, 0.5f};
    return t;
}

UiRectDraw Box(Rect rc, float radius, float shadow, float border) {
    UiRectDraw d;
    d.rect = rc;
    d.color = {1, 1, 0.2f, 1};
    d.radius = radius;
    d.shadow = shadow;
    d.borderWidth = border;
    d.borderColor = {0.2f, 0.2f, 0.2f, 1};
    return d;
}

class RendererBoundsTest : public RendererTest, public ::testing::WithParamInterface<BoundsCase> {};

}  // namespace

// A window redraws only the place a changed UI item may reach: every pixel
// the item changes lies inside the bounds the probe gives it.
TEST_P(RendererBoundsTest, ProbedBoundsHoldEveryPixelTheItemTouches) {
    const BoundsCase& c = GetParam();
    auto draw = [&](bool with) {
        r->BeginFrame(kSky, kGreen);
        if (with && c.isText) r->DrawUiText(c.text);
        if (with && !c.isText) r->DrawUiRect(c.rect);
        r->EndFrame();
        return Pixels(*r, kW, kH);
    };
    // The background is the same both times, so a pixel that differs between the two pictures was
    // touched by the item.
    const auto without = draw(false), with = draw(true);
    r->SetProbing(true);
    r->BeginFrame(kSky, kGreen);
    if (c.isText) r->DrawUiText(c.text);
    if (!c.isText) r->DrawUiRect(c.rect);
    r->EndFrame();
    r->SetProbing(false);
    // Only one UI item was submitted, so the entry read below is that item's.
    ASSERT_EQ(r->LastSignature().ui.size(), 1u);
    const Rect b = r->LastSignature().ui[0].bounds;
    int touched = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (with[static_cast<size_t>(y) * kW + x] == without[static_cast<size_t>(y) * kW + x]) continue;
            ++touched;
            // A pixel counts as outside when its centre, half a pixel further on, is outside the
            // bounds. With bounds from 40 to 140, pixel 39 has its centre at 39.5 and is outside,
            // 139 is inside, and 140 is outside again.
            if (x < b.x - 0.5f || y < b.y - 0.5f || x > b.x + b.w - 0.5f || y > b.y + b.h - 0.5f) ++outside;
        }
    // An item that drew nothing would pass the bounds check trivially.
    EXPECT_GT(touched, 0);
    EXPECT_EQ(outside, 0) << "of " << touched << " pixels, bounds " << b.x << "," << b.y << " " << b.w << "x" << b.h;
}

// Several texts are larger than their rects, for example 60 pixel text in a 40 pixel box and two
// lines of 40 in a height of 20. Bounds taken from the rect alone would fail on them.
INSTANTIATE_TEST_SUITE_P(
    Items, RendererBoundsTest,
    ::testing::Values(
        BoundsCase{"Plain", Box({40, 50, 100, 60}, 0, 0, 0), {}, false},
        BoundsCase{"ShadowedRounded", Box({40, 50, 100, 60}, 20, 24, 3), {}, false},
        BoundsCase{"Centred", {}, Text("12", {100, 100, 40, 40}, 60, TextAlign::Center, 0, 0), true},
        BoundsCase{"OutlinedShadowedLeft", {}, Text("Wgjy", {30, 200, 10, 10}, 48, TextAlign::Left, 5, 8), true},
        BoundsCase{"RightTwoLines", {}, Text("SHOP\nnow", {50, 300, 250, 20}, 40, TextAlign::Right, 3, 4), true},
        BoundsCase{"SizeTags", {}, Text("x<size=90>9</size>", {100, 450, 50, 50}, 30, TextAlign::Center, 2, 0),
                   true},
        BoundsCase{"Star", {}, Text("\u2605", {150, 550, 35, 35}, 35, TextAlign::Center, 0, 0), true}),
    [](const ::testing::TestParamInfo<BoundsCase>& p) { return std::string(p.param.name); });

TEST_F(RendererTest, ARedrawnRegionMatchesTheWholeFrameAndLeavesTheRestAlone) {
    DrawnScene before;
    DrawnScene after;
    after.text.text = "13";
    after.panel.color = {1, 0.5f, 0.5f, 1};
    // The whole changed frame is drawn first as the reference for what the region must show.
    after.Draw(*r);
    const auto whole = Pixels(*r, kW, kH);

    before.Draw(*r);
    const auto old = Pixels(*r, kW, kH);
    // The panel and the text share a rect from (10, 10) to (110, 50), and the region leaves 5
    // pixels around it. The two scenes differ nowhere else, so the region holds the whole change.
    const Rect region{5, 5, 110, 50};
    // Must come before the frame it limits. The full scene is then submitted as usual, and the
    // renderer confines the drawing.
    r->RedrawOnly(region);
    after.Draw(*r);
    const auto redrawn = Pixels(*r, kW, kH);
    int inside = 0, changedOutside = 0, wrongInside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            size_t i = static_cast<size_t>(y) * kW + x;
            // The right and bottom edges are excluded, so the region covers x from 5 to 114 and y
            // from 5 to 54, which is 5500 pixels.
            bool in = x >= region.x && y >= region.y && x < region.x + region.w && y < region.y + region.h;
            if (in) {
                ++inside;
                wrongInside += redrawn[i] != whole[i];
            } else {
                changedOutside += redrawn[i] != old[i];
            }
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(wrongInside, 0) << "inside the region it is the whole frame's picture";
    EXPECT_EQ(changedOutside, 0) << "outside it the last frame stays";
    // If both scenes looked alike, the comparisons above would pass without any redraw.
    EXPECT_NE(old, whole) << "the change shows at all";

    // With no finished frame to draw over, the frame is drawn whole.
    r->RedrawOnly(region);
    ASSERT_TRUE(r->SetSamples(1, nullptr));  // drops the finished frame
    // The region was asked for but there is no longer a picture to keep outside it, so this frame
    // must come out complete, equal to the plain one drawn next.
    before.Draw(*r);
    const auto afterDrop = Pixels(*r, kW, kH);
    before.Draw(*r);
    EXPECT_EQ(afterDrop, Pixels(*r, kW, kH));
}

// Opaque triangles are drawn without blending and fully transparent ones not
// at all; neither may change what ends on top.
TEST_F(RendererTest, OpaqueAndTranslucentShapesStillDrawInCallOrder) {
    auto box = [&](Rect rc, Color c) {
        UiRectDraw d;
        d.rect = rc;
        d.color = c;
        r->DrawUiRect(d);
    };
    r->BeginFrame(kSky, kSky);
    // The boxes are offset so that each sample meets a different stack: (60, 60) has only red,
    // (100, 100) green over red, (200, 200) all three, and (300, 300) only blue.
    box({40, 40, 200, 200}, kRed.WithAlpha(0.5f));
    box({80, 80, 200, 200}, kGreen);                   // over the red, opaque
    box({120, 120, 200, 200}, Color(0, 0, 1, 0.5f));   // over the green, half
    box({0, 0, kW, kH}, Color(1, 1, 1, 0));            // nothing at all
    r->EndFrame();
    // Ordinary alpha blending over an opaque colour. Half blue over the sky gives (0.05, 0.15,
    // 0.90).
    auto mix = [](Color top, Color under) {
        return Color(top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
                     top.b * top.a + under.b * (1 - top.a));
    };
    EXPECT_LT(Diff(r->PixelAt(60, 60), mix(kRed.WithAlpha(0.5f), kSky)), 0.02f);
    EXPECT_LT(Diff(r->PixelAt(100, 100), kGreen), 0.01f) << "the opaque box covers the red";
    EXPECT_LT(Diff(r->PixelAt(200, 200), mix(Color(0, 0, 1, 0.5f), kGreen)), 0.02f)
        << "the half-blue one lies over the green";
    EXPECT_LT(Diff(r->PixelAt(300, 300), mix(Color(0, 0, 1, 0.5f), kSky)), 0.02f);
    // Only the fully transparent white box covers this corner, so the sky must be unchanged there.
    EXPECT_LT(Diff(r->PixelAt(kW - 3, 5), kSky), 0.01f);
}
