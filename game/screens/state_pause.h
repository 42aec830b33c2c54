#pragma once
/// The pause pop-up, opened by the in-game pause button: posts the running
/// score to the leaderboard, holds the sound and vibration switches, and
/// offers resume, restart, home (which stores the board so that play resumes
/// it), the leaderboard and the feedback mail.

#include <string>

#include "game/screens/game_state.h"

namespace pellix {

class ButtonSound;
class ButtonVibrate;

class StatePause : public GameState {
public:
    pellix::ButtonSound* ButtonSound = nullptr;
    pellix::ButtonVibrate* ButtonVibrate = nullptr;

    void OnEnter(bool isAnim) override;

    /// Resume: closes at once, or after an interstitial ("PauseClose") when
    /// the general interstitial clock allows one.
    void OnCloseClicked();
    /// Always asks for an interstitial ("PauseRestart"); then closes and
    /// restarts the round, whatever the advert did.
    void OnRestartClicked();
    /// Stores the board, closes and opens the home pop-up.
    void OnHomeClicked();
    void OnSoundClicked();
    void OnMusicClicked() {}
    void OnVibrateClicked();
    void MailUsClicked();
    void LeaderBoardClicked();
    void OnMoreGameClicked() {}

    /// Opens the feedback mail (a mailto: link) with the platform's open-URL
    /// service; subject and body are escaped by MyEscapeURL.
    static void SendEmail();
    /// The link SendEmail opens.
    static std::string FeedbackMailLink();
    /// Form-encodes UTF-8 text (letters, digits and "*-._" stay; every other
    /// byte becomes %XX; spaces first become "+") and then turns each "+"
    /// into "%20", so a text's own "+" reads "%2B" and spaces "%20".
    static std::string MyEscapeURL(const std::string& text);
    /// English name of a two-letter language code ("en" → "English");
    /// "Unknown" for codes it does not know.
    static std::string LanguageName(const std::string& code);
};

}  // namespace pellix
