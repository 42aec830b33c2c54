/*
 * Fills in the compliment for the index the board has stored, then waits for one of two answers.
 * Each passes a Settle check before Leave, which closes the pop-up, opens "Terminate" if it is due
 * and credits the coins. Advert callbacks are wrapped in ForThisOpening because they can arrive
 * well after the tap.
 */
#include "game/screens/state_compliment.h"

#include "engine/time.h"
#include "game/board/block_color.h"
#include "game/board/block_index_controller.h"
#include "game/board/constant.h"
#include "game/board/game_manager.h"
#include "game/core/extension_methods.h"
#include "game/core/services.h"
#include "game/persistence/game_data.h"
#include "game/screens/coin_holder.h"
#include "game/screens/state_game.h"
#include "game/screens/state_manager.h"

namespace pellix {

std::string StateCompliment::Message(const std::string& number) {
    return "You made " + number + "!\nWill you challenge yourself to get\nto a higher number?";
}

void StateCompliment::OnEnter(bool isAnim) {
    std::string number =
        ExtensionMethods::ConvertToSmallText(ExtensionMethods::ValueOfIndex(Index), 4);
    if (BlockNumber) BlockNumber->text = number;
    // Built from what the cube shows, so the sentence always matches it.
    if (ComplimentText) ComplimentText->text = Message(BlockNumber ? BlockNumber->text : number);
    if (Blockbackground)
        Blockbackground->color = ColorForIndex(GameManager::instance()->BlockColors, Index);
    GameState::OnEnter(isAnim);
}

void StateCompliment::OnExit(bool isAnim) {
    GameState::OnExit(isAnim);
    if (GameManager* gm = GameManager::instance()) gm->SetDisableTouch(false);
}

void StateCompliment::Update() {
    // Nothing turns and the video is not polled while the canvas is missing or off.
    if (!_canvas || !_canvas->enabled()) return;
    if (LightEffect) {
        engine::Transform& t = LightEffect->transform();
        engine::Vec3 e = t.localEulerAngles();
        // Unscaled time keeps the rays turning when game time is stopped. At 30 degrees a second,
        // a full turn takes 12 s.
        t.SetLocalEulerAngles({e.x, e.y, e.z - 30.0f * engine::Time::unscaledDeltaTime()});
    }
    // Asked again on each update, so the button follows a video that becomes available while the
    // pop-up is open.
    if (VideoReward) VideoReward->interactable = Services::Get().IsRewardAvailable();
}

void StateCompliment::Leave(int coins) {
    StateManager* screens = StateManager::instance();
    screens->ExitPopUp(*this);
    DirectTo();
    // Null when there is no game screen; Credit is still called then, with a null holder.
    pellix::CoinHolder* holder = screens->StateGame ? screens->StateGame->CoinHolder : nullptr;
    CoinHolder::Credit(holder, coins);
}

// Settles at the tap, before any advert starts. The advert's result is ignored, so the small
// reward is given whether or not it ran to its end.
void StateCompliment::OnNoThanksClicked() {
    if (!Settle()) return;
    if (GameManager::instance()->CanShowIntersGame())
        Services::Get().ShowInterstitial(ForThisOpening([this](bool) { Leave(Constant::COMPLIMENT_COIN); }),
                                         "complimentNothanks", false);
    else
        Leave(Constant::COMPLIMENT_COIN);
}

// Settles only once the video has succeeded, so a failed one leaves the pop-up open for another
// choice. The check at the tap merely looks; Settle is asked again in the callback because the
// other button may have been used in between.
void StateCompliment::OnMutipleClicked() {
    if (Openings().Settled()) return;
    Services::Get().ShowRewardVideo(ForThisOpening([this](bool success) {
                                        if (success && Settle()) Leave(Constant::COMPLIMENT_VIDEO_COIN);
                                    }),
                                    "complimentMultiple");
}

void StateCompliment::DirectTo() {
    if (BlockIndexController::instance()->OnHighestIndexChange())
        StateManager::instance()->LoadPopup("Terminate", true);
}

}  // namespace pellix
