// JSON from outside the game (a server's answer, the files in the data folder,
// a recording someone sent) may nest without end. Every door refuses text
// nested deeper than the game could use, with a reason, and the game goes on:
// copying or printing such a value would overflow the stack.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/json_read.h"
#include "engine/log.h"
#include "game/board/game_manager.h"
#include "game/persistence/save_game_manager.h"
#include "game/replay/replay.h"
#include "game/services/firebase_remote_config_mgr.h"
#include "platform/event_log.h"
#include "platform/firebase.h"
#include "platform/local_ad_network.h"
#include "services_fixture.h"

namespace pellix::testing {
namespace {

std::string Deep(std::size_t depth = 1000000) { return std::string(depth, '[') + std::string(depth, ']'); }

/// The kept log line that holds `part`, or "".
std::string LogLineWith(const std::string& part) {
    for (const auto& l : engine::Log::All())
        if (l.text.find(part) != std::string::npos) return l.text;
    return "";
}

// A recording whose end line matches its bytes, so that only its start is at fault.
std::string Recording(const std::string& header) {
    std::string body = std::string(ReplayFormat::kMagic) + " " + std::to_string(ReplayFormat::kVersion) +
                       "\n" + header + "\n";
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : body) h = (h ^ c) * 0x100000001b3ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return body + "end 0 " + hex + "\n";
}

class OutsideJsonTest : public ServicesTest {
protected:
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
};

TEST_F(OutsideJsonTest, EveryDoorRefusesTextNestedAMillionDeep) {
    const std::string deepValue = R"({"TimeBetween2IntersGeneral": )" + Deep() + "}";
    // An answer may hold 1 MiB: half a million levels fit.
    const std::string deepAnswer = R"({"TimeBetween2IntersGeneral": )" + Deep(500000) + "}";
    struct Door {
        const char* name;
        /// Feeds the deep text through the door; the refusal it gave.
        std::function<std::string()> refusal;
        const char* says;
    };
    const Door doors[] = {
        {"ads file",
         [&] {
             std::string error;
             EXPECT_FALSE(platform::LocalAdConfig::FromJson(R"({"fill": )" + Deep() + "}", error));
             return error;
         },
         "nested deeper than 64"},
        {"remote answer",
         [&] {
             Write("answer.json", deepAnswer);
             options.platform.remoteConfigSource = (dir_ / "answer.json").string();
             Boot();
             Settle();
             EXPECT_TRUE(engine::Log::Contains("Load Config Failed."));
             EXPECT_FALSE(std::filesystem::exists(dir_ / platform::firebase::RemoteConfig::kActiveFile))
                 << "a refused answer is not kept";
             EXPECT_EQ(Services::Get().TimeBetween2IntersGeneral(), 30.0);
             return platform::firebase::RemoteConfig::LastFetchError();
         },
         "nested deeper than 64"},
        {"stored remote-config.json",
         [&] {
             Write(platform::firebase::RemoteConfig::kActiveFile, deepValue);
             options.platform.remoteConfigSource.clear();
             Boot();
             Settle();
             EXPECT_EQ(Services::Get().TimeBetween2IntersGeneral(), 30.0);
             return LogLineWith("nested deeper");
         },
         "remote-config.json: the answer is nested deeper than 64"},
        {"replay header",
         [&] {
             std::istringstream in(Recording(
                 R"({"build":"0.1.0","seed":1,"wallClockMs":0,"prefs":[],"files":{},"launch":)" + Deep() + "}"));
             std::string error;
             EXPECT_FALSE(ReplayFormat::Read(in, "0.1.0", error));
             return error;
         },
         "nested deeper than 64"},
        {"events line",
         [&] {
             Write(platform::EventLog::kFileName, Deep() + "\n" + R"({"sink":"test","name":"kept"})" + "\n");
             Boot();
             auto events = platform::EventLog::Last(100);
             EXPECT_EQ(events.size(), 1u) << "the deep line is skipped";
             EXPECT_EQ(events.empty() ? nlohmann::json() : events.front()["name"], "kept");
             return LogLineWith("nested deeper");
         },
         "events.jsonl that is nested deeper than 64"},
        {"save data",
         [&] {
             std::string error;
             EXPECT_FALSE(SaveGameManager::ParseJsonText(R"({"_keys": )" + Deep() + "}", error));
             return error;
         },
         "nested deeper than 64"},
        {"board snapshot",
         [&] {
             nlohmann::ordered_json out;
             std::string error;
             EXPECT_FALSE(GameManager::ParseSnapshot(R"({"blocks": )" + Deep() + "}", out, error));
             return error;
         },
         "nested deeper than 64"},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.name);
        engine::Log::Reset();
        app_.reset();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const std::string said = door.refusal();
        EXPECT_NE(said.find(door.says), std::string::npos) << said.substr(0, 300);

    }
}

TEST(JsonDepthTest, OnlyBracketsOutsideStringsCount) {
    struct Case {
        std::string text;
        bool deeper;
    };
    const Case cases[] = {
        {std::string(64, '[') + std::string(64, ']'), false},
        {std::string(65, '[') + std::string(65, ']'), true},
        {R"(["[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["])", false},
        // An escaped quote does not end the string; the brackets after it are still in it.
        {"[\"\\\"" + std::string(70, '{') + "\"]", false},
        // Closing brackets lower the depth again: wide is not deep.
        {[] {
             std::string s = "[";
             for (int i = 0; i < 1000; ++i) s += "[[]],";
             return s + "0]";
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        EXPECT_EQ(engine::json::NestsDeeperThan(c.text, 64), c.deeper);
        std::string error;
        EXPECT_EQ(engine::json::Parse(c.text, error).has_value(), !c.deeper) << error;
    }
}

}  // namespace
}  // namespace pellix::testing
