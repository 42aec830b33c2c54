// Sound effects by name: the switch read at every request, each effect's life
// of twice its clip on the game clock, pausing around adverts, a second Init,
// the combo sounds of a long chain, and the clips the build renders.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "board_fixture.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/sfx_ctrl.h"
#include "game/persistence/game_data.h"
#include "game/screens/state_manager.h"

namespace pellix::testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

/// A board whose "Sounds/" also holds a 0.4 s tone and a file that is no sound.
class AudioSystemTest : public BoardTest {
protected:
    void BeforeBoot() override {
        fs::path sounds = dir_ / "res" / "Sounds";
        fs::create_directories(sounds);
        std::vector<std::int16_t> tone(static_cast<size_t>(0.4 * 44100), 3000);
        ASSERT_TRUE(engine::WriteWav((sounds / "tone.wav").string(), tone, 44100, 1, nullptr));
        std::ofstream(sounds / "readme.txt") << "not a sound";
        engine::Resources::SetRoot((dir_ / "res").string());
    }
    void TearDown() override {
        BoardTest::TearDown();
        engine::Resources::SetRoot("");
    }
    static engine::SilentAudioOutput& Output() {
        return dynamic_cast<engine::SilentAudioOutput&>(engine::Audio::Output());
    }
    static Names Playing() {
        Names out;
        for (const auto& v : Output().Voices())
            if (!v.paused) out.push_back(v.clip);
        return out;
    }
    static size_t Live() { return AudioSystem::instance.sfxs.size(); }
};

TEST_F(AudioSystemTest, WithSoundOffNothingIsMadeAndTheLoopIsNone) {
    GameData::SetIsSound(false);
    AudioSystem::TakeRequested();
    int children = AudioSystem::instance.sfxGo->transform().childCount();
    AudioSystem::playEffect("put", 1);
    AudioSystem::PlayOneShotEffect("put");
    EXPECT_EQ(AudioSystem::playEffectLoop("tone", 1), nullptr);
    Frames(2);
    EXPECT_EQ(Live(), 0u);
    EXPECT_EQ(AudioSystem::instance.sfxGo->transform().childCount(), children);
    EXPECT_TRUE(Output().Voices().empty());
    EXPECT_TRUE(AudioSystem::TakeRequested().empty());

    GameData::SetIsSound(true);  // read again at the very next request
    engine::GameObject* loop = AudioSystem::playEffectLoop("tone", 0.5f);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->transform().parent(), &AudioSystem::instance.sfxGo->transform());
    Frames(1);
    ASSERT_EQ(Output().Voices().size(), 1u);
    EXPECT_EQ(Output().Voices()[0].clip, "tone");
    EXPECT_TRUE(Output().Voices()[0].loop);
    EXPECT_FLOAT_EQ(Output().Voices()[0].volume, 0.5f);
    Seconds(3);
    EXPECT_EQ(Playing(), Names{"tone"}) << "a loop lives until its caller ends it";
    AudioSystem::RemoveEffect(loop);
    EXPECT_EQ(Live(), 0u);
    EXPECT_FALSE(loop->IsDestroyed()) << "removing is not destroying";
}

TEST_F(AudioSystemTest, AnEffectLivesTwiceItsClipOnTheGameClockAndWaitsOutAFrozenClock) {
    AudioSystem::playEffect("tone", 1);
    Frames(1);
    auto* ctrl = AudioSystem::instance.sfxs.at(0)->GetComponent<sfxCtrl>();
    EXPECT_FLOAT_EQ(ctrl->totalTime, 0.8f) << "twice the 0.4 s clip";
    GameData::SetIsSound(false);  // switching off does not cut a playing effect short
    Frames(45);  // 0.77 s of game time
    EXPECT_EQ(Live(), 1u);
    EXPECT_EQ(Playing(), Names{"tone"});

    StateManager::instance()->LoadPopup("Pause", false);
    Frames(1);
    ASSERT_EQ(engine::Time::timeScale(), 0);
    Seconds(2);
    EXPECT_EQ(Live(), 1u) << "the frozen clock keeps it alive";
    StateManager::instance()->CloseAllNow();
    Frames(4);
    EXPECT_EQ(Live(), 0u);
    engine::GameObject* parked = &AudioSystem::instance.sfxGo->transform().GetChild(0)->gameObject();
    EXPECT_FALSE(parked->activeSelf()) << "and put away";
    EXPECT_TRUE(Output().Voices().empty()) << "its sound stopped with it";

    // The next effect of that sound plays from the parked object, from the
    // start of a fresh life, and makes no new one.
    GameData::SetIsSound(true);
    const size_t objects = AudioSystem::instance.sfxGo->world().objects().size();
    AudioSystem::playEffect("tone", 1);
    Frames(1);
    EXPECT_EQ(AudioSystem::instance.sfxGo->world().objects().size(), objects);
    ASSERT_EQ(Live(), 1u);
    EXPECT_EQ(AudioSystem::instance.sfxs.at(0), parked);
    EXPECT_EQ(Playing(), Names{"tone"});
    Frames(45);
    EXPECT_EQ(Live(), 1u) << "its age starts again";
    Frames(4);
    EXPECT_EQ(Live(), 0u);
}

TEST_F(AudioSystemTest, PausingHoldsEveryLiveEffectAndOnlyWithSoundOn) {
    AudioSystem::playEffect("tone", 1);
    AudioSystem::playEffect("put", 1);
    AudioSystem::PauseSound();  // before their first frame: they start paused
    Frames(1);
    EXPECT_TRUE(Playing().empty());
    Seconds(2);
    EXPECT_EQ(Live(), 2u) << "paused effects do not age";
    AudioSystem::ResumeSound();
    EXPECT_EQ(Playing(), (Names{"tone", "put"}));

    GameData::SetIsSound(false);
    AudioSystem::PauseSound();
    EXPECT_EQ(Playing(), (Names{"tone", "put"})) << "with sound off the switch is not touched";
    Seconds(1);
    EXPECT_EQ(Live(), 0u);
}

TEST_F(AudioSystemTest, UnplayableNamesPlayNothingAndASecondInitStartsAFreshList) {
    AudioSystem::playEffect("readme", 1);  // in the folder, but no sound clip
    EXPECT_EQ(Live(), 1u);
    Frames(1);
    EXPECT_EQ(Live(), 0u) << "it removed itself at start";
    EXPECT_TRUE(Output().Voices().empty());

    AudioSystem::playEffect("no_such_sound", 1);
    AudioSystem::playEffect("no_such_sound", 1);
    EXPECT_EQ(Live(), 0u);
    int warnings = 0;
    for (const auto& line : engine::Log::All())
        warnings += line.text == "No sound named \"no_such_sound\" under Sounds/";
    EXPECT_EQ(warnings, 1) << "named once in the log";

    AudioSystem::playEffectLoop("tone", 1);
    engine::GameObject* oldHolder = AudioSystem::instance.sfxGo;
    AudioSystem::Init();
    EXPECT_NE(AudioSystem::instance.sfxGo, oldHolder);
    EXPECT_EQ(Live(), 0u);
    engine::GameObject* put = AudioSystem::playEffectLoop("put", 1);
    EXPECT_EQ(put->transform().parent(), &AudioSystem::instance.sfxGo->transform());
    Frames(1);
    AudioSystem::PauseSound();
    EXPECT_EQ(Playing(), Names{"tone"}) << "the old list is no longer consulted";
}

// A tower that falls into itself: the top pair merges, and each result meets
// the next cube of its number, six pairings without a shot in between.
TEST_F(AudioSystemTest, ASixthMergeInAChainPlaysTheLastComboSound) {
    const int tower[] = {5, 4, 3, 2, 1, 0, 0};
    float y = 0.5f;
    for (int index : tower) {
        gm->RestoreBlock({0, y, 0}, {0, 0, 0}, index);
        y += 1.02f;
    }
    AudioSystem::TakeRequested();
    Seconds(4);
    Names combos;
    for (const auto& s : AudioSystem::TakeRequested())
        if (s.rfind("combo", 0) == 0) combos.push_back(s);
    EXPECT_EQ(combos, (Names{"combo00", "combo01", "combo02", "combo03", "combo04", "combo04"}));
}

/// The rendered clips themselves: every sound the game names is there, is
/// short, is heard, does not clip, and the combo chimes climb.
TEST(GameSounds, EveryNamedSoundIsARealClipAndTheComboChimesClimb) {
    engine::Resources::SetRoot("");
    std::map<std::string, std::shared_ptr<engine::AudioClip>> clips;
    for (auto& a : engine::Resources::LoadAll("Sounds/"))
        if (auto c = std::dynamic_pointer_cast<engine::AudioClip>(a)) clips[c->name()] = c;
    const Names named = {"se_blockdown", "put", "combo00", "combo01", "combo02", "combo03",
                         "combo04", "eff_common_btn_01", "game_over_cartoon", "coin_get",
                         "coin_use", "ButtonClick"};
    // Zero crossings per second: a rough pitch, enough to order the chimes.
    auto crossingsPerSecond = [](const engine::AudioClip& c) {
        const auto& s = c.samples();
        int n = 0;
        for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return n / c.length();
    };
    for (const std::string& name : named) {
        ASSERT_TRUE(clips.count(name)) << name << " is missing from Sounds/";
        const engine::AudioClip& c = *clips[name];
        EXPECT_GT(c.length(), 0.03f) << name;
        EXPECT_LT(c.length(), 2.5f) << name;
        int peak = 0;
        for (std::int16_t v : c.samples()) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 6000) << name << " is too quiet to hear";
        EXPECT_LT(peak, 32000) << name << " clips";
    }
    for (int i = 1; i < 5; ++i) {
        std::string lower = "combo0" + std::to_string(i - 1), higher = "combo0" + std::to_string(i);
        EXPECT_GT(crossingsPerSecond(*clips[higher]), crossingsPerSecond(*clips[lower]))
            << higher << " should sound higher than " << lower;
    }
}

}  // namespace
}  // namespace pellix::testing
