// The explorer finds what it is there to find, and the seeds CI runs cover
// every pop-up with every invariant holding.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/launch.h"
#include "app/replay_runner.h"
#include "app/state_dump.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "game/persistence/game_data.h"
#include "game/screens/finger.h"
#include "game/replay/replay.h"
#include "game/screens/state_manager.h"
#include "temp_dir.h"
#include "tools/explorer.h"

using namespace pellix;

namespace {

std::string Explain(const explore::Result& r) {
    std::ostringstream s;
    s << r.invariant << ": " << r.detail << "\n";
    for (const std::string& l : r.lastSteps) s << "  " << l << "\n";
    return s.str();
}

}  // namespace

// Faults planted from outside the game at one step; each must stop the run at
// once, under the invariant it breaks, with a report and the launch's recording.
TEST(ExplorerTest, APlantedFaultStopsTheRunUnderItsInvariant) {
    struct Plant {
        const char* what;
        std::function<bool(GameApp&)> plant;  // true once planted
        const char* invariant;
    };
    const std::vector<Plant> plants = {
        {"coins written behind the game's back",
         [](GameApp&) {
             engine::Preferences::SetInt("diamond", GameData::GetGem() + 7);
             return true;
         },
         "the ledger balances"},
        {"an error in the log",
         [](GameApp&) {
             engine::Log::Error("planted");
             return true;
         },
         "no error"},
        {"time held with nothing on screen",
         [](GameApp&) {
             StateManager* sm = StateManager::instance();
             if (!sm || !sm->ShowingPopups().empty()) return false;
             sm->HoldTime("planted", true);
             return true;
         },
         "no lock"},
        {"every button of the top pop-up switched off",
         [](GameApp&) {
             StateManager* sm = StateManager::instance();
             if (!sm || sm->ShowingPopups().empty()) return false;
             for (engine::ui::Button* b : ReachableButtonsOnTop()) b->gameObject().SetActive(false);
             return true;
         },
         "no lock"},
    };
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.what);
        pellix::testing::TempDir out{"pellix-explore"};
        explore::Options o;
        o.seed = 3;
        o.steps = 400;
        o.outDir = out.string();
        int plantedAt = -1;
        o.beforeStep = [&](GameApp& app, int step) {
            if (plantedAt < 0 && step >= 20 && p.plant(app)) plantedAt = step;
        };
        explore::Result r = explore::Run(o);
        ASSERT_GE(plantedAt, 0) << "the fault was never planted";
        ASSERT_FALSE(r.ok) << "the planted fault went unseen";
        EXPECT_EQ(r.invariant, p.invariant) << Explain(r);
        // Seen by the checks after the step it was planted before, or (time
        // held takes a frame to show in the time scale) the next one.
        EXPECT_LE(r.steps, plantedAt + 2) << "found late: " << Explain(r);
        ASSERT_FALSE(r.reportPath.empty());
        std::ifstream report(r.reportPath);
        std::stringstream text;
        text << report.rdbuf();
        EXPECT_NE(text.str().find(p.invariant), std::string::npos) << text.str();
        EXPECT_TRUE(std::filesystem::exists(r.replayPath)) << r.replayPath;
    }
}

// The seeds `make test` explores (chosen so that together they enter every
// pop-up and tap every button): nothing breaks, and the coverage holds.
TEST(ExplorerTest, TheCiSeedsEnterEveryPopupAndBreakNothing) {
    explore::Coverage all;
    for (std::uint64_t seed : {1u, 2u, 6u, 7u}) {
        explore::Options o;
        o.seed = seed;
        o.steps = 2000;
        explore::Result r = explore::Run(o);
        EXPECT_TRUE(r.ok) << "seed " << seed << ": " << Explain(r);
        all.screens.insert(r.coverage.screens.begin(), r.coverage.screens.end());
        all.tapped.insert(r.coverage.tapped.begin(), r.coverage.tapped.end());
        all.adverts.insert(r.coverage.adverts.begin(), r.coverage.adverts.end());
        all.catalogue = r.coverage.catalogue;
        for (const auto& [k, n] : r.coverage.checks) all.checks[k] += n;
    }
    const std::string table = explore::CoverageTable(all);
    EXPECT_NE(table.find("screens entered: 17 of 17"), std::string::npos) << table;
    EXPECT_EQ(all.tapped.size(), all.catalogue.size()) << table;
}

// What the explorer did replays to the same game: the replay of its last
// launch ends in the state the run ended in.
TEST(ExplorerTest, ItsLastLaunchReplaysToTheSameState) {
    pellix::testing::TempDir out{"pellix-explore"};
    explore::Options o;
    o.seed = 27;
    o.steps = 600;
    o.outDir = out.string();
    explore::Result r = explore::Run(o);
    ASSERT_TRUE(r.ok) << Explain(r);
    std::ifstream in(r.lastRecording, std::ios::binary);
    std::string error;
    auto replay = ReplayFormat::Read(in, PELLIX_VERSION, error);
    ASSERT_TRUE(replay) << error;
    std::string replayed;
    std::ostringstream sink;
    GameOptions options;
    options.gameServices = true;
    int status = ReplayRunner::Run(*replay, options, "", {}, sink, sink, RecordedGameServices,
                                   [&](GameApp& app) {
                                       nlohmann::ordered_json end = DumpState(app);
                                       for (const char* k : {"realtime", "sounds", "haptics"}) end.erase(k);
                                       replayed = end.dump();
                                   });
    ASSERT_EQ(status, 0) << sink.str();
    EXPECT_EQ(replayed, r.finalState);
}
