#pragma once
/// The coin counter. It shows the stored coin balance; every change of the
/// balance goes through it: the change is stored at once, and the counter
/// animates after it (a credit flies coins into the counter and counts up, a
/// spending counts down). The animations run on real time. Several may
/// overlap; each ends by showing the stored balance.

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/board/gpool_manager.h"

namespace pellix {

class CoinHolder : public engine::Component {
public:
    /// The shown balance.
    engine::ui::Text* CoinValue = nullptr;
    /// The counter's coin icon: the point the flying coins fly to. Flying
    /// coins start at the centre of the counter's parent.
    engine::ui::RectTransform* CoinTemplate = nullptr;
    /// How the pool makes a flying coin: a copy of the icon.
    const ObjectTemplate* FlyingCoin = nullptr;
    /// The whole counter; hidden while a screen above shows its own counter
    /// in the same place, so that one counter shows.
    engine::ui::CanvasGroup* Group = nullptr;

    /// Drawn and touchable, or neither.
    void SetShown(bool shown);

    /// CoinValue := the stored balance.
    void UpdateCoinQuanlity();
    /// Credits `volume` coins: stores them, then flies min(15, volume ÷ 10)
    /// coins into the counter and counts up.
    void IncreaseGem(int volume);
    /// Applies the signed change `volume` (spend by passing the price
    /// negated): stores it, plays "coin_use" and counts over 0.3 s.
    void DecreaseGem(int volume);

    /// Every payment and every reward of coins goes through these two: through
    /// `holder` when the screen has its counter, else into the store alone,
    /// so that no coin is lost for want of a counter shown.
    /// Credits `coins` (`IncreaseGem`).
    static void Credit(CoinHolder* holder, int coins);
    /// Takes `price` coins (`DecreaseGem`); the caller has checked the balance.
    static void Spend(CoinHolder* holder, int price);

    /// Coins in flight right now (tests).
    int FlyingCount() const { return flying_; }

private:
    /// A credit first waits, plays "coin_get" and flies its coins.
    engine::Routine CountRoutine(int volume, bool credit);
    void FlyCoin(int i);
    int flying_ = 0;
};

}  // namespace pellix
