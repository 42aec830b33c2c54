// The recording format: what is written reads back the same, and a file that
// is not a whole recording of this build is refused with its reason.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/app_paths.h"
#include "game/persistence/base64.h"
#include "game/persistence/save_game_manager.h"
#include "game/scenes/game_app.h"
#include "game/replay/replay.h"
#include "temp_dir.h"

namespace pellix {
namespace {

namespace fs = std::filesystem;

// Most tests take the text that Write returns, edit or cut it as a string, and pass it to Read.
// Read expects build "0.1.0", which is also Write's default, so a refusal comes from the edit and
// not from the build.
class ReplayFormatTest : public ::testing::Test {
protected:
    /// A small recording: a start with every kind of value, and frames with
    /// every kind of event and runs of eventless frames.
    std::string Write(const std::string& build = "0.1.0") {
        ReplayStart s;
        s.build = build;
        s.seed = 12345678901234ULL;
        s.wallClockMs = 1798000000123;
        s.prefs = {{"coins", 250}, {"volume", 0.3f}, {"gameData", std::string("{\"score\":4}")},
                   {"odd", std::string("\xff\xfe not text")}};
        // The length is given because the second value starts with a zero byte; built from the
        // bare literal, the string would end there and be empty.
        s.files = {{"notes", std::string("abc\n")}, {"save", std::string("\0\x01\x02", 3)}};
        const std::string path = (dir_ / "g.pxr").string();
        std::string error;
        auto w = ReplayWriter::Create(path, s, error);
        EXPECT_TRUE(w) << error;
        // Thirty equal frames without events should fold into one entry with a repeat count.
        for (int i = 0; i < 30; ++i) w->Frame(1.0f / 60.0f);
        // Events wait for the next Frame call and belong to that frame. The six events from here
        // on therefore land in the first frame of 0.016702, which keeps it apart from the second
        // one of the same length.
        w->Event({ReplayEvent::Kind::Down, {540.25f, 1200}});
        w->Event({ReplayEvent::Kind::Move, {0.1f, -3}});
        w->Event({ReplayEvent::Kind::Up});
        ReplayEvent key{ReplayEvent::Kind::Key};
        key.text = "escape";
        w->Event(key);
        ReplayEvent cmd{ReplayEvent::Kind::Command};
        // Spaces and a percent sign have to be escaped in the file, so this command shows that
        // escaping is undone exactly.
        cmd.text = "place 3 -1 0.5 100%";
        w->Event(cmd);
        w->Event({ReplayEvent::Kind::Background});
        w->Frame(0.016702f);
        w->Frame(0.016702f);
        w->Frame(0.25f);
        // No frame follows this event, so it ends up in the trailing list instead of in a frame.
        w->Event({ReplayEvent::Kind::Quit});
        EXPECT_TRUE(w->Finish());
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::optional<Replay> Read(const std::string& text, std::string& error) {
        std::istringstream in(text);
        return ReplayFormat::Read(in, "0.1.0", error);
    }
    pellix::testing::TempDir dir_{"pellix-replay"};
};

TEST_F(ReplayFormatTest, WhatIsWrittenReadsBackExactly) {
    std::string text = Write();
    std::string error;
    auto r = Read(text, error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->start.seed, 12345678901234ULL);
    EXPECT_EQ(r->start.wallClockMs, 1798000000123);
    ASSERT_EQ(r->start.prefs.size(), 4u);
    EXPECT_EQ(r->start.prefs[0].second, 250);
    EXPECT_EQ(r->start.prefs[1].second.get<float>(), 0.3f);
    // These bytes are not valid UTF-8 and cannot stand in JSON text as they are, so the format has
    // to carry them in another form and restore them.
    EXPECT_EQ(r->start.prefs[3].second, std::string("\xff\xfe not text"));
    EXPECT_EQ(r->start.files[1].second, std::string("\0\x01\x02", 3));

    EXPECT_FALSE(r->cutShort);
    // 30 equal frames, one with the events, one more of 0.016702 and one of 0.25 make 33 frames in
    // four entries.
    ASSERT_EQ(r->FrameCount(), 33);
    ASSERT_EQ(r->frames.size(), 4u) << "a run of eventless frames is one entry";
    EXPECT_EQ(r->frames[0].delta, 1.0f / 60.0f) << "the headless frame time, bit for bit";
    EXPECT_EQ(r->frames[0].repeat, 30);
    EXPECT_TRUE(r->frames[0].events.empty());
    const auto& events = r->frames[1].events;
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].position, (engine::Vec2{540.25f, 1200}));
    EXPECT_EQ(events[1].position, (engine::Vec2{0.1f, -3}));
    EXPECT_EQ(events[3].text, "escape");
    EXPECT_EQ(events[4].text, "place 3 -1 0.5 100%");
    EXPECT_EQ(events[5].kind, ReplayEvent::Kind::Background);
    EXPECT_EQ(r->frames[1].delta, 0.016702f);
    EXPECT_EQ(r->frames[3].delta, 0.25f);
    ASSERT_EQ(r->trailing.size(), 1u);
    EXPECT_EQ(r->trailing[0].kind, ReplayEvent::Kind::Quit);
    // Thirty headless frames fit on one line.
    EXPECT_NE(text.find("*30\n"), std::string::npos) << text;
}

TEST_F(ReplayFormatTest, AnythingButAWholeRecordingOfThisBuildIsRefused) {
    const std::string good = Write();
    std::string flipped = good;
    // One letter changes while the length and the number of frames stay the same, so the count on
    // the end line still agrees and the hash has to reveal the change.
    flipped[flipped.find("d540.25")] = 'm';
    std::string version = good;
    // Both strings have the same length, so nothing but the version number in the first line
    // differs.
    version.replace(0, std::string("pellix-replay 2").size(), "pellix-replay 1");
    std::string afterEnd = good + "f 16702\n";
    struct Case {
        const char* name;
        std::string text;
        // Part of the expected reason. Without it a case could pass by being refused for something
        // else, such as the wrong build.
        const char* says;
    } cases[] = {
        {"empty", "", "empty"},
        {"not ours", "hello\n", "not a Pellix recording"},
        {"other format", version, "format version 1"},
        {"other build", Write("0.0.9"), "version '0.0.9' of the game"},
        {"damaged", flipped, "damaged"},
        {"a frame after the end line", afterEnd, "damaged"},
        {"cut inside its start", good.substr(0, good.find('\n') + 20), "cut short before its start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Read(c.text, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST_F(ReplayFormatTest, AStartIsLaidOnlyIntoAFreshFolderAndNeverOutsideIt) {
    std::string error;
    auto r = Read(Write(), error);
    ASSERT_TRUE(r) << error;
    const std::string fresh = (dir_ / "fresh").string();
    ASSERT_TRUE(ReplayFormat::Restore(r->start, fresh, error)) << error;
    std::ifstream notes(fresh + "/notes");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "abc\n");
    // The first Restore filled the folder, so the same call must now fail and leave the existing
    // files as the owner of that folder.
    EXPECT_FALSE(ReplayFormat::Restore(r->start, fresh, error)) << "laid over a used folder";
    EXPECT_NE(error.find("not empty"), std::string::npos);

    ReplayStart evil = r->start;
    // Laid into a folder inside dir_, this name would climb one level up and create the file
    // checked at the end of the test.
    evil.files = {{"../escaped", "x"}};
    std::ostringstream text;
    {
        const std::string path = (dir_ / "evil.pxr").string();
        auto w = ReplayWriter::Create(path, evil, error);
        ASSERT_TRUE(w);
        // The end line makes the recording whole, so the refusal must come from the file name and
        // not from a missing end.
        w->Finish();
        std::ifstream in(path);
        text << in.rdbuf();
    }
    EXPECT_FALSE(Read(text.str(), error));
    EXPECT_NE(error.find("bad data-folder file"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_ / "escaped"));
}

}  // namespace
}  // namespace pellix

namespace pellix {
namespace {

/// A recording's body closed with the end line that matches it.
std::string Sealed(const std::string& body, std::int64_t frames) {
    // This is the 64-bit FNV-1a hash: each byte is mixed in by XOR first and then multiplied, with
    // overflow wrapping as unsigned arithmetic does. Computing it here lets a test close a changed
    // body with a matching end line.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // Bytes are taken as unsigned char; a signed one above 127 would be sign-extended and alter
    // the upper bits of the hash.
    for (unsigned char c : body) h = (h ^ c) * 0x100000001b3ULL;
    // Sixteen hex digits and the closing zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return body + "end " + std::to_string(frames) + " " + hex + "\n";
}

TEST_F(ReplayFormatTest, AGameThatStoppedWhileRecordedReplaysUpToItsLastWholeLine) {
    const std::string good = Write();
    // A last line without its line break is dropped, even if it looks usable: "f 25" could be read
    // as a short frame, but it is the start of "f 250000". That case loses the last of the 33
    // frames and also the quit event behind it, hence 32 and 0.
    struct Case {
        const char* name;
        std::string text;
        std::int64_t frames;
        std::size_t trailing;
    } cases[] = {
        {"no end line", good.substr(0, good.rfind("end ")), 33, 1},
        {"half an end line", good.substr(0, good.size() - 5), 33, 1},
        {"half a frame line", good.substr(0, good.rfind("f 250000")) + "f 25", 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto r = Read(c.text, error);
        ASSERT_TRUE(r) << error;
        EXPECT_TRUE(r->cutShort);
        EXPECT_EQ(r->FrameCount(), c.frames);
        EXPECT_EQ(r->trailing.size(), c.trailing);
    }

    // Killed while it runs: what reached the file is about a second behind.
    const std::string path = (dir_ / "killed.pxr").string();
    std::string error;
    auto w = ReplayWriter::Create(path, {"0.1.0"}, error);
    ASSERT_TRUE(w) << error;
    for (int i = 0; i < 150; ++i) w->Frame(1.0f / 60.0f);
    // The writer is still open and Finish has not been called, so this reads what a killed game
    // would leave. 150 frames at 60 per second are 2.5 seconds, and at most 60 of them may be
    // missing.
    std::ifstream in(path, std::ios::binary);
    auto r = Read(std::string(std::istreambuf_iterator<char>(in), {}), error);
    ASSERT_TRUE(r) << error;
    EXPECT_TRUE(r->cutShort);
    EXPECT_GE(r->FrameCount(), 150 - 60) << "a run of eventless frames reaches the file too";
}

TEST_F(ReplayFormatTest, ARecordingEndsWholeAtTheLongestAReplayReads) {
    const std::string path = (dir_ / "long.pxr").string();
    std::string error;
    auto w = ReplayWriter::Create(path, {"0.1.0"}, error);
    ASSERT_TRUE(w) << error;
    // The frame times alternate so that no two neighbours fold into a run, and the limit has to
    // hold for single frames. The 100 extra frames must be left out while Finish still closes the
    // file properly.
    for (std::int64_t i = 0; i < ReplayFormat::kMaxFrames + 100; ++i) w->Frame(i % 2 ? 0.016f : 0.017f);
    EXPECT_TRUE(w->Finish());
    std::ifstream in(path, std::ios::binary);
    auto r = Read(std::string(std::istreambuf_iterator<char>(in), {}), error);
    ASSERT_TRUE(r) << error;
    EXPECT_FALSE(r->cutShort);
    EXPECT_EQ(r->FrameCount(), ReplayFormat::kMaxFrames);
}

// Numbers that do not fit the game's types are refused before they are
// converted (sanitize-clang checks that none is converted on the way).
TEST_F(ReplayFormatTest, AForgedRecordingIsRefusedWithTheReason) {
    const std::string good = Write();
    // The recording opens with two lines: the format line, kept here with its line break, and the
    // start as one line of JSON, which is parsed next.
    const std::string magic = good.substr(0, good.find('\n') + 1);
    const nlohmann::json start = nlohmann::json::parse(good.substr(magic.size(), good.find('\n', magic.size()) - magic.size()));
    // Each change works on a fresh copy of the good start, so a case differs from a valid
    // recording in one respect.
    auto header = [&](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json j = start;
        change(j);
        return magic + j.dump() + "\n";
    };
    const std::string plain = header([](nlohmann::json&) {});
    auto frames = [&](const std::string& lines) { return plain + lines; };
    std::string placed;
    // The loop includes the limit itself and so writes one placement too many; the file list and
    // the big file below go one past their limits in the same way.
    for (int i = 0; i <= ReplayFormat::kMaxPlacedCubes; ++i) placed += "f 16702 c:place%201%200%200\n";
    nlohmann::json many = nlohmann::json::object();
    for (std::size_t i = 0; i <= ReplayFormat::kMaxStartFiles; ++i) many["f" + std::to_string(i)] = "";
    const std::string big = Base64::Encode(std::vector<std::uint8_t>(ReplayFormat::kMaxStartFileBytes + 1, 'x'));

    // Plain frame times are whole microseconds, so 86400000000 is one day and 86401000000 is a
    // second too long. An "h" gives the bits of the float instead, and "*" repeats the frame: 400
    // frames of a day are each allowed, but their sum exceeds a year. The preference 4294967296 is
    // 2^32, one more than 32 bits can hold.
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"a seed out of range", header([](auto& j) { j["seed"] = 1e300; }), "the seed"},
        {"a negative seed", header([](auto& j) { j["seed"] = -1; }), "the seed"},
        {"a clock out of range", header([](auto& j) { j["wallClockMs"] = 1e300; }), "the calendar clock"},
        {"a clock past 2200", header([](auto& j) { j["wallClockMs"] = INT64_MAX; }), "the calendar clock"},
        {"a float preference out of range",
         header([](auto& j) { j["prefs"] = nlohmann::json::parse(R"([{"k":"v","f":1e300}])"); }), "not a float"},
        {"an integer preference from a float",
         header([](auto& j) { j["prefs"] = nlohmann::json::parse(R"([{"k":"v","i":1e300}])"); }), "whole number"},
        {"an integer preference too big",
         header([](auto& j) { j["prefs"] = nlohmann::json::parse(R"([{"k":"v","i":4294967296}])"); }), "whole number"},
        {"too many files", header([&](auto& j) { j["files"] = many; }), "more than 64"},
        {"a file too large", header([&](auto& j) { j["files"] = {{"big", big}}; }), "larger than"},
        {"the device id", header([](auto& j) { j["files"] = {{"device-id", "YWJj"}}; }), "device-id"},
        {"a preferences database", header([](auto& j) { j["files"] = {{"prefs.db", "YWJj"}}; }), "prefs.db"},
        {"a save that is none", header([](auto& j) { j["saves"] = {{"notes", "YWJj"}}; }), "not a save file"},
        {"the largest float as a frame", frames("f h7f7fffff\n"), "bad frame time"},
        {"not a number as a frame", frames("f h7fc00000\n"), "bad frame time"},
        {"a frame longer than a day", frames("f 86401000000\n"), "bad frame time"},
        {"a hundred million frames", frames("f h3c888889*100000000\n"), "more than 432000 frames"},
        {"more than a year", frames("f 86400000000*400\n"), "more than a year"},
        {"the clock at 2^63", frames("f 16702 w9223372036854775807\n"), "unknown event"},
        {"the clock at -2^63", frames("f 16702 w-9223372036854775808\n"), "unknown event"},
        {"a pointer far off", frames("f 16702 d1e30,5\n"), "unknown event"},
        {"too many cubes", frames(placed), "more than 256 cubes"},
        {"shot", frames("f 16702 c:shot%20/tmp/v.txt\n"), "'shot /tmp/v.txt' is not one a recording holds"},
        {"shot behind a line break", frames("f 16702 c:place%201%200%200%0Ashot%20/tmp/v.txt\n"),
         "'place 1 0 0%0Ashot /tmp/v.txt' is not one a recording holds"},
        {"a terminal's control code", frames("f 16702 x\x1b[2J\n"), "unknown event 'x%1B[2J'"},
    };
    // Each text is tried twice, first without an end line and then with one whose hash matches.
    // Neither a missing end nor a correct hash may hide the real reason. The count of 1 need not
    // fit, because the bad content is refused before the end line matters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Read(c.text, error)) << "cut short";
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Text from the recording is quoted in the reason, so a line break in it must stay
        // escaped, as %0A does in the "shot behind a line break" case.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "a reason is one line: " << error;
        error.clear();
        EXPECT_FALSE(Read(Sealed(c.text, 1), error)) << "sealed";
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // These commands steer or inspect a run from outside, or write a file, and a recording may not
    // carry them.
    for (const char* command : {"frames 10", "wait 1", "quit", "state", "prefs", "log", "events", "shot x.png",
                                "down 1 1", "press Game OnPauseClicked", "loading", "waitgame"}) {
        SCOPED_TRACE(command);
        std::string escaped = command;
        // The loop ends because the replacement holds no space. "wait 1" becomes "wait%201", where
        // the escape takes two hex digits and the 1 remains.
        for (std::size_t at; (at = escaped.find(' ')) != std::string::npos;) escaped.replace(at, 1, "%20");
        std::string error;
        EXPECT_FALSE(Read(frames("f 16702 c:" + escaped + "\n"), error));
        EXPECT_NE(error.find("is not one a recording holds"), std::string::npos) << error;
    }
    for (const char* command : {"place 1 0 0", "pref coins 5", "ads finish", "play", "screen 1080 2400"}) {
        SCOPED_TRACE(command);
        std::string escaped = command;
        for (std::size_t at; (at = escaped.find(' ')) != std::string::npos;) escaped.replace(at, 1, "%20");
        std::string error;
        // There is no end line here, so an accepted command yields a recording that counts as cut
        // short and not as refused.
        EXPECT_TRUE(Read(frames("f 16702 c:" + escaped + "\n"), error)) << error;
    }

    // As many frames as a recording may hold: a small file stays small in memory.
    std::string error;
    // The repeat count is exactly the limit, which must still be accepted. The end line has to
    // state the same number, and the frames stay one entry however often they repeat.
    auto longest = Read(Sealed(frames("f h3c888889*" + std::to_string(ReplayFormat::kMaxFrames) + "\n"),
                               ReplayFormat::kMaxFrames),
                        error);
    ASSERT_TRUE(longest) << error;
    EXPECT_EQ(longest->frames.size(), 1u);
    EXPECT_EQ(longest->FrameCount(), ReplayFormat::kMaxFrames);
}

TEST_F(ReplayFormatTest, TheDeviceIdStaysOutAndTheSavesTravelUnscrambled) {
    // Drops an id set earlier in the process, so that the one in the data folder is used.
    engine::DeviceInfo::Reset();
    const fs::path data = dir_ / "data";
    fs::create_directories(data);
    const std::string id = "0123456789abcdef0123456789abcdef";
    std::ofstream(data / "device-id") << id << "\n";
    const std::string plain = R"({"_keys":["GameData"],"_values":["{\"coin\":250}"]})";
    SaveBytes scrambled(plain.begin(), plain.end());
    // Scrambles in place with the id passed in, which lets the test use the recorded device's id
    // here and the replay's id further down.
    SaveGameManager::Scramble(scrambled, id);
    std::ofstream(data / SaveGameManager::MANDATORY_SAVE_NAME, std::ios::binary)
        .write(reinterpret_cast<const char*>(scrambled.data()), static_cast<std::streamsize>(scrambled.size()));
    std::ofstream(data / "notes") << "kept";

    // Called after the files are written, because it takes the start from what the folder holds.
    ReplayStart s = ReplayFormat::CaptureStart(data.string(), 1, 0, "0.1.0");
    std::string error;
    auto w = ReplayWriter::Create((dir_ / "g.pxr").string(), s, error);
    ASSERT_TRUE(w) << error;
    ASSERT_TRUE(w->Finish());
    std::ifstream in(dir_ / "g.pxr", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text.find(id), std::string::npos) << "the id is in the recording";
    // XOR of the scrambled and the plain bytes yields the key, and the layout of a save is known,
    // so the scrambled form must not appear in the file.
    EXPECT_EQ(text.find(Base64::Encode(scrambled)), std::string::npos) << "a scrambled save gives the key away";

    auto r = Read(text, error);
    ASSERT_TRUE(r) << error;
    const fs::path fresh = dir_ / "fresh";
    ASSERT_TRUE(ReplayFormat::Restore(r->start, fresh.string(), error)) << error;
    std::ifstream newId(fresh / "device-id");
    std::string replayId;
    newId >> replayId;
    EXPECT_EQ(replayId.size(), 32u);
    EXPECT_NE(replayId, id) << "the replay makes its own";
    std::ifstream save(fresh / SaveGameManager::MANDATORY_SAVE_NAME, std::ios::binary);
    std::string stored(std::istreambuf_iterator<char>(save), {});
    SaveBytes bytes(stored.begin(), stored.end());
    // Restore has scrambled the save again with the new id; undoing that with the same id must
    // give the original text.
    SaveGameManager::Scramble(bytes, replayId);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), plain) << "the save reads under the replay's id";
    std::ifstream notes(fresh / "notes");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "kept");
}

TEST(ReplayLaunchTest, ALaunchOutOfRangeIsRefusedAndNothingIsFetched) {
    GameOptions base;
    base.platform.remoteConfigSource = "http://192.0.2.1/forged";
    // Starts from the settings that the options themselves produce, so each field that a launch
    // needs is present before the cases spoil one at a time.
    const nlohmann::json good = [&] {
        nlohmann::json j = base.LaunchSettings();
        j["remoteFetch"] = {{"outcome", "fetched"}, {"values", R"({"TimeBetween2IntersGeneral":45})"}};
        return j;
    }();
    // Works on a copy, so base keeps its source for the cases below.
    GameOptions o = base;
    std::string error;
    ASSERT_TRUE(o.ApplyLaunchSettings(good, error)) << error << "\n" << good.dump();
    EXPECT_EQ(o.platform.remoteConfigSource, "") << "a replay reaches no source";
    // Must hold before the next line looks inside the recorded fetch.
    ASSERT_TRUE(o.platform.recordedFetch);
    EXPECT_EQ(o.platform.recordedFetch->values, R"({"TimeBetween2IntersGeneral":45})");

    // The values are wrong in different ways: 1e300 fits no integer, -1 and 99 fit one but lie
    // outside the accepted range, and "maybe" is no known outcome.
    struct Case {
        const char* key;
        nlohmann::json value;
    } cases[] = {
        {"safeAreaTop", 1e300},       {"safeAreaTop", -1},          {"dependencyStatus", 1e300},
        {"dependencyStatus", 99},     {"dependencyStatus", -1},     {"remoteFetch", {{"outcome", "maybe"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
        nlohmann::json launch = good;
        launch[c.key] = c.value;
        // New options for each case, so nothing a refused launch has already set carries over to
        // the next one.
        GameOptions forged = base;
        EXPECT_FALSE(forged.ApplyLaunchSettings(launch, error));
        EXPECT_NE(error.find("launch settings are damaged"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace pellix
