// Sound clips from resource folders, and real mixing through SDL's disk
// driver, which writes what a sound card would play into a file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "audio_mix.h"
#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own with a Sounds subfolder and an empty log. The audio output
// and the resource root are reached through static calls, not through an object the test owns, so
// TearDown puts both back; otherwise the next test would inherit this one's device or folder.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_ / "Sounds");
        engine::Log::Reset();
    }
    void TearDown() override {
        // Runs even when an ASSERT has left the test body early. The disk driver test has closed
        // the output itself by now, so this can be the second call.
        engine::Audio::Close();
        engine::Resources::SetRoot("");
    }
    /// A tone of constant loudness `amp`: a square wave at 441 Hz.
    static std::vector<std::int16_t> Square(float seconds, std::int16_t amp, int channels = 1) {
        std::vector<std::int16_t> s;
        int frames = static_cast<int>(seconds * 44100);
        // A half wave is 50 frames, so frames 0 to 49 hold +amp and 50 to 99 hold -amp: 100 frames
        // a period, 44100 / 100 = 441 Hz. With a nonzero amp no sample is ever zero, which lets
        // the disk driver test tell sound from silence by counting.
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                s.push_back((i / 50) % 2 == 0 ? amp : static_cast<std::int16_t>(-amp));
        return s;
    }
    pellix::testing::TempDir dir_{"pellix-audio"};
};

TEST_F(AudioTest, AFolderLoadsWavFilesAsClipsAndAnythingElseAsPlainAssets) {
    ASSERT_TRUE(engine::WriteWav((dir_ / "Sounds/beep.wav").string(), Square(0.25f, 9000, 2),
                                 44100, 2, nullptr));
    std::ofstream(dir_ / "Sounds/notes.txt") << "not a sound";
    // Has a wav name and the right first four bytes, so it can only be turned down for its
    // content, not for its extension.
    std::ofstream(dir_ / "Sounds/broken.wav") << "RIFF but nothing after";
    engine::Resources::SetRoot(dir_.string());

    // The build's own assets are found too; the test root comes first.
    std::map<std::string, std::shared_ptr<engine::Asset>> byName;
    for (auto& a : engine::Resources::LoadAll("Sounds/")) byName[a->name()] = a;
    ASSERT_TRUE(byName.count("beep") && byName.count("broken") && byName.count("notes"));
    // The cast gives null for an asset that is not a clip. The raw pointer stays good because
    // byName shares ownership of the asset.
    auto* beep = dynamic_cast<engine::AudioClip*>(byName["beep"].get());
    ASSERT_NE(beep, nullptr);
    // Length counts frames, not samples: 22050 samples in two channels are 11025 frames, and 11025
    // / 44100 = 0.25 s.
    EXPECT_NEAR(beep->length(), 0.25f, 1e-4f);
    EXPECT_EQ(beep->channels(), 2);
    EXPECT_EQ(beep->samples()[0], 9000) << "samples read back as written";
    EXPECT_EQ(dynamic_cast<engine::AudioClip*>(byName["broken"].get()), nullptr);
    EXPECT_EQ(dynamic_cast<engine::AudioClip*>(byName["notes"].get()), nullptr);
    bool named = false;
    // Level and file name must meet in the same line; a warning about something else does not
    // count.
    for (const auto& line : engine::Log::All())
        named = named || (line.level == engine::LogLevel::Warning &&
                          line.text.find("broken.wav") != std::string::npos);
    EXPECT_TRUE(named) << "a damaged sound is named in the log";
    EXPECT_TRUE(engine::Resources::LoadAll("Nothing/").empty());
}

// Follows a clip from an AudioSource through the mixer to the bytes the driver writes, then judges
// peak and length from those bytes alone.
TEST_F(AudioTest, APlayedClipIsMixedIntoTheDiskDriversFileAtItsVolumeAndEndsByItself) {
    fs::path out = dir_ / "mix.raw";
    engine::Audio::DeviceSettings settings;
    settings.outputFile = out.string();
    std::string error;
    ASSERT_TRUE(engine::Audio::OpenDevice(settings, &error)) << error;
    EXPECT_EQ(engine::Audio::DriverName(), "disk");
    ASSERT_TRUE(engine::Audio::Output().MixesToDevice());

    const float seconds = 0.1f;
    auto clip = std::make_shared<engine::AudioClip>("square", Square(seconds, 16000), 44100, 1);
    engine::World world;
    auto* source = world.CreateObject("speaker")->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->volume = 0.5f;
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // The device takes samples in its own time, so the test polls. The limit turns a clip that
    // never ends into a failed check instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source->isPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(source->isPlaying()) << "a clip that does not loop ends by itself";
    // The limiter puts out its sound some frames late, so the clip's tail may still be on its way
    // when the voice is already gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Closed before reading, so that the driver is done with the file.
    engine::Audio::Close();

    std::ifstream f(out, std::ios::binary);
    std::vector<std::int16_t> mix;
    std::int16_t v;
    while (f.read(reinterpret_cast<char*>(&v), 2)) mix.push_back(v);
    ASSERT_FALSE(mix.empty());
    int peak = 0;
    size_t loud = 0;
    for (std::int16_t s : mix) {
        // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        if (s != 0) ++loud;
    }
    // Half volume, under the mix's fixed headroom.
    EXPECT_NEAR(peak, 16000 * 0.5 * engine::MixBus::kHeadroom, 160);
    // 0.1 s is 4410 frames, doubled to 8820 samples by stereo. At least 7938 of them must be
    // nonzero, which leaves a tenth for losses at the edges, while a second pass of the clip would
    // go far past 8820.
    const size_t clipSamples = static_cast<size_t>(seconds * 44100) * 2;  // stereo out
    EXPECT_GE(loud, clipSamples * 9 / 10);
    EXPECT_LE(loud, clipSamples) << "played once, not repeated";
}

TEST_F(AudioTest, WithoutADeviceVoicesKeepTheirStateAndStopWithTheirObject) {
    auto clip = std::make_shared<engine::AudioClip>("square", Square(0.1f, 100), 44100, 1);
    // A cast to a reference throws when the type is wrong, so the test stops here if a device is
    // still open.
    auto& silent = dynamic_cast<engine::SilentAudioOutput&>(engine::Audio::Output());
    {
        engine::World world;
        engine::GameObject* o = world.CreateObject("speaker");
        auto* source = o->AddComponent<engine::AudioSource>();
        source->clip = clip;
        source->loop = true;
        source->Play();
        source->Pause();
        EXPECT_TRUE(source->isPaused());
        EXPECT_FALSE(source->isPlaying());
        source->UnPause();
        EXPECT_TRUE(source->isPlaying());
        ASSERT_EQ(silent.Voices().size(), 1u);
        EXPECT_TRUE(silent.Voices()[0].loop);
        // No engine runs frames in this test, so it flushes the destroyed object itself before
        // looking at the voices.
        world.Destroy(o);
        world.FlushDestroyed();
        EXPECT_TRUE(silent.Voices().empty()) << "destroying the object stops its sound";
    }
    std::string error;
    engine::Audio::DeviceSettings bad;
    bad.driver = "no-such-driver";
    EXPECT_FALSE(engine::Audio::OpenDevice(bad, &error));
    EXPECT_NE(error.find("no sound device"), std::string::npos) << error;
    EXPECT_FALSE(engine::Audio::Output().MixesToDevice()) << "the silent output stays";
}

// A stopped voice's slot serves the next play: nothing of the old voice may
// show through, and the old id must not reach the new one.
TEST_F(AudioTest, WithoutADeviceAReusedVoiceStartsAfreshAndAStaleIdDoesNothing) {
    engine::SilentAudioOutput out;
    // The long name is in the slot before "a" takes it, so a leftover tail would show in the
    // fourth voice's name.
    engine::AudioClip a("a", Square(0.1f, 100), 44100, 1), b("a_much_longer_name_than_fits", Square(0.1f, 100), 44100, 1);
    const auto first = out.Play(a, 0.25f, true);
    const auto second = out.Play(b, 0.5f, false);
    const auto third = out.Play(a, 1.0f, false);
    // Paused before it is stopped, so that the slot is let go with its paused mark set and the
    // next play has to clear it.
    out.Pause(second);
    out.Stop(second);
    const auto fourth = out.Play(a, 0.75f, false);  // takes the second's slot
    // These three calls use an id whose slot now belongs to the fourth voice. If the slot alone
    // decided, they would pause or stop that voice.
    out.Pause(second);
    out.Resume(second);
    out.Stop(second);
    EXPECT_FALSE(out.IsPlaying(second));
    EXPECT_FALSE(out.IsPaused(second));
    EXPECT_TRUE(out.IsPlaying(fourth)) << "not paused by the voice that had its slot";
    EXPECT_FALSE(out.IsPlaying(engine::AudioOutput::kNoVoice));
    out.Pause(first);

    // A copy, so the stops further down do not change what is checked here.
    const std::vector<engine::SilentAudioOutput::VoiceState> v = out.Voices();
    ASSERT_EQ(v.size(), 3u);
    // By slot the order would be first, fourth, third; by age the fourth comes last.
    EXPECT_EQ(v[0].id, first);
    EXPECT_EQ(v[1].id, third);
    EXPECT_EQ(v[2].id, fourth) << "oldest first, wherever their slots are";
    EXPECT_TRUE(v[0].paused && v[0].loop);
    EXPECT_EQ(v[2].clip, "a");
    EXPECT_FLOAT_EQ(v[2].volume, 0.75f);
    EXPECT_FALSE(v[2].loop);
    EXPECT_FALSE(v[2].paused);

    out.Stop(first);
    out.Stop(third);
    out.Stop(fourth);
    EXPECT_TRUE(out.Voices().empty());
    const auto fifth = out.Play(b, 1, false);
    ASSERT_EQ(out.Voices().size(), 1u);
    EXPECT_EQ(out.Voices()[0].id, fifth);
    EXPECT_EQ(out.Voices()[0].clip, "a_much_longer_name_than_fits");
}

}  // namespace
