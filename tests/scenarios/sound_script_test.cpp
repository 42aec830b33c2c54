// The real binary, headless, mixing its sound through SDL's disk driver into
// a file: what a player would hear is in the file, and nothing with the sound
// switch off.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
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
    size_t loud = 0;     // samples that are not silence
    size_t clipped = 0;  // samples cut off flat at full scale
    int peak = 0;
    double squares = 0;  // over the loud samples
    /// The loudness of what is heard (silence left out), dB below full scale.
    double SoundRmsDb() const { return 10 * std::log10(squares / static_cast<double>(loud) / (32768.0 * 32768.0)); }
};

Mix ReadMix(const fs::path& raw) {
    Mix m;
    std::ifstream f(raw, std::ios::binary);
    std::int16_t v;
    while (f.read(reinterpret_cast<char*>(&v), 2)) {
        ++m.samples;
        if (v != 0) ++m.loud;
        if (v >= 32767 || v <= -32767) ++m.clipped;
        m.peak = std::max(m.peak, std::abs(static_cast<int>(v)));
        m.squares += static_cast<double>(v) * v;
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

// A cube landing on a pile as it merges, and a merge that sets off three
// more: five effects or more at once, each made loud on its own.
TEST(SoundScript, MergesAndCombosTogetherAreNeverCutOffAtFullScaleAndStayLoud) {
    const std::string pileUp =
        "play\nplace 0 0 0.5\nplace 0 0 1.52\nplace 1 1.1 0.5\nplace 2 2.2 0.5\nplace 3 -1.1 0.5\n"
        "wait 3\ndown 540 1200\nmove 400 1200\nup\nwait 1\ndown 540 1200\nmove 700 1200\nup\nwait 1\n"
        "place 0 1 3\nplace 0 1 4.1\nwait 3\nstate\nquit\n";
    TempDir dir("pellix-sound-pileup");
    fs::path raw = dir / "mix.raw";
    ScriptResult r = RunScript(pileUp, dir, 1, "--audio-out '" + raw.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto states = r.States();
    ASSERT_EQ(states.size(), 1u);
    const auto& sounds = states[0]["sounds"];
    for (const char* heard : {"put", "combo00", "combo01", "combo02", "combo03"})
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), heard), sounds.end()) << heard << " in " << sounds;
    Mix m = ReadMix(raw);
    ASSERT_GT(m.loud, 0u);
    EXPECT_EQ(m.clipped, 0u) << "samples at full scale; peak " << m.peak;
    EXPECT_GT(m.peak, 32768 / 2) << "the loudest moment within 6 dB of full scale";
    EXPECT_GT(m.SoundRmsDb(), -24.0) << "what is heard is not far below the effects' own loudness";
}

}  // namespace
}  // namespace pellix::testing
