// The real binary, headless, mixing its sound through SDL's disk driver into
// a file: what a player would hear is in the file, and nothing with the sound
// switch off.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "script_helper.h"
#include "temp_dir.h"

namespace pellix::testing {
namespace {

namespace fs = std::filesystem;

struct Mix {
    size_t samples = 0;
    size_t loud = 0;  // samples that are not silence
    int peak = 0;
};

Mix ReadMix(const fs::path& raw) {
    Mix m;
    std::ifstream f(raw, std::ios::binary);
    std::int16_t v;
    while (f.read(reinterpret_cast<char*>(&v), 2)) {
        ++m.samples;
        if (v != 0) ++m.loud;
        m.peak = std::max(m.peak, std::abs(static_cast<int>(v)));
    }
    return m;
}

TEST(SoundScript, AMergeIsHeardInTheMixAndNothingIsWithTheSoundSwitchOff) {
    // Two equal cubes at rest on each other merge at once.
    const std::string merge =
        "play\nplace 2 0 0.5\nplace 2 0 1.52\nwait 1.2\nstate\nquit\n";
    struct Case {
        const char* name;
        std::string prefix;
        bool heard;
    };
    const Case cases[] = {{"on", "", true}, {"off", "pref sound 0\n", false}};
    for (const Case& c : cases) {
        TempDir dir("pellix-sound-" + std::string(c.name));
        fs::path raw = dir / "mix.raw";
        ScriptResult r = RunScript(c.prefix + merge, dir, 1, "--audio-out '" + raw.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        auto states = r.States();
        ASSERT_EQ(states.size(), 1u);
        const auto& s = states[0];
        EXPECT_EQ(s["score"], 16) << "the cubes merged";
        EXPECT_EQ(s["haptics"], nlohmann::json::array({"LightImpact", "MediumImpact"}))
            << "the play button's tap and the merge, whatever the sound switch says";
        Mix m = ReadMix(raw);
        // The run keeps to the wall clock: over a second of stereo at 44.1 kHz.
        EXPECT_GT(m.samples, 44100u * 2) << c.name;
        if (c.heard) {
            EXPECT_EQ(s["sounds"], nlohmann::json::array({"ButtonClick", "combo00"}));
            // The click and the 0.75 s chime: well over a tenth of a second of sound.
            EXPECT_GT(m.loud, 44100u / 10 * 2);
            EXPECT_GT(m.peak, 3000);
        } else {
            EXPECT_TRUE(s["sounds"].empty());
            EXPECT_EQ(m.loud, 0u) << "silence, sample for sample";
        }
    }
}

}  // namespace
}  // namespace pellix::testing
