/*
 * Plays real merges on a test board and checks what the player sees of them: the number on the
 * sliding cubes, the pop, the floating points and combo texts, and the particle burst. The fixture
 * starts a game, a test places cubes and steps frames, and the feedback is read at a chosen moment
 * of the effect, so the number of frames run before a check matters. The last two tests do the
 * same for the landing mark and for the hand that shows before the first shot.
 */
#include "board_fixture.h"
#include "fake_services.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render_components.h"
#include "game/board/landing_guide.h"
#include "game/board/merge_feedback.h"
#include "game/board/shot_hint.h"

using namespace pellix;
using pellix::testing::BoardTest;

namespace {

// Puts a test into a running game whose pop-up requests go to an empty function, so a new record
// reached by a merge opens nothing over the board.
class MergeFeedbackTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        pellix::testing::FakeServices::Install();
        gm->hooks.loadPopup = [](const std::string&, bool) {};
        gm->Play();
        Frames(20);
        fb = gm->Feedback;
        ASSERT_NE(fb, nullptr);
    }
    // Copies the texts into strings, keeping the order in which ShownTexts fills the array. Tests
    // rely on that order: the points come before the combo label of the same merge.
    std::vector<std::string> Texts() const {
        MergeFeedback::Shown shown[16];
        int n = fb->ShownTexts(shown, 16);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.emplace_back(shown[i].text);
        return out;
    }
    /// Runs frames until a merge has made a new cube, at most `limit`.
    Block* UntilMerged(int limit = 120) {
        // A merge takes two cubes off the list and adds one, so 3 cubes become 1 during the slide
        // and 2 at the end, when 2 + 1 equals the count taken here. Call this while the pair is
        // still listed; a count taken during the slide is never matched.
        size_t before = gm->Blocks().size();
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            if (gm->MergingBlocks().empty() && gm->Blocks().size() + 1 == before) return gm->Blocks().back();
        }
        // The limit passed without a merge, so callers check for null before they use the cube.
        return nullptr;
    }
    MergeFeedback* fb = nullptr;
};

TEST_F(MergeFeedbackTest, APairKeepsItsNumberAsItSlidesAndTheNewCubePopsWithABurstAndItsPoints) {
    gm->RestoreBlock({1, 0.5f, 0}, {0, 0, 0}, 3);
    gm->RestoreBlock({1, 1.52f, 0}, {0, 0, 0}, 3);
    // Counts cubes, not frames: a sliding pair adds 2 a frame, so passing 10 takes at least six
    // frames.
    int slideFrames = 0;
    // The pair leaves the board's list as it starts to slide; the new cube joins it.
    for (int i = 0; i < 60 && gm->Blocks().size() != 1; ++i) {
        Frames(1);
        for (Block* b : gm->MergingBlocks()) {
            ++slideFrames;
            EXPECT_EQ(b->Renderer->label, "16");
            EXPECT_FLOAT_EQ(b->Renderer->labelAlpha * b->Renderer->alpha, 1) << "a merging cube is never blank";
        }
    }
    ASSERT_GT(slideFrames, 10) << "the pair slid together over several frames";
    ASSERT_EQ(gm->Blocks().size(), 1u);
    Block* made = gm->Blocks()[0];
    EXPECT_EQ(made->Renderer->label, "32");

    // Early enough that the pop, the points and the burst are all still running. The points equal
    // the new cube's number: two 16s make a 32 and show +32.
    Frames(3);
    EXPECT_GT(fb->PopScale(*made), 1.05f);
    EXPECT_GT(made->Renderer->size.x, made->BodySize.x * 1.05f) << "the pop is drawn";
    EXPECT_EQ(Texts(), std::vector<std::string>{"+32"});
    ASSERT_EQ(GPoolManager::instance()->SpawnedCount(fb->Burst), 1);
    // Instances given back to the pool are inactive, so the active check keeps the search to a
    // burst in use.
    for (const auto& o : gm->gameObject().world().objects()) {
        auto* ps = o->activeInHierarchy() ? o->GetComponent<engine::ParticleSystem>() : nullptr;
        if (ps && o->name() == "MergeBurst") {
            EXPECT_EQ(ps->startColor, made->Renderer->color) << "the burst takes the new cube's colour";
            ASSERT_FALSE(ps->palette.empty());
            EXPECT_EQ(ps->palette[0], made->Renderer->color);
            EXPECT_GT(ps->ParticleCount(), 0);
        }
    }

    // The margin of 0.05 s puts the check just past the end of the pop; the texts and the burst
    // last longer and get their own wait below.
    Seconds(fb->popSeconds + 0.05f);
    EXPECT_FLOAT_EQ(fb->PopScale(*made), 1);
    EXPECT_EQ(made->Renderer->size, made->BodySize) << "the punch ends at the cube's own size";
    Seconds(1.5f);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(GPoolManager::instance()->SpawnedCount(fb->Burst), 0) << "the burst went back to the pool";
}

TEST_F(MergeFeedbackTest, AChainShowsAComboLabelFromItsSecondMerge) {
    // A 4 lies under two 2s. The 2s merge first into a 4 for +4, and that cube then merges with
    // the one below into an 8 for +8, which is the second merge of the combo.
    gm->RestoreBlock({-2, 0.5f, 0}, {0, 0, 0}, 1);
    gm->RestoreBlock({-2, 1.52f, 0}, {0, 0, 0}, 0);
    gm->RestoreBlock({-2, 2.54f, 0}, {0, 0, 0}, 0);
    ASSERT_NE(UntilMerged(), nullptr);
    EXPECT_EQ(Texts(), std::vector<std::string>{"+4"}) << "a first merge has no combo";
    ASSERT_NE(UntilMerged(), nullptr);
    std::vector<std::string> texts = Texts();
    // Searched for rather than compared as a whole list, because the +4 of the first merge may
    // still be floating. The combo label is added last, so it is at the back.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "+8"), texts.end());
    EXPECT_EQ(texts.back(), "COMBO \u00d72");
}

TEST_F(MergeFeedbackTest, TheComboLabelGrowsWithTheComboSoundsAndStopsWhereTheyDo) {
    Block* made = gm->CurrentInitBlock();
    ASSERT_NE(made, nullptr);
    struct Case {
        int combo;
        const char* label;  // nullptr: none
    };
    // Combo 1 gives the points alone, and 2 to 5 may grow. 6 and 12 lie past the last size step
    // and must be drawn as large as 5, while their text still counts on.
    const Case cases[] = {{1, nullptr}, {2, "COMBO \u00d72"}, {3, "COMBO \u00d73"}, {5, "COMBO \u00d75"},
                          {6, "COMBO \u00d76"}, {12, "COMBO \u00d712"}};
    float lastPx = 0, pxAt5 = 0;
    for (const Case& c : cases) {
        // Texts of the previous case would otherwise be counted in with this one.
        fb->Clear();
        // Called directly, so that any combo count can be tried without playing the merges that
        // lead to it. The waiting cube merely stands in as the merged one.
        fb->OnMerge(*made, {0, 3, 0}, 64, c.combo);
        Seconds(0.2f);  // past the swell as it appears
        MergeFeedback::Shown shown[16];
        int n = fb->ShownTexts(shown, 16);
        ASSERT_EQ(n, c.label ? 2 : 1) << "combo " << c.combo;
        EXPECT_STREQ(shown[0].text, "+64");
        if (!c.label) continue;
        EXPECT_STREQ(shown[1].text, c.label);
        EXPECT_GE(shown[1].px, lastPx) << "combo " << c.combo;
        lastPx = shown[1].px;
        if (c.combo == 5) pxAt5 = shown[1].px;
        if (c.combo > 5) {
            EXPECT_FLOAT_EQ(shown[1].px, pxAt5) << "five combo sounds, five sizes";
        }
    }
    EXPECT_GT(pxAt5, fb->comboPx);
}

TEST_F(MergeFeedbackTest, ACubeDealtAgainWhileItsPopRunsIsDrawnAtItsOwnSize) {
    gm->RestoreBlock({1, 0.5f, 0}, {0, 0, 0}, 3);
    gm->RestoreBlock({1, 1.52f, 0}, {0, 0, 0}, 3);
    Block* made = UntilMerged();
    ASSERT_NE(made, nullptr);
    Frames(2);
    // The pop has to be running at the restart, or the check below would pass without a scale to
    // reset.
    ASSERT_GT(made->Renderer->size.x, made->BodySize.x);
    // A new game returns every cube to the pool and deals from it again.
    gm->Restart();
    StateManager::instance()->CloseAllNow();
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        // Searches the world instead of the board's list, because the waiting cube is not in that
        // list and may be the very instance whose pop was cut short.
        for (const auto& o : gm->gameObject().world().objects()) {
            Block* b = o->activeInHierarchy() ? o->GetComponent<Block>() : nullptr;
            if (b) {
                EXPECT_EQ(b->Renderer->size, b->BodySize) << "frame " << i;
            }
        }
    }
}

TEST_F(MergeFeedbackTest, TheLandingMarkSitsOnTheCubeUnderTheWaitingOneOrOnTheFloor) {
    auto* guide = gm->gameObject().world().FindObjectOfType<LandingGuide>();
    ASSERT_NE(guide, nullptr);
    gm->RestoreBlock({1, 0.5f, 0}, {0, 0, 0}, 3);
    gm->RestoreBlock({-1, 0.5f, 0}, {0, 0, 0}, 5);
    gm->RestoreBlock({-1, 1.5f, 0}, {0, 0, 0}, 4);
    Seconds(1);
    ASSERT_EQ(gm->Blocks().size(), 3u);
    // LandingY gives the height of a cube's centre, not of its underside, so half a cube is added
    // to whatever it rests on.
    const float half = guide->cubeSize / 2;
    float single = 0, stack = 0;  // the tops of the two columns' highest cubes
    for (Block* b : gm->Blocks()) {
        float y = b->transform().position().y + half;
        if (b->transform().position().x > 0) single = std::max(single, y);
        else stack = std::max(stack, y);
    }
    ASSERT_NEAR(stack - single, 1, 0.05f);
    struct Case {
        float x, restsOn;
    };
    // Two upright cubes overlap while their centres are less than one cube size apart. With a size
    // of 1, x 1.8 is 0.8 from the single cube and rests on it, while 2.4 is 1.4 away and reaches
    // the floor.
    const Case cases[] = {
        {1, single},     // right over the single cube
        {1.8f, single},  // overlapping its edge
        {-1, stack},     // over the stack of two
        {2.4f, 0},       // past the single cube: the floor
    };
    for (const Case& c : cases) EXPECT_NEAR(guide->LandingY(c.x), c.restsOn + half, 0.01f) << "x " << c.x;

    // A cube turned by 45° reaches half·√2 up and sideways: the mark sits on
    // its corner from as far off as that reach, and beyond it on the floor.
    Block* turned = nullptr;
    for (Block* b : gm->Blocks())
        if (b->transform().position().x > 0) turned = b;
    // With half at 0.5 the reach is about 0.707, so the mark leaves the corner at x = 1 + 0.5 +
    // 0.707, about 2.207. The two checks lie 0.02 on either side: about 1.707 high before it and
    // 0.5 after it.
    const float reach = half * std::sqrt(2.0f);
    // No frame runs between this and the checks, so physics cannot tip the cube off its corner
    // first.
    turned->transform().SetPosition({1, 0.5f, 0});
    turned->transform().SetLocalEulerAngles({0, 0, 45});
    EXPECT_NEAR(guide->LandingY(1 + (half + reach) - 0.02f), 0.5f + reach + half, 0.01f) << "at its reach";
    EXPECT_NEAR(guide->LandingY(1 + (half + reach) + 0.02f), half, 0.01f) << "past it";

    ShootAt(OffsetFor(2.4f));
    Frames(1);
    EXPECT_FALSE(guide->Showing()) << "no mark while no cube can be shot";
    Seconds(1);
    EXPECT_TRUE(guide->Showing());
    EXPECT_NEAR(guide->transform().position().x, gm->CurrentInitBlock()->transform().position().x, 1e-4f);
}

// Does not start the game in its set-up, because the test has to see the board before Play.
class ShotHintTest : public BoardTest {};

TEST_F(ShotHintTest, TheHandShowsOnTheFirstGameUntilTheFirstShotAndNeverAgain) {
    // Looks the hand up on each call, so no pointer is kept across the Boot further down.
    auto hint = [this] { return gm->gameObject().world().FindObjectOfType<ShotHint>(); };
    ASSERT_NE(hint(), nullptr);
    EXPECT_FALSE(hint()->Showing()) << "not before the game has started";
    gm->Play();
    Frames(30);
    EXPECT_TRUE(hint()->Showing());
    StateManager::instance()->LoadPopup("Pause", false);
    Frames(30);
    EXPECT_FALSE(hint()->Showing()) << "a pop-up over the pit hides the hand";
    StateManager::instance()->CloseAllNow();
    Frames(2);
    ASSERT_TRUE(hint()->Showing());
    ShootAt(0);
    Seconds(1);
    // Makes sure a new cube is waiting, so that the missing hand is due to the shot already made
    // and not to an empty launcher.
    ASSERT_NE(gm->CurrentInitBlock(), nullptr);
    EXPECT_FALSE(hint()->Showing()) << "the next cube comes without the hand";

    Boot();  // the next launch, on the same progress
    gm->Play();
    Frames(30);
    EXPECT_FALSE(hint()->Showing()) << "the first shot is stored with the progress";
}

}  // namespace
