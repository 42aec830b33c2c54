#include "board_fixture.h"
#include "fake_services.h"

#include "game/audio_ui/audio_system.h"
#include "game/board/constant.h"
#include "game/persistence/game_data.h"

#include <cmath>
#include <nlohmann/json.hpp>

using namespace pellix;
using pellix::testing::BoardTest;

namespace {

class MatchingTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        services = &pellix::testing::FakeServices::Install();
        services->postHighestIndex = [this](int i) { posted.push_back(i); };
        gm->hooks.loadPopup = [this](const std::string& n, bool) { popups.push_back(n); };
        gm->Play();
        Frames(20);
    }
    /// Shoots the waiting cube, set to `index`, straight down at world x.
    void ShootIndexAt(int index, float x) {
        gm->CurrentInitBlock()->SetIndex(index);
        ShootAt(OffsetFor(x));
    }
    Block* Only() {
        EXPECT_EQ(gm->Blocks().size(), 1u);
        return gm->Blocks().empty() ? nullptr : gm->Blocks()[0];
    }
    /// Names of the events sent, in order.
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (const auto& e : services->events) names.push_back(e.first);
        return names;
    }
    pellix::testing::FakeServices* services = nullptr;
    std::vector<int> posted;
    std::vector<std::string> popups;
};

}  // namespace

TEST_F(MatchingTest, RestingEqualNeighboursMergeExactlyOnceAtTheLowerPlace) {
    gm->RestoreBlock({1, 0.5f, 0}, {0, 0, 0}, 3);
    gm->RestoreBlock({1, 1.52f, 0}, {0, 0, 0}, 3);
    AudioSystem::TakeRequested();
    Seconds(1);
    Block* b = Only();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Index(), 4);
    EXPECT_NEAR(b->transform().position().x, 1, 0.02f);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.02f) << "the result takes the lower cube's place";
    EXPECT_EQ(gm->Score(), 32);
    std::vector<std::string> combos;
    for (const auto& s : AudioSystem::TakeRequested())
        if (s.rfind("combo", 0) == 0) combos.push_back(s);
    EXPECT_EQ(combos, std::vector<std::string>{"combo00"}) << "one pairing, though both report every step";
}

TEST_F(MatchingTest, MergedCubeMergesAgainAtOnceInAChain) {
    gm->RestoreBlock({-2, 0.5f, 0}, {0, 0, 0}, 1);
    gm->RestoreBlock({-2, 1.52f, 0}, {0, 0, 0}, 0);
    gm->RestoreBlock({-2, 2.54f, 0}, {0, 0, 0}, 0);
    Seconds(1.5f);
    Block* b = Only();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Index(), 2);
    EXPECT_EQ(gm->Score(), 4 + 8);
    EXPECT_EQ(gm->ComboCount(), 2);
}

TEST_F(MatchingTest, GoldCubeJoinsWhatItTouchesFirst) {
    gm->RestoreBlock({0, 0.5f, 0}, {0, 0, 0}, 4);  // 32
    gm->UseGoldHint();
    ASSERT_TRUE(gm->CurrentInitBlock()->IsGold());
    ShootAt(0);
    Seconds(1.5f);
    Block* b = Only();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Index(), 5) << "gold on 32 gives 64";
    EXPECT_FALSE(b->IsGold());
    EXPECT_EQ(gm->Score(), 64);
}

TEST_F(MatchingTest, TwoGoldCubesNeitherMergeNorLandEachOther) {
    gm->UseGoldHint();
    ShootAt(OffsetFor(-1));
    Seconds(1.0f);
    gm->UseGoldHint();
    ShootAt(OffsetFor(-1));
    Seconds(0.25f);
    ASSERT_EQ(gm->Blocks().size(), 2u);
    EXPECT_TRUE(gm->Blocks()[1]->IsShooting()) << "gold on gold is no landing";
    Seconds(1.5f);
    ASSERT_EQ(gm->Blocks().size(), 2u);
    EXPECT_TRUE(gm->Blocks()[0]->IsGold());
    EXPECT_TRUE(gm->Blocks()[1]->IsGold());
    EXPECT_FALSE(gm->Blocks()[1]->IsShooting()) << "the one-second window ended it";
    EXPECT_EQ(gm->Score(), 0);
}

TEST_F(MatchingTest, PlainLandingResetsTheComboAPairingLandingDoesNot) {
    gm->RestoreBlock({-2, 0.5f, 0}, {0, 0, 0}, 0);
    gm->RestoreBlock({0, 0.5f, 0}, {0, 0, 0}, 3);
    gm->RestoreBlock({2, 0.5f, 0}, {0, 0, 0}, 5);
    Seconds(0.5f);
    ShootIndexAt(3, 0);  // pairs with its landing contact
    Seconds(1.0f);
    EXPECT_EQ(gm->ComboCount(), 1);
    ShootIndexAt(4, 0);  // lands on the new 32... and pairs again
    Seconds(1.0f);
    EXPECT_EQ(gm->ComboCount(), 2) << "well-aimed shots keep the combo going";
    ShootIndexAt(2, -2);  // 8 on a 2: a wasted shot
    Seconds(1.0f);
    EXPECT_EQ(gm->ComboCount(), 0);
}

TEST_F(MatchingTest, NewRecordsPostTheIndexAndPromptFromFiveHundredTwelve) {
    gm->hooks.canShowRating = [] { return false; };
    gm->RestoreBlock({-1, 0.5f, 0}, {0, 0, 0}, 6);
    gm->RestoreBlock({-1, 1.52f, 0}, {0, 0, 0}, 6);
    Seconds(1);
    EXPECT_EQ(gm->HighestIndex(), 7);
    EXPECT_EQ(posted, std::vector<int>{7});
    EXPECT_EQ(GameData::HighestNumberIndex(), 7) << "the highest number ever is kept";
    EXPECT_TRUE(popups.empty()) << "the first 256 opens no prompt";
    EXPECT_FALSE(gm->DisableTouch());

    gm->RestoreBlock({0.03f, 0.5f, 0}, {0, 0, 0}, 7);
    Seconds(1);
    EXPECT_EQ(gm->HighestIndex(), 8);
    EXPECT_EQ(Events(), std::vector<std::string>{"first512"});
    EXPECT_EQ(popups, std::vector<std::string>{"Compliment"});
    EXPECT_TRUE(gm->DisableTouch());
}

TEST_F(MatchingTest, RatingPromptWinsWhenItMayShowAndHugeRecordsSendNoEvent) {
    gm->hooks.canShowRating = [] { return true; };
    gm->RestoreBlock({-1, 0.5f, 0}, {0, 0, 0}, 15);
    gm->RestoreBlock({-1, 1.52f, 0}, {0, 0, 0}, 15);
    Seconds(1);
    EXPECT_EQ(gm->HighestIndex(), 16);
    EXPECT_TRUE(Events().empty()) << "no first-event past 65536";
    EXPECT_EQ(popups, std::vector<std::string>{"Rating"});
}

TEST_F(MatchingTest, CoinCubeHandsItsCoinOnWhenItMergesOrExplodes) {
    std::vector<engine::Vec3> coins;
    gm->hooks.hudCoinToPiggyBank = [&](engine::Vec3 p) { coins.push_back(p); };
    gm->RestoreBlock({-2, 0.5f, 0}, {0, 0, 0}, 2);
    Block* w = gm->CurrentInitBlock();
    w->OnInit(2, true);
    w->SetCanShoot(true);
    ShootAt(OffsetFor(-2));
    Seconds(1);
    EXPECT_EQ(coins.size(), 1u) << "merging hands the coin on";
    Block* c = gm->CurrentInitBlock();
    c->OnInit(4, true);
    c->SetCanShoot(true);
    ShootAt(OffsetFor(2));
    Seconds(1);
    ASSERT_EQ(gm->Blocks().size(), 2u);
    gm->TerminateBlock(gm->Blocks()[1]);
    EXPECT_EQ(coins.size(), 2u) << "so does an explosion";
    EXPECT_FALSE(gm->Blocks()[0]->HasCoin());
}

// A cube on its way out (exploding, or half of a merge) is spoken for: a
// neighbour touching it must not pair with it, and it must not linger on the
// pairing list where a later contact could still complete a pair with it.
TEST_F(MatchingTest, ACubeBeingRemovedNeverPairsAgain) {
    gm->RestoreBlock({-2, 0.5f, 0}, {0, 0, 0}, 1);
    gm->RestoreBlock({0, 0.5f, 0}, {0, 0, 0}, 1);
    gm->RestoreBlock({2, 0.5f, 0}, {0, 0, 0}, 1);
    ASSERT_EQ(gm->Blocks().size(), 3u);
    Block* gone = gm->Blocks()[0];
    Block* waiting = gm->Blocks()[1];
    Block* late = gm->Blocks()[2];
    engine::Log::Reset();

    // The contacts are delivered by hand so that the order is the one that
    // used to go wrong: the survivor reports the exploding cube first...
    gm->TerminateBlock(gone);
    waiting->OnTriggerStay(*gone->BlockTrigger);
    EXPECT_EQ(waiting->MatchBlock(), nullptr) << "paired with a cube that is exploding";
    // ...and a cube that reported before it was removed leaves the list with it.
    late->OnTriggerStay(*waiting->BlockTrigger);
    ASSERT_EQ(gm->MatchingBlocks(), std::vector<Block*>{late});
    gm->TerminateBlock(late);
    EXPECT_TRUE(gm->MatchingBlocks().empty());
    waiting->OnTriggerStay(*late->BlockTrigger);
    EXPECT_TRUE(gm->MergingBlocks().empty());

    Seconds(1);
    EXPECT_EQ(gm->Score(), 0);
    ASSERT_EQ(gm->Blocks().size(), 1u);
    EXPECT_EQ(gm->Blocks()[0]->Index(), 1);
    for (const auto& l : engine::Log::All()) EXPECT_NE(l.text, "Unknown Despawn Object");
}

// Cubes that have reported partners but not yet been paired (each named a
// different one) are still waiting when a new game clears the board: the
// cubes go back to the pool, and the waiting list must go with them, or a
// later report pairs the two pooled cubes and returns them to the pool again.
TEST_F(MatchingTest, ANewGameForgetsCubesWaitingToPair) {
    // Restored in this order, so that the two waiting cubes lie deepest in the
    // pool and the new game's cubes are made from the others.
    gm->RestoreBlock({-2, 0.5f, 0}, {0, 0, 0}, 1);
    gm->RestoreBlock({2, 0.5f, 0}, {0, 0, 0}, 1);
    for (float x : {-1.f, 0.f, 1.f}) gm->RestoreBlock({x, 0.5f, 0}, {0, 0, 0}, 5 + static_cast<int>(x) * 2);
    ASSERT_EQ(gm->Blocks().size(), 5u);
    Block* a = gm->Blocks()[0];
    Block* b = gm->Blocks()[1];
    Block* other = gm->Blocks()[2];
    b->OnTriggerStay(*a->BlockTrigger);
    other->SetIndex(1);
    a->OnTriggerStay(*other->BlockTrigger);
    other->SetIndex(3);
    ASSERT_EQ(gm->MatchingBlocks(), (std::vector<Block*>{b, a}));
    engine::Log::Reset();

    gm->Restart();
    EXPECT_TRUE(gm->MatchingBlocks().empty()) << "pooled cubes still wait to pair";
    gm->RestoreBlock({0, 0.5f, 0}, {0, 0, 0}, 3);
    gm->RestoreBlock({0, 1.52f, 0}, {0, 0, 0}, 3);
    Seconds(1);
    ASSERT_EQ(gm->Blocks().size(), 1u);
    EXPECT_EQ(gm->Blocks()[0]->Index(), 4);
    EXPECT_EQ(gm->Score(), 32) << "only the new game's pair scored";
    for (const auto& l : engine::Log::All()) EXPECT_NE(l.text, "Unknown Despawn Object");
}

// A waiting cube that names a new partner is paired on that report: two
// waiting cubes that come to name each other merge, whichever reports last,
// instead of touching for ever because each finds itself already listed.
TEST_F(MatchingTest, WaitingCubesThatComeToNameEachOtherMerge) {
    for (float x : {-2.f, 0.f, 2.f}) gm->RestoreBlock({x, 0.5f, 0}, {0, 0, 0}, 1);
    ASSERT_EQ(gm->Blocks().size(), 3u);
    Block* a = gm->Blocks()[0];
    Block* b = gm->Blocks()[1];
    Block* c = gm->Blocks()[2];
    // Delivered by hand in the order that left such a pair waiting: each of
    // the two is listed while it names another cube, then they name each
    // other.
    a->OnTriggerStay(*b->BlockTrigger);
    b->OnTriggerStay(*c->BlockTrigger);
    ASSERT_EQ(gm->MatchingBlocks(), (std::vector<Block*>{a, b}));
    b->OnTriggerStay(*a->BlockTrigger);
    EXPECT_EQ(gm->MergingBlocks().size(), 2u) << "the pair naming each other was not merged";
    EXPECT_TRUE(gm->MatchingBlocks().empty());

    Seconds(1);
    ASSERT_EQ(gm->Blocks().size(), 2u);
    EXPECT_EQ(gm->Score(), 8);
    int merged = 0;
    for (Block* k : gm->Blocks()) merged += k->Index() == 2;
    EXPECT_EQ(merged, 1);
}

// At the top of the number range the score and every cube's text stay finite
// and the board stays storable; cubes at the last index no longer merge.
TEST_F(MatchingTest, TopOfTheRangeKeepsScoreAndBoardFinite) {
    const int top = Constant::MAX_INDEX;
    gm->RestoreBlock({1, 0.5f, 0}, {0, 0, 0}, top - 1);
    gm->RestoreBlock({1, 1.52f, 0}, {0, 0, 0}, top - 1);
    gm->RestoreBlock({-1, 0.5f, 0}, {0, 0, 0}, top);
    gm->RestoreBlock({-1, 1.52f, 0}, {0, 0, 0}, top);
    Seconds(1);
    ASSERT_EQ(gm->Blocks().size(), 3u) << "the pair below the top merged, the pair at the top did not";
    for (Block* b : gm->Blocks()) {
        EXPECT_EQ(b->Index(), top);
        for (const engine::CubeRenderer* t : b->texts) EXPECT_EQ(t->label, "2.14E301");
    }
    EXPECT_TRUE(std::isfinite(gm->Score()));
    gm->SaveGame(false);
    nlohmann::ordered_json back;
    std::string why;
    EXPECT_TRUE(GameManager::ParseSnapshot(GameData::GetGameData(), back, why)) << why;
}

// The cube a merge keeps in place may have been pressed a little into the
// cube under it (a shove, a heavy pile). While its partner slides in, the
// cube under it eases out the way a cube of its weight allows; it is not
// ploughed aside along the floor.
TEST_F(MatchingTest, CubeUnderAMergeIsNotPloughedAside) {
    struct Press {
        float offset, sink, tilt;  // of the staying cube over the one under it
    };
    for (const Press& p : {Press{0.33f, 0.08f, -3}, Press{0.33f, 0.08f, -1}, Press{0.33f, 0.08f, 1},
                           Press{0.33f, 0.08f, 3}, Press{0.03f, 0.06f, 3}}) {
        SCOPED_TRACE(::testing::Message() << "offset " << p.offset << " sink " << p.sink << " tilt " << p.tilt);
        Boot();
        gm->Play();
        Frames(20);
        gm->RestoreBlock({-2.1f, 0.5f, 0}, {0, 0, 0}, 7);
        gm->RestoreBlock({-1.08f, 0.5f, 0}, {0, 0, 0}, 5);
        gm->RestoreBlock({-1.08f + p.offset, 1.5f - p.sink, 0}, {0, 0, p.tilt}, 2);
        gm->RestoreBlock({-0.03f, 1.5f, 0}, {0, 0, 0}, 2);
        gm->RestoreBlock({0.0f, 0.5f, 0}, {0, 0, 0}, 8);
        Block* under = gm->Blocks()[1];
        const float x0 = under->transform().position().x;
        Seconds(1);
        EXPECT_EQ(gm->Blocks().size(), 4u) << "the pair merged";
        EXPECT_NEAR(under->transform().position().x, x0, 0.03f);
    }
}
