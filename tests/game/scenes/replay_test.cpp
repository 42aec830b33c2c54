// The recording format: what is written reads back the same, and a file that
// is not a whole recording of this build is refused with its reason.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/scenes/replay.h"
#include "temp_dir.h"

namespace pellix {
namespace {

namespace fs = std::filesystem;

// Writes one fixed recording to a temporary file and returns its bytes, so the tests can read it
// back, damage a copy or lay its start into a folder. Read parses from memory and asks for build
// 0.1.0, which is Write's default, so passing Write another build is enough to be refused. The
// counts and indexes in the tests follow from the order of calls in Write: 30 eventless frames,
// six events, three more frames, then one event with no frame after it.
class ReplayFormatTest : public ::testing::Test {
protected:
    /// A small recording: a start with every kind of value, and frames with
    /// every kind of event and runs of eventless frames.
    std::string Write(const std::string& build = "0.1.0") {
        ReplayStart s;
        s.build = build;
        s.seed = 12345678901234ULL;
        s.wallClockMs = 1798000000123;
        // The last value is not valid UTF-8, and its bytes must still come back unchanged.
        s.prefs = {{"coins", 250}, {"volume", 0.3f}, {"gameData", std::string("{\"score\":4}")},
                   {"odd", std::string("\xff\xfe not text")}};
        // The explicit length of 3 is needed because the bytes start with a zero, at which a plain
        // C string would end, leaving the value empty.
        s.files = {{"device-id", std::string("abc\n")}, {"save", std::string("\0\x01\x02", 3)}};
        const std::string path = (dir_ / "g.pxr").string();
        std::string error;
        auto w = ReplayWriter::Create(path, s, error);
        EXPECT_TRUE(w) << error;
        for (int i = 0; i < 30; ++i) w->Frame(1.0f / 60.0f);
        // Events belong to the next Frame call. These six follow frames 0 to 29, so they land in
        // frames[30], whose delta is 0.016702.
        w->Event({ReplayEvent::Kind::Down, {540.25f, 1200}});
        w->Event({ReplayEvent::Kind::Move, {0.1f, -3}});
        w->Event({ReplayEvent::Kind::Up});
        ReplayEvent key{ReplayEvent::Kind::Key};
        key.text = "escape";
        w->Event(key);
        ReplayEvent cmd{ReplayEvent::Kind::Command};
        cmd.text = "place 3 -1 0.5 100%";
        w->Event(cmd);
        w->Event({ReplayEvent::Kind::Background});
        w->Frame(0.016702f);
        w->Frame(0.016702f);
        w->Frame(0.25f);
        // No Frame call follows, so this event comes back in trailing rather than in a frame.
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
    EXPECT_EQ(r->start.prefs[3].second, std::string("\xff\xfe not text"));
    EXPECT_EQ(r->start.files[1].second, std::string("\0\x01\x02", 3));

    ASSERT_EQ(r->frames.size(), 33u);
    // 1/60 has no exact float or short decimal form, so this equality holds only if writing and
    // reading lose no bit.
    EXPECT_EQ(r->frames[0].delta, 1.0f / 60.0f) << "the headless frame time, bit for bit";
    EXPECT_TRUE(r->frames[29].events.empty());
    const auto& events = r->frames[30].events;
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].position, (engine::Vec2{540.25f, 1200}));
    EXPECT_EQ(events[1].position, (engine::Vec2{0.1f, -3}));
    EXPECT_EQ(events[3].text, "escape");
    EXPECT_EQ(events[4].text, "place 3 -1 0.5 100%");
    EXPECT_EQ(events[5].kind, ReplayEvent::Kind::Background);
    EXPECT_EQ(r->frames[30].delta, 0.016702f);
    EXPECT_EQ(r->frames[32].delta, 0.25f);
    ASSERT_EQ(r->trailing.size(), 1u);
    EXPECT_EQ(r->trailing[0].kind, ReplayEvent::Kind::Quit);
    // Thirty headless frames fit on one line.
    EXPECT_NE(text.find("*30\n"), std::string::npos) << text;
}

TEST_F(ReplayFormatTest, AnythingButAWholeRecordingOfThisBuildIsRefused) {
    const std::string good = Write();
    std::string flipped = good;
    // Relies on the first Down event being written as d540.25. The swap keeps the length and every
    // line whole, so only the content differs.
    flipped[flipped.find("d540.25")] = 'm';
    std::string version = good;
    version.replace(0, std::string("pellix-replay 1").size(), "pellix-replay 2");
    // The says text is part of the expected reason, so each case must fail for its own cause and
    // not merely fail. Cutting at the last "end " leaves whole lines, while dropping the last 3
    // bytes breaks off within one.
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"empty", "", "empty"},
        {"not ours", "hello\n", "not a Pellix recording"},
        {"other format", version, "format version 2"},
        {"other build", Write("0.0.9"), "version 0.0.9 of the game"},
        {"damaged", flipped, "damaged"},
        {"cut at a line", good.substr(0, good.rfind("end ")), "before its end line"},
        {"cut mid-line", good.substr(0, good.size() - 3), "cut short"},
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
    // This first call fills the folder, which is what makes the same call below be refused.
    ASSERT_TRUE(ReplayFormat::Restore(r->start, fresh, error)) << error;
    std::ifstream id(fresh + "/device-id");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(id), {}), "abc\n");
    EXPECT_FALSE(ReplayFormat::Restore(r->start, fresh, error)) << "laid over a used folder";
    EXPECT_NE(error.find("not empty"), std::string::npos);

    // Create accepts this name, so the refusal has to come from Read, before any Restore. From a
    // data folder such as fresh, ../escaped would land beside it in dir_, the path checked at the
    // end.
    ReplayStart evil = r->start;
    evil.files = {{"../escaped", "x"}};
    std::ostringstream text;
    {
        const std::string path = (dir_ / "evil.pxr").string();
        auto w = ReplayWriter::Create(path, evil, error);
        ASSERT_TRUE(w);
        // The recording must be finished before it is read back, or Read could refuse it for being
        // incomplete instead of for the file name.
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
