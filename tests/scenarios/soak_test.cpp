// Whole seeded games played by a simple policy, checking at every frame what
// must always hold on the board.

#include "board_fixture.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/time.h"
#include "tools/aim_policy.h"

using namespace pellix;
using pellix::testing::BoardTest;

using SoakTest = BoardTest;

namespace {

// PELLIX_SOAK_SEEDS="1-50" (or "3,7,11") soaks more games in one process than
// CI has time for.
std::vector<std::uint64_t> SoakSeeds() {
    const char* env = std::getenv("PELLIX_SOAK_SEEDS");
    if (!env || !*env) return {11, 12};
    std::vector<std::uint64_t> seeds;
    std::stringstream in(env);
    for (std::string part; std::getline(in, part, ',');) {
        const auto dash = part.find('-');
        const std::uint64_t from = std::stoull(part.substr(0, dash));
        const std::uint64_t to = dash == std::string::npos ? from : std::stoull(part.substr(dash + 1));
        for (std::uint64_t s = from; s <= to; ++s) seeds.push_back(s);
    }
    return seeds;
}

}  // namespace

TEST_F(SoakTest, SeededGamesKeepTheBoardSound) {
    for (std::uint64_t seed : SoakSeeds()) {
        // Each game starts from a new player's folder: progress stored by
        // the game before (coins, the piggy bank, the best score) opens other
        // pop-ups, whose coin bursts draw from the same random stream as the
        // deal, and the same seed would then deal other cubes.
        app_.reset();
        dir_ = pellix::testing::TempDir("pellix-soak");
        Boot(seed);
        gm->Play();
        std::map<std::pair<Block*, Block*>, int> touchingEqual;  // frames two equal cubes rested side by side
        // Frames since a merge put each cube on the board (-1: it was shot):
        // a merged cube appears where the pair met and may push a neighbour
        // aside for a moment, which is not one cube passing into another.
        std::map<Block*, int> sinceMerge;
        int shots = 0;
        while (!gm->IsFinish() && shots < 400) {
            AnswerPrompts(*gm);
            if (gm->CurrentInitBlock() && gm->CurrentInitBlock()->CanShoot()) {
                ShootAtWorldX(ChooseAimX(*gm));
                ++shots;
            }
            for (int f = 0; f < 40 && !gm->IsFinish(); ++f) {
                Frames(1);
                const auto& blocks = gm->Blocks();
                std::map<Block*, int> seen;
                for (Block* b : blocks) {
                    auto it = sinceMerge.find(b);
                    seen[b] = it == sinceMerge.end() ? (b->IsShooting() ? -1 : 0)
                                                     : (it->second < 0 ? -1 : it->second + 1);
                }
                sinceMerge.swap(seen);
                auto justMerged = [&](Block* b) {
                    int n = sinceMerge[b];
                    return n >= 0 && n < 60;
                };
                for (Block* b : blocks) {
                    engine::Vec3 p = b->transform().position();
                    ASSERT_GT(p.y, 0.3f) << "seed " << seed << ": a cube sank through the floor";
                    ASSERT_LT(std::fabs(p.x), 2.65f) << "seed " << seed << ": a cube left the pit";
                    ASSERT_NEAR(p.z, 0, 1e-4) << "seed " << seed;
                    ASSERT_FALSE(b->IsMatching()) << "a merging cube is still on the board list";
                }
                for (size_t i = 0; i < blocks.size(); ++i)
                    for (size_t j = i + 1; j < blocks.size(); ++j) {
                        Block* a = blocks[i];
                        Block* b = blocks[j];
                        engine::Vec3 d = a->transform().position() - b->transform().position();
                        // Unit cubes come no closer than face to face unless
                        // one went into the other.
                        if (!justMerged(a) && !justMerged(b)) {
                            ASSERT_GT(std::hypot(d.x, d.y), 0.85f)
                                << "seed " << seed << ": a cube went into another";
                        }
                        if (a->Index() != b->Index() || a->IsShooting() || b->IsShooting()) continue;
                        bool faceToFace = (std::fabs(d.x) < 1.01f && std::fabs(d.y) < 0.5f) ||
                                          (std::fabs(d.y) < 1.01f && std::fabs(d.x) < 0.5f);
                        // A prompt that stops the game's time (the compliment for a
                        // new highest number) holds every merge until it closes.
                        int& n = touchingEqual[{a, b}];
                        if (engine::Time::timeScale() > 0) n = faceToFace ? n + 1 : 0;
                        ASSERT_LT(n, 30) << "seed " << seed << ": two equal cubes touch without merging";
                    }
            }
        }
        EXPECT_GT(gm->Score(), 0) << "seed " << seed;
        EXPECT_TRUE(gm->IsFinish() || shots == 400) << "seed " << seed;
    }
}
