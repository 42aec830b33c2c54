#include "game/ads/piggy_bank_controller.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "engine/log.h"
#include "engine/preferences.h"
#include "game/ads/time_from_event_helper.h"

namespace pellix {
namespace {

using engine::Preferences;
using time_point = PiggyBankController::time_point;
using duration = PiggyBankController::duration;

// The button and the pop-up read the amount every frame, so a bad stored value
// would flood the log; say it once until the reading turns good again.
std::string g_lastWarning;

void WarnOnce(const std::string& text) {
    if (text == g_lastWarning) return;
    g_lastWarning = text;
    engine::Log::Warning(text);
}

// Made once: the key is longer than a string holds in place, and the amount
// is read every frame.
const std::string& ProgressKey() {
    static const std::string key = PiggyBankController::PROGRESS;
    return key;
}

}  // namespace

int PiggyBankController::GetPiggybankProgress() {
    // INT_MIN doubles as "not an int": the store answers the default for a key
    // of another type, and a stored INT_MIN is just as unusable.
    int stored = Preferences::GetInt(ProgressKey(), INT_MIN);
    if (stored == INT_MIN) {
        if (!Preferences::HasKey(ProgressKey())) {
            g_lastWarning.clear();
            return 0;
        }
        WarnOnce(std::string("PiggyBankController: \"") + PROGRESS +
                 "\" holds no usable integer; reading 0");
        return 0;
    }
    if (stored < 0) {
        WarnOnce(std::string("PiggyBankController: \"") + PROGRESS + "\" holds " +
                 std::to_string(stored) + ", below 0; reading 0");
        return 0;
    }
    if (stored > MAX) {
        WarnOnce(std::string("PiggyBankController: \"") + PROGRESS + "\" holds " +
                 std::to_string(stored) + ", above the cap; reading " + std::to_string(MAX));
        return MAX;
    }
    g_lastWarning.clear();
    return stored;
}

void PiggyBankController::IncreaseProgress(int amount) {
    if (amount < 0) {
        engine::Log::Warning("PiggyBankController: IncreaseProgress(" + std::to_string(amount) +
                             ") ignored; coins only ever go into the piggy bank");
        return;
    }
    std::int64_t sum = static_cast<std::int64_t>(GetPiggybankProgress()) + amount;
    int progress = sum > MAX ? MAX : static_cast<int>(sum);
    engine::Log::Warning("PiggyBank progress: " + std::to_string(progress));
    Preferences::SetInt(PROGRESS, progress);
    CheckPiggyBankCanBuyAndStartTick();
}

void PiggyBankController::CheckPiggyBankCanBuyAndStartTick() {
    if (!Preferences::HasKey(KEY_CAN_BUY) && GetPiggybankProgress() >= CAN_BUY)
        TimeFromEventHelper::OnEventExecute(KEY_CAN_BUY);
}

bool PiggyBankController::CanBuy() {
    return GetPiggybankProgress() >= CAN_BUY;
}

bool PiggyBankController::IsFull() {
    return GetPiggybankProgress() == MAX;
}

std::string PiggyBankController::ProgressText() {
    return std::to_string(GetPiggybankProgress()) + "/" + std::to_string(MAX);
}

void PiggyBankController::ForgetWarnings() { g_lastWarning.clear(); }

void PiggyBankController::Reset() {
    Preferences::DeleteKey(PROGRESS);
    Preferences::DeleteKey(KEY_CAN_BUY);
    g_lastWarning.clear();
}

time_point PiggyBankController::TimeNextEvent() {
    time_point stamp = TimeFromEventHelper::TimeExecuteEvent(KEY_CAN_BUY);
    constexpr duration wait =
        std::chrono::days(DAY_UNTIL_EMPTY_PIGGY_BANK);  // 5 × 24 h, no calendar
    // A stamp pinned at the clock's end (bad stored data) must not wrap round.
    if (stamp > time_point::max() - wait) return time_point::max();
    return stamp + wait;
}

duration PiggyBankController::RemainingTime(time_point timeNextEvent) {
    time_point now = TimeFromEventHelper::Now();
    if (timeNextEvent <= now) return duration::zero();
    // Both ends may sit anywhere in the clock's range; only a span that does
    // not fit the duration needs care.
    if (now < time_point() && timeNextEvent > time_point() &&
        timeNextEvent.time_since_epoch() > duration::max() + now.time_since_epoch())
        return duration::max();
    return timeNextEvent - now;
}

std::string PiggyBankController::CountDownText(duration remaining) {
    using namespace std::chrono;
    if (remaining < duration::zero()) remaining = duration::zero();
    auto total = duration_cast<seconds>(remaining).count();
    long long d = total / 86400, h = total / 3600 % 24, m = total / 60 % 60, s = total % 60;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld:%02lld", d, h, m, s);
    return buf;
}

bool PiggyBankController::CheckEmptyPiggyBank(time_point timeNextEvent) {
    if (!CanBuy() || RemainingTime(timeNextEvent) > duration::zero()) return false;
    Reset();
    return true;
}

}  // namespace pellix
