#pragma once
/// The piggy bank: a capped coin store filled by the coins that cubes carry,
/// shown as progress towards `MAX` and never spent. Once it holds `CAN_BUY`
/// coins the moment is stamped (once) and a `DAY_UNTIL_EMPTY_PIGGY_BANK`-day
/// countdown runs; when it has run out, closing the piggy bank pop-up empties
/// the bank. The button and the pop-up draw what this class answers.
///
/// Stored in `engine::Preferences` directly: "PiggyBankProgress" (int, the
/// amount, 0 when absent) and "PiggyBankCanBuy" (the moment of first reaching
/// `CAN_BUY`, in `TimeFromEventHelper`'s format; absent until then and again
/// after each emptying). Main thread only.

#include <chrono>
#include <string>

namespace pellix {

class PiggyBankController {
public:
    using time_point = std::chrono::system_clock::time_point;
    using duration = std::chrono::system_clock::duration;

    /// Capacity in coins; the stored amount never exceeds it.
    static constexpr int MAX = 2000;
    /// Coins from which the bank is ready and the countdown runs.
    static constexpr int CAN_BUY = 1500;
    /// Days from reaching `CAN_BUY` until the bank may empty.
    static constexpr int DAY_UNTIL_EMPTY_PIGGY_BANK = 5;
    /// Preferences key of the amount.
    static constexpr const char* PROGRESS = "PiggyBankProgress";
    /// Preferences key of the moment the amount first reached `CAN_BUY`.
    static constexpr const char* KEY_CAN_BUY = "PiggyBankCanBuy";

    /// The stored amount in coins, 0..MAX. A stored value that is no integer
    /// reads as 0, a negative one as 0 and one above `MAX` as `MAX`; each such
    /// reading logs one warning (not one per frame) and leaves the store as is.
    static int GetPiggybankProgress();
    /// Adds `amount` coins, cut at `MAX` without a message; logs the new amount
    /// as a warning, stores it and then runs `CheckPiggyBankCanBuyAndStartTick`.
    /// A negative `amount` logs a warning and changes nothing.
    static void IncreaseProgress(int amount);
    /// Stamps "PiggyBankCanBuy" with the current moment when the amount is at
    /// least `CAN_BUY` and no stamp is stored; an existing stamp never moves.
    static void CheckPiggyBankCanBuyAndStartTick();
    /// Amount >= `CAN_BUY` (the ready and full states).
    static bool CanBuy();
    /// Amount == `MAX`.
    static bool IsFull();
    /// "{amount}/{MAX}", e.g. "350/2000".
    static std::string ProgressText();
    /// Deletes both keys: the bank is empty and its stamp cleared.
    static void Reset();
    /// The last warning about a bad stored value is forgotten: the next one is said again.
    static void ForgetWarnings();

    /// The moment from which the bank may empty: the stamp plus
    /// `DAY_UNTIL_EMPTY_PIGGY_BANK` days. With no stamp it lies far in the
    /// past. The pop-up takes it once when it opens.
    static time_point TimeNextEvent();
    /// `timeNextEvent` minus `TimeFromEventHelper::Now()`, or zero when that is
    /// not positive. Safe for any `timeNextEvent`, including one with no stamp.
    static duration RemainingTime(time_point timeNextEvent);
    /// The countdown text "DD:HH:MM:SS" of `remaining` (whole parts, at least two
    /// digits each; more days than 99 show all their digits; negative reads as
    /// zero): 4 days 23 h 59 min 7 s read "04:23:59:07".
    static std::string CountDownText(duration remaining);
    /// The pop-up's check on closing: when the bank is ready or full and
    /// `timeNextEvent` is now or past, `Reset()` and answer true. Otherwise
    /// nothing changes and the answer is false.
    static bool CheckEmptyPiggyBank(time_point timeNextEvent);
};

}  // namespace pellix
