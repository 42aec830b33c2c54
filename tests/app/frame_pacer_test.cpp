// The window draws a frame only when it shows something new: a change of
// the UI in a small place redraws that place, decoration alone (the
// backdrop, a twinkling star) is drawn at a low rate, anything else (or a
// lost picture) is drawn whole at once.

#include <gtest/gtest.h>

#include "app/frame_pacer.h"

namespace pellix::testing {
namespace {

using Draw = FramePacer::Draw;
using Item = engine::FrameSignature::Item;

// The size of each test frame. kPanel covers exactly this area, so a change to it touches the
// whole screen, while kOffScreen lies outside it.
constexpr int kW = 540, kH = 960;

// Builds the signature of one frame from the three things the tests vary: the scene behind the UI,
// its decoration and the UI items. The scene value mixes base with each item's hash in order, so
// base 1 with kPanel alone gives 1000003 * 31 + 1 = 31000094. The ambient value is left out of it,
// so two frames that differ only in decoration keep the same scene value.
engine::FrameSignature Frame(uint64_t base, uint64_t ambient, std::vector<Item> ui) {
    engine::FrameSignature f;
    f.base = base;
    f.ambient = ambient;
    f.ui = std::move(ui);
    f.width = kW;
    f.height = kH;
    f.scene = base * 1000003;
    for (const Item& i : f.ui) f.scene = f.scene * 31 + i.hash;
    return f;
}

// Each item is a hash and a rectangle given as x, y, width and height. kBigStar encloses kStar
// with 10 pixels to spare on every side, so the union of the two is kBigStar's own rectangle.
// kCounter is far from both.
const Item kPanel{1, {0, 0, 540, 960}}, kStar{2, {100, 200, 40, 40}}, kBigStar{3, {90, 190, 60, 60}},
    kCounter{4, {400, 20, 100, 50}}, kOffScreen{5, {-200, -200, 50, 50}};

// One pacer runs through the whole sequence, so each expectation depends on the frames before it.
// Inserting or reordering a step changes what the later ones are compared with.
TEST(FramePacerTest, DrawsWhatChangedAndNothingMore) {
    FramePacer p;
    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel, kStar}), 0.0).kind, Draw::Whole) << "the first frame";
    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel, kStar}), 0.016).kind, Draw::None);
    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel, kStar}), 30.0).kind, Draw::None)
        << "a screen at rest is not drawn again";

    // The region has to cover the old star as well as the new one: x 100 to 140 joined with 90 to
    // 150 gives x 90 and width 60.
    Draw twinkle = p.Decide(Frame(1, 10, {kPanel, kBigStar}), 30.016);
    ASSERT_EQ(twinkle.kind, Draw::Region) << "the star grew";
    ASSERT_EQ(twinkle.count, 1);
    EXPECT_EQ(twinkle.regions[0].x, 90);
    EXPECT_EQ(twinkle.regions[0].w, 60) << "its old place and its new one";

    // An item that is gone has no new rectangle, so the region is the place it last held,
    // kBigStar's, which starts at y 190.
    Draw gone = p.Decide(Frame(1, 10, {kPanel}), 30.033);
    ASSERT_EQ(gone.kind, Draw::Region) << "the star went out";
    ASSERT_EQ(gone.count, 1);
    EXPECT_EQ(gone.regions[0].y, 190);

    Draw two = p.Decide(Frame(1, 10, {kPanel, kStar, kCounter}), 30.05);
    ASSERT_EQ(two.kind, Draw::Region) << "a star and the counter came, far apart";
    ASSERT_EQ(two.count, 2);
    EXPECT_EQ(two.regions[0].x, 100);
    EXPECT_EQ(two.regions[1].x, 400);

    // Same rectangles as kStar and kCounter but other hashes: a change of content without any
    // movement must be noticed too.
    const Item kCounter2{6, {400, 20, 100, 50}}, kStar2{7, {100, 200, 40, 40}};
    Draw both = p.Decide(Frame(1, 10, {kPanel, kStar2, kCounter2}), 30.055);
    ASSERT_EQ(both.kind, Draw::Region) << "both changed in place, the panel between them did not";
    EXPECT_EQ(both.count, 2);

    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel, kStar2, kCounter2, kOffScreen}), 30.06).kind, Draw::None)
        << "nothing of it on screen";
    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel, kStar2, kCounter2, kOffScreen}), 30.07).kind, Draw::None);

    EXPECT_EQ(p.Decide(Frame(1, 10, {kStar}), 30.1).kind, Draw::Whole) << "the panel went: most of the screen";
    EXPECT_EQ(p.Decide(Frame(2, 10, {kStar}), 30.2).kind, Draw::Whole) << "a cube moved";
    EXPECT_EQ(p.Decide(Frame(3, 10, {kStar}), 30.21).kind, Draw::Whole) << "and goes on moving";

    // Only the width differs from the frame before, so the size alone forces the whole redraw.
    engine::FrameSignature resized = Frame(3, 10, {kStar});
    resized.width = 600;
    EXPECT_EQ(p.Decide(resized, 30.22).kind, Draw::Whole);

    // The next frame equals the last one drawn and would give None. Invalidate makes it Whole
    // once, and the repeat after it is None again.
    p.Invalidate();
    EXPECT_EQ(p.Decide(resized, 30.23).kind, Draw::Whole) << "the picture was lost";
    EXPECT_EQ(p.Decide(resized, 30.24).kind, Draw::None);
}

TEST(FramePacerTest, DecorationAloneIsDrawnAtALowRate) {
    FramePacer p;
    // The limit is inclusive: a millisecond before step nothing is drawn, at exactly step the
    // frame is. At 10.0 plenty of time has passed, but the ambient value is still 13, so time
    // alone draws nothing.
    const double step = FramePacer::kAmbientSeconds;
    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel}), 0.0).kind, Draw::Whole);
    EXPECT_EQ(p.Decide(Frame(1, 11, {kPanel}), 0.016).kind, Draw::None);
    EXPECT_EQ(p.Decide(Frame(1, 12, {kPanel}), step - 0.001).kind, Draw::None);
    EXPECT_EQ(p.Decide(Frame(1, 13, {kPanel}), step).kind, Draw::Whole);
    EXPECT_EQ(p.Decide(Frame(1, 13, {kPanel}), 10.0).kind, Draw::None);

    // A star drawn between decoration frames keeps the decoration's time.
    EXPECT_EQ(p.Decide(Frame(1, 14, {kPanel, kStar}), 10.1).kind, Draw::Whole) << "due";
    EXPECT_EQ(p.Decide(Frame(1, 15, {kPanel, kBigStar}), 10.2).kind, Draw::Region);
    // The wait is counted from the whole frame at 10.1, not from the star's region at 10.2. Had
    // the region restarted it, the frame at 10.1 + step would still be None.
    EXPECT_EQ(p.Decide(Frame(1, 16, {kPanel, kBigStar}), 10.1 + step - 0.01).kind, Draw::None);
    EXPECT_EQ(p.Decide(Frame(1, 16, {kPanel, kBigStar}), 10.1 + step).kind, Draw::Whole);
}

// A twinkling star alone is shown a few times a second, not sixty; any
// other change is drawn at once and brings the star up to date with it.
TEST(FramePacerTest, TwinklingDecorationAloneIsDrawnAtALowRate) {
    // The third field marks an item as decoration, which puts its changes under the low rate. The
    // items in the test above leave it out, and their changes are drawn at once.
    const Item star{20, {100, 200, 40, 40}, true}, grown{21, {90, 190, 60, 60}, true},
        shrunk{22, {110, 210, 20, 20}, true}, far{23, {400, 700, 30, 30}, true};
    const double rate = FramePacer::kAmbientUiSeconds, frame = 1.0 / 60;
    FramePacer p;
    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel, star}), 0.0).kind, Draw::Whole);
    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel, grown}), frame).kind, Draw::None) << "too soon";
    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel, shrunk}), 2 * frame).kind, Draw::None);

    // The union is taken with the star last drawn, not with the last one passed in. The grown star
    // was never shown, so its x of 90 plays no part; the shrunk one lies inside the first star,
    // which leaves x 100 and width 40.
    Draw due = p.Decide(Frame(1, 10, {kPanel, shrunk}), rate);
    ASSERT_EQ(due.kind, Draw::Region) << "the star as it is now, over the one shown";
    ASSERT_EQ(due.count, 1);
    EXPECT_EQ(due.regions[0].x, 100);
    EXPECT_EQ(due.regions[0].w, 40);
    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel, shrunk}), rate + frame).kind, Draw::None);

    // Only two frames after the last drawing the star alone would have to wait, but the counter
    // lets both through, as two separate regions.
    Draw counter = p.Decide(Frame(1, 10, {kPanel, grown, kCounter}), rate + 2 * frame);
    ASSERT_EQ(counter.kind, Draw::Region) << "the counter is not decoration: drawn at once, the star with it";
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel, star, kCounter}), rate + 3 * frame).kind, Draw::None)
        << "the star alone again, just after a frame was drawn";
    // The drawing at rate + 2 * frame restarted the star's wait, so by now rate + frame has passed
    // and the star is due again.
    EXPECT_EQ(p.Decide(Frame(1, 10, {kPanel, far, kCounter}), 2 * rate + 3 * frame).kind, Draw::Region);

    EXPECT_EQ(p.Decide(Frame(2, 10, {kPanel, star, kCounter}), 2 * rate + 4 * frame).kind, Draw::Whole)
        << "a cube moved: at once";
    EXPECT_EQ(p.Decide(Frame(3, 10, {kPanel, grown, kCounter}), 2 * rate + 5 * frame).kind, Draw::Whole)
        << "and with it the star, every frame";
}

}  // namespace
}  // namespace pellix::testing
