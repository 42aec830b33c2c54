/*
 * Show and InstantHide switch the panel and the game-time hold together, while Update fades the
 * dots by real time rather than by the game time being held.
 */
#include "game/ads/loading_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"
#include "game/ads/game_time_hold.h"

namespace pellix {

void LoadingOverlay::Show(const std::string& text) {
    showing_ = true;
    text_ = text;
    if (Status) Status->text = text;
    if (Panel) Panel->SetActive(true);
    GameTimeHold::Set(TimeHolder::LoadingOverlay, true);
}

void LoadingOverlay::InstantHide() {
    showing_ = false;
    if (Panel) Panel->SetActive(false);
    GameTimeHold::Set(TimeHolder::LoadingOverlay, false);
}

void LoadingOverlay::Update() {
    if (!showing_ || SpinnerDots.empty()) return;
    const double n = static_cast<double>(SpinnerDots.size());
    double head = std::fmod(engine::Time::realtimeSinceStartup() * spinSpeed, 1.0) * n;
    for (size_t i = 0; i < SpinnerDots.size(); ++i) {
        // How far this dot trails the bright one, in dots.
        double behind = std::fmod(head - static_cast<double>(i) + n, n);
        // With 8 dots and head at 2.0, dot 2 gets alpha 1, dot 1 gets 0.875, and dot 3, trailing
        // by 7, is raised from 0.125 to the floor of 0.2.
        SpinnerDots[i]->color.a = static_cast<float>(std::max(0.2, 1.0 - behind / n));
    }
}

}  // namespace pellix
