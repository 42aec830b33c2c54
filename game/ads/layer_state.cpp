/*
 * Each owner clears its own state, which is private to it and unreachable from here.
 */
#include "game/ads/layer_state.h"

#include "game/ads/main_thread_dispatcher.h"
#include "game/ads/piggy_bank_controller.h"

namespace pellix {

void ResetAdsState() {
    MainThreadDispatcher::Clear();
    PiggyBankController::ForgetWarnings();
}

}  // namespace pellix
