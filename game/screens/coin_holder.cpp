/*
 * Changes the stored coin balance and lets a counter catch up with it. A change is written to the
 * store first, then a routine animates the text from the old value to the new; a credit first
 * sends pooled coins flying to the icon. Without a counter, the static entry points write to the
 * store alone.
 */
#include "game/screens/coin_holder.h"

#include <algorithm>
#include <string>

#include "engine/random.h"
#include "engine/time.h"
#include "engine/tween_shortcuts.h"
#include "engine/ui/ui_tweens.h"
#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/vibrate_manager.h"
#include "game/persistence/game_data.h"

namespace pellix {

using engine::Clock;
using engine::WaitForSeconds;

void CoinHolder::UpdateCoinQuanlity() {
    if (CoinValue) CoinValue->text = std::to_string(GameData::GetGem());
}

void CoinHolder::SetShown(bool shown) {
    if (!Group) return;
    Group->alpha = shown ? 1.0f : 0.0f;
    Group->blocksRaycasts = shown;
    Group->interactable = shown;
}

void CoinHolder::Credit(CoinHolder* holder, int coins) {
    if (holder) holder->IncreaseGem(coins);
    else GameData::IncreaseGem(coins);
}

void CoinHolder::Spend(CoinHolder* holder, int price) {
    // Both routes add a negative number: a price of 100 reaches the store as -100.
    if (holder) holder->DecreaseGem(-price);
    else GameData::IncreaseGem(-price);
}

void CoinHolder::IncreaseGem(int volume) {
    GameData::IncreaseGem(volume);
    // The store already holds the coins, so the balance does not depend on the animation
    // finishing.
    engine::Routines().Start(CountRoutine(volume, true), this);
}

void CoinHolder::DecreaseGem(int volume) {
    GameData::IncreaseGem(volume);
    AudioSystem::playEffect("coin_use", 1);
    engine::Routines().Start(CountRoutine(volume, false), this);
}

engine::Routine CoinHolder::CountRoutine(int volume, bool credit) {
    if (credit) {
        // A credit spends 0.9 s here before its count starts; a spending counts at once.
        co_await WaitForSeconds{0.1f, Clock::Real};
        co_await WaitForSeconds{0.1f, Clock::Real};
        AudioSystem::playEffect("coin_get", 1);
        // One coin per full ten: 50 gives 5 coins, 9 gives none, and 400 is capped at 15.
        int n = std::min(15, volume / 10);
        for (int i = 0; i < n; ++i) FlyCoin(i);
        co_await WaitForSeconds{0.7f, Clock::Real};
    }
    // The balance before the change; shown values step from it to the new
    // balance, one per frame.
    const long long from = static_cast<long long>(GameData::GetGem()) - volume;
    // Volume is signed, so one formula counts both ways: after spending 100 from 250 the store
    // holds 150, from is 150 + 100 = 250, and halfway the text shows 200.
    const float duration = 0.3f;
    float t = 0;
    while (true) {
        float k = std::min(1.0f, t / duration);
        long long shown = from + static_cast<long long>(static_cast<double>(volume) * k);
        if (CoinValue) CoinValue->text = std::to_string(shown);
        // Tested after the text is written, so the step with k = 1 is shown before the loop ends.
        if (t >= duration) break;
        co_await engine::NextFrame{};
        t += engine::Time::unscaledDeltaTime();
    }
    // Reads the store again, since another change may have landed while this one was counting.
    UpdateCoinQuanlity();
}

void CoinHolder::FlyCoin(int i) {
    if (!FlyingCoin || !CoinTemplate) return;
    auto* parent = transform().parent();
    engine::GameObject* coin = GPoolManager::instance()->Spawn(FlyingCoin);
    if (!coin || !parent) return;
    auto* rt = coin->GetComponent<engine::ui::RectTransform>();
    if (!rt) return;
    coin->transform().SetParent(parent, false);
    coin->transform().SetLocalScale({1, 1, 1});
    rt->anchoredPosition = {0, 0};
    engine::Vec2 burst{static_cast<float>(engine::Random::Range(-150, 150)),
                       static_cast<float>(engine::Random::Range(-150, 150))};
    engine::ui::DOAnchorPos(*rt, burst, 0.3f, Clock::Real);
    ++flying_;
    // The delay lets the 0.3 s burst end first, then staggers the coins by 0.02 s: the fifteenth
    // leaves at 0.58 s and lands at 1.08 s.
    engine::ui::DOMove(*rt, CoinTemplate->WorldPosition(), 0.5f, Clock::Real)
        .SetDelay(0.3f + 0.02f * static_cast<float>(i))
        .SetEase(engine::Ease::InBack)
        .OnComplete([this, coin] {
            // Counted down on landing, just before the coin goes back to the pool.
            --flying_;
            VibrateManager::instance()->Haptic(HapticTypes::LightImpact);
            GPoolManager::instance()->Despawn(coin);
        });
}

}  // namespace pellix
