/*
 * Handles the pause pop-up's buttons and builds the feedback mail link. Leaving the pop-up always
 * goes through the state manager, in some cases only after an interstitial has reported back. The
 * mail part is static and uses no pop-up state, so the home pop-up calls SendEmail as well.
 * FeedbackMailLink collects the device and build details, and MyEscapeURL makes them fit for a
 * link.
 */
#include "game/screens/state_pause.h"

#include <map>

#include "engine/app_paths.h"
#include "engine/application.h"
#include "game/board/game_manager.h"
#include "game/core/build_config.h"
#include "game/core/services.h"
#include "game/screens/state_manager.h"
#include "game/audio_ui/toggle_button.h"

namespace pellix {

void StatePause::OnEnter(bool isAnim) {
    // The running score is posted at each pause, not just at the end of a round; without a game
    // manager the step is skipped.
    if (GameManager* gm = GameManager::instance()) Services::Get().PostBestScore(gm->Score());
    GameState::OnEnter(isAnim);
    if (ButtonSound) ButtonSound->UpdateStatus();
    if (ButtonVibrate) ButtonVibrate->UpdateStatus();
}

void StatePause::OnCloseClicked() {
    if (!StateManager::instance()->CanShowInterGeneral()) {
        StateManager::instance()->ExitPopUp(*this);
        return;
    }
    // The callback ignores the advert's result, so the pop-up closes whether or not it succeeded.
    Services::Get().ShowInterstitial(
        ForThisOpening([this](bool) { StateManager::instance()->ExitPopUp(*this); }), "PauseClose",
        false);
}

void StatePause::OnRestartClicked() {
    Services::Get().ShowInterstitial(ForThisOpening([this](bool) {
                                         // Closing only begins here: the pop-up holds game time
                                         // until its closing wait ends, so the restarted board
                                         // stands still until then.
                                         StateManager::instance()->ExitPopUp(*this);
                                         GameManager::instance()->Restart();
                                     }),
                                     "PauseRestart", false);
}

void StatePause::OnHomeClicked() {
    GameManager* gm = GameManager::instance();
    // Must come before Home is opened: its OnEnter runs within the LoadPopup call and reads the
    // stored board to choose between CONTINUE and PLAY.
    gm->SaveGame(false);
    gm->SetIsStarted(false);
    StateManager::instance()->ExitPopUp(*this);
    // Home joins the stack while this pop-up is still closing, so game time stays held without a
    // gap between the two.
    StateManager::instance()->LoadPopup("Home", true);
}

void StatePause::OnSoundClicked() {
    if (ButtonSound) ButtonSound->OnClicked();
}

void StatePause::OnVibrateClicked() {
    if (ButtonVibrate) ButtonVibrate->OnClicked();
}

void StatePause::MailUsClicked() { SendEmail(); }

void StatePause::LeaderBoardClicked() { Services::Get().ShowLeaderboardsUI(); }

// ---- Feedback mail ----------------------------------------------------------------

std::string StatePause::MyEscapeURL(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string form;
    // Unsigned, because a byte above 127 in a signed char would be negative and index outside
    // kHex.
    for (unsigned char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '*' || c == '-' || c == '.' || c == '_';
        if (keep) {
            form += static_cast<char>(c);
        } else if (c == ' ') {
            form += '+';
        } else {
            form += '%';
            // High half first, then low: a newline (0x0A) becomes %0A, and "é" in UTF-8 becomes
            // %C3%A9.
            form += kHex[c >> 4];
            form += kHex[c & 15];
        }
    }
    std::string out;
    // Each "+" left in form stands for a space, as the text's own are already %2B: "a b+c" becomes
    // "a+b%2Bc", then "a%20b%2Bc".
    for (char c : form) {
        if (c == '+')
            out += "%20";
        else
            out += c;
    }
    return out;
}

std::string StatePause::LanguageName(const std::string& code) {
    static const std::map<std::string, std::string> kNames = {
        {"af", "Afrikaans"}, {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
        {"ca", "Catalan"},   {"cs", "Czech"},      {"da", "Danish"},     {"de", "German"},
        {"el", "Greek"},     {"en", "English"},    {"es", "Spanish"},    {"et", "Estonian"},
        {"eu", "Basque"},    {"fi", "Finnish"},    {"fo", "Faroese"},    {"fr", "French"},
        {"he", "Hebrew"},    {"hu", "Hungarian"},  {"id", "Indonesian"}, {"is", "Icelandic"},
        {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},     {"lt", "Lithuanian"},
        {"lv", "Latvian"},   {"nl", "Dutch"},      {"no", "Norwegian"},  {"nb", "Norwegian"},
        {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
        {"sh", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"},  {"sv", "Swedish"},
        {"th", "Thai"},      {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
        {"zh", "Chinese"},   {"hi", "Hindi"},
    };
    // The match is exact, so "EN" or "en-US" gives "Unknown".
    auto it = kNames.find(code);
    return it == kNames.end() ? "Unknown" : it->second;
}

std::string StatePause::FeedbackMailLink() {
    // The leading line breaks put the details below an empty space at the top of the mail.
    std::string body = "\n\n\n\n\nApp name: " + std::string(BuildConfig::kProductName) +
                       "\nVersion: " + BuildConfig::kVersion +
                       "\nLanguage: " + LanguageName(engine::DeviceInfo::Language()) +
                       "\nModel: " + engine::DeviceInfo::Model() +
                       "\nSystem version: " + engine::DeviceInfo::OperatingSystem() +
                       "\nAds Status: " + BuildConfig::kAdsStatus;
    // Only the values are escaped; "?subject=" and "&body=" must stay raw to separate the fields,
    // while an "&" inside the body becomes %26.
    return std::string("mailto:") + BuildConfig::kFeedbackAddress + "?subject=" +
           MyEscapeURL("Pellix 3D - Feedback") + "&body=" + MyEscapeURL(body);
}

void StatePause::SendEmail() { engine::Application::OpenURL(FeedbackMailLink()); }

}  // namespace pellix
