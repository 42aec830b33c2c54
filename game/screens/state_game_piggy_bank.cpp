// The in-game piggy bank offer: the coin that flies up from a coin cube, the
// offer panel and its close, and the five diamonds that carry the prize into
// the piggy bank.

#include <memory>
#include <string>

#include "engine/random.h"
#include "engine/tween_shortcuts.h"
#include "engine/ui/ui_tweens.h"
#include "game/ads/piggy_bank_controller.h"
#include "game/board/game_manager.h"
#include "game/core/extension_methods.h"
#include "game/screens/piggy_bank_button.h"
#include "game/screens/state_game.h"
#include "game/screens/state_manager.h"

namespace pellix {

using engine::Clock;
using engine::Ease;
using engine::Vec2;
using engine::Vec3;
using engine::ui::RectTransform;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};

// Returns null for a missing template, a failed spawn or an object without a RectTransform; in the
// last case the object goes back to the pool first. The caller has to despawn what it receives.
RectTransform* SpawnUi(const ObjectTemplate* tmpl, engine::Transform& parent) {
    if (!tmpl) return nullptr;
    engine::GameObject* o = GPoolManager::instance()->Spawn(tmpl);
    if (!o) return nullptr;
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) {
        GPoolManager::instance()->Despawn(o);
        return nullptr;
    }
    o->transform().SetParent(&parent, false);
    return rt;
}

void SetAlphaAll(engine::GameObject& o, float alpha) {
    if (auto* g = o.GetComponent<engine::ui::Graphic>()) g->color.a = alpha;
}

}  // namespace

// The coin grows for 0.3 s, leaves 0.5 s after its spawn and flies for 0.5 s, and the end of the
// flight opens the offer. The wait runs on real time and the flight on game time, so a pop-up
// holds the flight but not the wait. If no coin can be spawned, no offer opens.
void StateGame::AddCoinToPiggyBankAnimation() {
    RectTransform* coin = SpawnUi(PiggyBankCoinTemplate, transform());
    if (!coin) return;
    coin->anchorMin = coin->anchorMax = kCentre;
    coin->anchoredPosition = {0, 0};
    engine::Transform& t = coin->transform();
    t.SetLocalScale({0, 0, 0});
    engine::DOScale(t, {1, 1, 1}, 0.3f, Clock::Game);
    engine::GameObject* object = &coin->gameObject();
    engine::Tweens().DelayedCall(
        0.5f,
        [this, coin, object] {
            // The coin may have been destroyed during the wait, so this is asked before its
            // transform is used.
            if (object->IsDestroyed() || !PiggyBankCoinTarget) return;
            const float third = 1.0f / 3.0f;
            engine::DOScale(coin->transform(), {third, third, third}, 0.5f, Clock::Game)
                .SetEase(Ease::InBack);
            engine::ui::DOMove(*coin, PiggyBankCoinTarget->WorldPosition(), 0.5f, Clock::Game)
                .SetEase(Ease::InBack)
                .OnComplete([this, object] {
                    engine::ui::DOPunchScale(PiggyBankCoinTarget->transform(), {0.2f, 0.2f, 0.2f},
                                             0.2f, Clock::Game, 10, 1);
                    GPoolManager::instance()->Despawn(object);
                    ShowPiggyFreeCoin();
                    StartPiggyCountDown();
                });
        },
        Clock::Real);
}

void StateGame::ShowPiggyFreeCoin() {
    if (!RtPiggyBankVideo || !CgPiggyBankVideo) return;
    // Set at the start of the fade-in, so the offer takes taps before it is fully visible.
    CgPiggyBankVideo->blocksRaycasts = true;
    CgPiggyBankVideo->alpha = 0;
    ExtensionMethods::Show(*RtPiggyBankVideo, eDirection::Left, kCentre, kCentre, {}, {},
                          Ease::Linear, 0.3f, 0);
    engine::ui::DOFade(*CgPiggyBankVideo, 1.0f, 0.3f, Clock::Game);
    if (BoosterParent)
        engine::ui::DOSizeDelta(*BoosterParent, kBoosterBarSizeWithOffer, 0.3f, Clock::Game);
}

void StateGame::StartPiggyCountDown() {
    // Begins a new showing, so a video asked for by an earlier offer can no longer settle this
    // one.
    offer_.Open();
    if (GameManager* gm = GameManager::instance()) gm->SetIsHasCoinOnBoard(false);
    piggyBankTimer = PiggyBankDiamondDuration;
    piggyBankStartCountDown = true;
    // The prize is a multiple of ten: a draw of 12 gives 120 coins.
    piggyBankPrize = 10 * engine::Random::Range(5, 21);
    if (PiggyBankPrizeText) PiggyBankPrizeText->text = std::to_string(piggyBankPrize);
    if (PiggyBankCountDownText) PiggyBankCountDownText->text = CountDownText(piggyBankTimer);
}

// Ends the offer's state before anything visual, so payment, countdown and taps stop even when the
// panel is missing.
void StateGame::HidePiggyFreeCoin(bool isAnim) {
    offer_.Close();
    piggyBankStartCountDown = false;
    if (CgPiggyBankVideo) CgPiggyBankVideo->blocksRaycasts = false;
    if (BoosterParent) engine::ui::DOSizeDelta(*BoosterParent, kBoosterBarSize, 0.3f, Clock::Game);
    if (!RtPiggyBankVideo || !CgPiggyBankVideo) return;
    if (!isAnim) {
        // Finishes tweens still under way, as a running fade would raise the alpha again. A
        // completed fade-in leaves it at 1, so the zero has to be written afterwards.
        engine::Tweens().CompleteTarget(&RtPiggyBankVideo->transform());
        engine::Tweens().CompleteTarget(CgPiggyBankVideo);
        CgPiggyBankVideo->alpha = 0;
        return;
    }
    engine::ui::DOFade(*CgPiggyBankVideo, 0.0f, 0.3f, Clock::Game);
    ExtensionMethods::Hide(*RtPiggyBankVideo, eDirection::Left, kCentre, kCentre, {}, Ease::InCirc,
                          {}, 0, 0.3f);
    AddDiamondToPiggyBank();
}

void StateGame::AddDiamondToPiggyBank() {
    if (!RectPiggyBank || !RectPiggyBankTarget) return;
    // Read once, before the prize is added, so the five diamonds still fly in normally when this
    // prize is the one that fills the bank.
    const bool full = PiggyBankController::IsFull();
    for (int k = 0; k < 5; ++k) {
        RectTransform* d = SpawnUi(DiamondTemplate, RectPiggyBank->transform());
        if (!d) break;
        engine::GameObject* object = &d->gameObject();
        // A pooled diamond may come back from the bounce in ArriveDiamond, which leaves it faded
        // out and turned, so alpha and rotation are both reset.
        SetAlphaAll(*object, 1);
        engine::Transform& t = d->transform();
        t.SetLocalScale({0, 0, 0});
        t.SetLocalEulerAngles({0, 0, 0});
        engine::DOScale(t, {1, 1, 1}, 0.2f, Clock::Game);
        d->anchorMin = d->anchorMax = kCentre;
        d->anchoredPosition = {-50, 50};
        // Read after the anchors and the offset are set, because the world position follows from
        // them.
        Vec3 from = d->WorldPosition();
        Vec3 to = RectPiggyBankTarget->WorldPosition();
        // The path bends through the midpoint, raised by 10: from (0, 0) to (100, 0) it passes
        // (50, 10).
        Vec3 mid = (from + to) * 0.5f + Vec3{0, 10, 0};
        // Launches are 0.1 s apart. The first leaves after 0.2 s, when it has finished growing;
        // the last leaves after 0.6 s and lands at 1.0 s.
        engine::ui::DOPath(*d, {mid, to}, 0.4f, Clock::Game)
            .SetDelay(0.2f + 0.1f * static_cast<float>(k))
            .SetId("PiggyBank")
            .OnComplete([this, object, k, full] { ArriveDiamond(object, k, full); });
    }
    if (full) return;
    const int from = PiggyBankController::GetPiggybankProgress();
    PiggyBankController::IncreaseProgress(piggyBankPrize);
    // Read back instead of adding the prize to the old value, so the text ends on what the
    // controller holds. The progress itself is raised at once, and only its display waits for the
    // diamonds.
    const int to = PiggyBankController::GetPiggybankProgress();
    // Both lambdas work on this counter after the function has returned, so they share its
    // ownership.
    auto shown = std::make_shared<int>(from);
    // Waits 0.6 s and counts for 0.4 s, so the text reaches its final value as the last diamond
    // lands.
    engine::Tweens()
        .To([shown] { return *shown; },
            [this, shown](int v) {
                *shown = v;
                if (PiggyBankButton && PiggyBankButton->Progress)
                    PiggyBankButton->Progress->text =
                        std::to_string(v) + "/" + std::to_string(PiggyBankController::MAX);
            },
            to, 0.4f, Clock::Game)
        .SetDelay(0.6f)
        .SetId("PiggyBank")
        .OnComplete([] { StateManager::instance()->UpdatePiggyBankButton(); });
}

void StateGame::ArriveDiamond(engine::GameObject* diamond, int k, bool full) {
    // Diamonds land 0.1 s apart and a shake lasts 0.1 s, so the previous one is finished first and
    // the new one starts from the icon's resting scale.
    engine::Tweens().CompleteTarget(&RectPiggyBank->transform());
    engine::ui::DOShakeScale(RectPiggyBank->transform(), 0.1f, 0.1f, Clock::Game, 10);
    if (!full && StateManager::instance()->ShowingPopups().empty()) {
        GPoolManager::instance()->Despawn(diamond);
        return;
    }
    // Bounced off: all five leave together once the last has arrived.
    auto* rt = diamond->GetComponent<RectTransform>();
    auto* image = diamond->GetComponent<engine::ui::Graphic>();
    // Diamond k lands k times 0.1 s after the first, and this delay evens that out: diamond 0
    // waits 0.4 s, diamond 4 not at all.
    float delay = 0.4f - 0.1f * static_cast<float>(k);
    Vec3 slot = RectPiggyBankTarget->WorldPosition();
    Vec3 away = slot + Vec3{25, 0, 0};
    Vec3 mid = (slot + away) * 0.5f + Vec3{0, 10, 0};
    if (image) {
        // The bounce runs on real time, so it plays to its end and returns the diamond even while
        // a pop-up holds game time.
        engine::ui::DOFade(*image, 0.0f, 0.5f, Clock::Real).SetDelay(delay).OnComplete([diamond] {
            GPoolManager::instance()->Despawn(diamond);
        });
    } else {
        // With no graphic to fade, a plain delay of the same length returns the diamond to the
        // pool, which would otherwise not get it back.
        engine::Tweens().DelayedCall(delay + 0.5f, [diamond] {
            GPoolManager::instance()->Despawn(diamond);
        }, Clock::Real);
    }
    if (rt) engine::ui::DOPath(*rt, {mid, away}, 0.5f, Clock::Real).SetDelay(delay);
    float turn = static_cast<float>(engine::Random::Range(-100, 100));
    engine::ui::DORotateZBy(diamond->transform(), turn, 0.5f, Clock::Real).SetDelay(delay);
}

}  // namespace pellix
