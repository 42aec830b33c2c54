// The feel of the buttons: the press that sinks, clicks and taps before the
// click; the switches that silence it; buttons that cannot be used; the tap
// sound; the three toggles and their pictures; the notch shifter.

#include "screens_fixture.h"

#include "engine/haptics.h"
#include "engine/screen.h"
#include "engine/ui/canvas.h"
#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/button_tap_sound.h"
#include "game/audio_ui/gbutton.h"
#include "game/audio_ui/gbutton_real_shadow_helper.h"
#include "game/audio_ui/toggle_button.h"
#include "game/audio_ui/vibrate_manager.h"
#include "game/persistence/game_data.h"
#include "game/layout/ui_widgets.h"

namespace pellix::testing {
namespace {

using Names = std::vector<std::string>;

// Every test here starts on a settled home screen with both request records empty, so a later
// TakeRequested lists just what the test itself caused.
class ButtonsTest : public ScreensTest {
protected:
    void AfterBoot() override {
        ScreensTest::AfterBoot();
        Seconds(0.5f);  // the home pop-up has opened and every component started
        Drain();
    }
    // TakeRequested hands back the names asked for so far and forgets them. Throwing the result
    // away marks a starting point, and skipping this would mix set-up sounds into the next exact
    // comparison.
    void Drain() {
        AudioSystem::TakeRequested();
        VibrateManager::TakeRequested();
    }
    // Pointer input is in screen pixels while the rect is laid out in canvas units, hence the
    // conversion. The button must carry a RectTransform and a UiSystem must be current, as neither
    // is checked for null.
    engine::Vec2 Centre(engine::ui::Button* b) {
        auto* rt = b->gameObject().GetComponent<engine::ui::RectTransform>();
        return engine::ui::UiSystem::Current()->ToScreen(*rt).Center();
    }
    /// A button of the shared factory on the in-game screen (the pop-ups
    /// closed), counting its clicks.
    UiWidgets::ButtonParts AddButton(int* clicks) {
        // An open pop-up would otherwise lie over the in-game screen and could take the press
        // meant for the new button.
        sm->CloseAllNow();
        auto* game = sm->FindStateByName("Game");
        // The lambda keeps the pointer, not a copy of the count, so the caller's integer must
        // outlive the last press.
        UiWidgets::ButtonParts b =
            UiWidgets::MakeButton(game->transform(), "TestButton", UiWidgets::kCentre, {0, 0},
                                  {200, 120}, UiWidgets::kGreen, 30, "OnTest", [clicks] { ++*clicks; });
        Frames(1);  // started
        return b;
    }
};

// The press and the release are given separate frames here, so that what belongs to each can be
// told apart.
TEST_F(ButtonsTest, APressSinksClicksAndTapsOnTheWayDownBeforeTheClick) {
    PlayFromHome();
    Drain();
    engine::ui::Button* pause = FindButton("Game", "OnPauseClicked");
    ASSERT_NE(pause, nullptr);
    auto* feel = pause->gameObject().GetComponent<GButton>();
    auto* shadow = pause->gameObject().GetComponent<GButtonRealShadowHelper>();
    // The shadow must be on at rest, or finding it off during the press would prove nothing.
    ASSERT_TRUE(feel && feel->graphic && shadow && shadow->ShadowOn());
    // This is a copy taken before the press. It does not follow the graphic down, so it serves for
    // both the sunk and the restored position.
    engine::Vec2 rest = feel->graphic->anchoredPosition;

    engine::Input::PointerDown(Centre(pause));
    Frames(1);
    // Lower on the screen means a smaller y. The whole offset is there after a single frame, so an
    // eased movement would fail this check.
    EXPECT_EQ(feel->graphic->anchoredPosition.y, rest.y - feel->yOffset);
    EXPECT_FALSE(shadow->ShadowOn()) << "pressed flat, no drop shadow";
    EXPECT_EQ(AudioSystem::TakeRequested(), Names{"ButtonClick"});
    EXPECT_EQ(VibrateManager::TakeRequested(), Names{"LightImpact"});
    EXPECT_TRUE(Popups().empty()) << "the click comes on release";

    engine::Input::PointerUp();
    Frames(1);
    EXPECT_EQ(feel->graphic->anchoredPosition, rest);
    EXPECT_TRUE(shadow->ShadowOn());
    EXPECT_EQ(Popups(), Names{"Pause"});
}

// All four combinations of the two switches run against the same button and tile, which shows that
// each switch is read at the press and silences only its own kind of feedback.
TEST_F(ButtonsTest, TheSwitchesSilenceAndStillTheFeelOfEveryPress) {
    struct Case {
        bool sound, vibrate;
        Names sounds, haptics;
    };
    // Each list is in press order, first the button and then the tile. The sounds differ by name,
    // while both presses give the same haptic, so with vibration on that name appears twice.
    const Case cases[] = {
        {true, true, {"ButtonClick", "put"}, {"LightImpact", "LightImpact"}},
        {false, true, {}, {"LightImpact", "LightImpact"}},
        {true, false, {"ButtonClick", "put"}, {}},
        {false, false, {}, {}},
    };
    int clicks = 0;
    UiWidgets::ButtonParts b = AddButton(&clicks);
    // A plain element with a tap sound beside it.
    auto* game = sm->FindStateByName("Game");
    // Both elements are 120 high and their centres are 300 apart, which leaves a gap of 180, so a
    // press can hit only one of them.
    engine::ui::Image* tile = UiWidgets::Box(game->transform(), "Tile", UiWidgets::kCentre,
                                             {0, -300}, {120, 120}, UiWidgets::kWhite);
    // The tile has no Button, so its image has to be a raycast target for the pointer to find it.
    tile->raycastTarget = true;
    tile->gameObject().AddComponent<ButtonTapSound>();
    engine::Vec2 tilePx = engine::ui::UiSystem::Current()->ToScreen(*tile->rectTransform()).Center();
    Frames(1);
    Drain();
    for (const Case& c : cases) {
        GameData::SetIsSound(c.sound);
        GameData::SetIsViBrate(c.vibrate);
        engine::Input::PointerDown(Centre(b.button));
        // The release follows with no frame in between, so this also covers a tap shorter than one
        // frame.
        engine::Input::PointerUp();
        Frames(1);
        engine::Input::PointerDown(tilePx);
        engine::Input::PointerUp();
        Frames(1);
        // Taking the list also empties it, so each row is compared with its own two presses and
        // not with those of earlier rows.
        EXPECT_EQ(AudioSystem::TakeRequested(), c.sounds) << c.sound << c.vibrate;
        EXPECT_EQ(VibrateManager::TakeRequested(), c.haptics) << c.sound << c.vibrate;
    }
    // Four rows with one button press each make 4. The tile's presses are not counted.
    EXPECT_EQ(clicks, 4) << "the switches never stop the click itself";
}

// Two components on one object follow different rules: GButton respects interactable,
// ButtonTapSound does not look at it.
TEST_F(ButtonsTest, AButtonThatCannotBeUsedNeitherMovesClicksNorTapsButATapSoundStillPlays) {
    int clicks = 0;
    UiWidgets::ButtonParts b = AddButton(&clicks);
    b.rect->gameObject().AddComponent<ButtonTapSound>();
    engine::Vec2 rest = b.feel->graphic->anchoredPosition;
    b.button->interactable = false;
    engine::Input::PointerDown(Centre(b.button));
    Frames(1);
    EXPECT_EQ(b.feel->graphic->anchoredPosition, rest);
    engine::Input::PointerUp();
    Frames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(AudioSystem::TakeRequested(), Names{"put"}) << "no click sound; the tap sound does not ask";
    EXPECT_EQ(VibrateManager::TakeRequested(), Names{"LightImpact"}) << "the tap sound's own haptic";

    // Usable when pressed, then not when let go: it stays down, as it always has.
    b.button->interactable = true;
    engine::Input::PointerDown(Centre(b.button));
    Frames(1);
    // The change falls after the press has been handled and before the release, so the two halves
    // of one tap see different states.
    b.button->interactable = false;
    engine::Input::PointerUp();
    Frames(1);
    EXPECT_EQ(b.feel->graphic->anchoredPosition.y, rest.y - b.feel->yOffset);
    // The press was accepted, yet there is no click: the state at the release decides.
    EXPECT_EQ(clicks, 0);
}

// The button is put together by hand because the shared factory would supply the graphic that has
// to be absent here.
TEST_F(ButtonsTest, AShadowLikeButtonWithoutAGraphicNamesItsParentAndStillClicks) {
    int clicks = 0;
    sm->CloseAllNow();
    auto* game = sm->FindStateByName("Game");
    engine::GameObject* o = engine::World::Current()->CreateObject("Bare", &game->transform());
    o->AddComponent<engine::ui::RectTransform>()->Place(UiWidgets::kCentre, {0, 0}, {200, 120});
    auto* face = o->AddComponent<engine::ui::Image>();
    face->raycastTarget = true;
    o->AddComponent<engine::ui::Button>()->Bind("OnBare", [&clicks] { ++clicks; });
    auto* feel = o->AddComponent<GButton>();
    // Set before the frame that starts the component. With graphic left empty, this is the
    // combination that gets reported in the log.
    feel->isShadowLike = true;
    Frames(1);
    bool named = false;
    // The search is for an error containing the parent's name, not for a fixed sentence, so the
    // message can be reworded without breaking the test.
    for (const auto& line : engine::Log::All())
        named = named || (line.level == engine::LogLevel::Error &&
                          line.text.find(game->gameObject().name()) != std::string::npos);
    EXPECT_TRUE(named);
    Drain();
    engine::Input::PointerDown(Centre(o->GetComponent<engine::ui::Button>()));
    engine::Input::PointerUp();
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(AudioSystem::TakeRequested(), Names{"ButtonClick"});
}

TEST_F(ButtonsTest, EachToggleFlipsItsOwnSwitchAndPictureAndTwiceIsBackWhereItStarted) {
    struct Case {
        const char* name;
        ToggleButton* (*make)(engine::GameObject&);
        bool (*read)();
    };
    // Lambdas without captures convert to plain function pointers, so each row can add its own
    // concrete type and still return it as a ToggleButton.
    const Case cases[] = {
        {"music", [](engine::GameObject& o) -> ToggleButton* { return o.AddComponent<ButtonMusic>(); },
         GameData::GetIsMusic},
        {"sound", [](engine::GameObject& o) -> ToggleButton* { return o.AddComponent<ButtonSound>(); },
         GameData::GetIsSound},
        {"vibrate",
         [](engine::GameObject& o) -> ToggleButton* { return o.AddComponent<ButtonVibrate>(); },
         GameData::GetIsVibrate},
    };
    auto all = [] {
        return std::vector<bool>{GameData::GetIsMusic(), GameData::GetIsSound(),
                                 GameData::GetIsVibrate()};
    };
    for (const Case& c : cases) {
        engine::GameObject* o = engine::World::Current()->CreateObject(c.name);
        engine::GameObject* on = engine::World::Current()->CreateObject("On", &o->transform());
        engine::GameObject* off = engine::World::Current()->CreateObject("Off", &o->transform());
        ToggleButton* t = c.make(*o);
        // The pictures must be assigned before UpdateStatus, which switches them to match the
        // stored setting.
        t->onSprite = on;
        t->offSprite = off;
        t->UpdateStatus();
        std::vector<bool> before = all();
        // The test relies on each switch starting on. Every row puts its switch back, so the next
        // row finds the same state.
        ASSERT_TRUE(c.read());
        ASSERT_TRUE(t->ShowsOn() && !off->activeSelf());
        t->OnClicked();
        EXPECT_FALSE(c.read()) << c.name;
        EXPECT_TRUE(!t->ShowsOn() && off->activeSelf()) << c.name;
        std::vector<bool> after = all();
        int changed = 0;
        // For music the three values go from on, on, on to off, on, on, which counts as one
        // change. Together with the read above, this shows that the right switch moved and no
        // other did.
        for (size_t i = 0; i < 3; ++i) changed += before[i] != after[i];
        EXPECT_EQ(changed, 1) << c.name << " touches only its own switch";
        t->OnClicked();
        EXPECT_EQ(all(), before) << c.name;
        EXPECT_TRUE(t->ShowsOn() && !off->activeSelf()) << c.name;
    }
}

TEST_F(ButtonsTest, ThePauseSwitchesShowTheStoredStateWhenItOpens) {
    PlayFromHome();
    // Writing to GameData directly tells no button about the change, so the picture can only be
    // right if it is refreshed on opening.
    GameData::SetIsSound(false);  // changed elsewhere while the pop-up was shut
    ASSERT_TRUE(Press("Game", "OnPauseClicked"));
    Seconds(0.5f);
    auto* sound = FindButton("Pause", "OnSoundClicked")->gameObject().GetComponent<ButtonSound>();
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->ShowsOn());
    ASSERT_TRUE(Press("Pause", "OnSoundClicked"));
    EXPECT_TRUE(GameData::GetIsSound());
    EXPECT_TRUE(sound->ShowsOn());
}

// The cutout is kept in engine::Screen, outside the app object, so it is reset here to keep a
// notch from leaking into later tests.
class ShifterTest : public ScreensTest {
protected:
    void TearDown() override {
        ScreensTest::TearDown();
        engine::Screen::Reset();
    }
};

TEST_F(ShifterTest, TopElementsMoveTwentyDownOnAPlainScreenAndAHundredUnderANotch) {
    struct Case {
        float cutout, shift;
    };
    for (Case c : {Case{0, 20}, Case{90, 100}}) {
        // The old app has to go first. Assigning the new one directly would construct it while the
        // old one was still alive, leaving two apps sharing the same singletons.
        app_.reset();
        GameOptions o;
        o.dataDir = dir_.string();
        o.safeAreaTop = c.cutout;
        app_ = std::make_unique<GameApp>(o);
        // The fixture's pointer still refers to the state manager of the destroyed app, so it must
        // be fetched again before FindButton is used.
        sm = StateManager::instance();
        auto* pause = FindButton("Game", "OnPauseClicked");
        auto* rect = pause->gameObject().GetComponent<engine::ui::RectTransform>();
        // Read before the first frame, because the shift happens when the component starts and the
        // starting height would be lost afterwards.
        float placed = rect->anchoredPosition.y;
        Frames(1);
        EXPECT_FLOAT_EQ(rect->anchoredPosition.y, placed - c.shift) << c.cutout;
        Frames(1);
        EXPECT_FLOAT_EQ(rect->anchoredPosition.y, placed - c.shift) << "once, at start";
    }
}

}  // namespace
}  // namespace pellix::testing
