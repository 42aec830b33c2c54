/*
 * Records every impact and, when controllers are switched on, also rumbles a game controller. The
 * record and the counts are kept whether or not anything rumbles, so they work without hardware.
 * The controller is opened by the first impact that needs it, held for later ones, and given up
 * with SDL's subsystem when controllers are switched off.
 */
#include "engine/haptics.h"

#include <SDL.h>

#include "engine/log.h"

namespace engine {

namespace {

bool g_useControllers = false;
bool g_subsystemUp = false;
SDL_GameController* g_controller = nullptr;
std::vector<ImpactStyle> g_recorded;
int g_counts[2] = {0, 0};
// Long runs without anyone reading the record keep only its tail.
constexpr size_t kKeep = 256;

struct Rumble {
    Uint16 low, high;
    Uint32 ms;
};

// A light tap is a short buzz of the small motor; a medium one adds the large motor.
Rumble RumbleFor(ImpactStyle style) {
    return style == ImpactStyle::Light ? Rumble{0, 0x5000, 40} : Rumble{0x6000, 0x9000, 70};
}

SDL_GameController* Controller() {
    if (g_controller && SDL_GameControllerGetAttached(g_controller)) return g_controller;
    if (g_controller) {
        SDL_GameControllerClose(g_controller);
        g_controller = nullptr;
    }
    if (!g_subsystemUp) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Warning(std::string("No game controllers for haptics: ") + SDL_GetError());
            // Switched off so that later impacts do not retry and warn each time;
            // UseControllers(true) allows another attempt.
            g_useControllers = false;
            return nullptr;
        }
        g_subsystemUp = true;
    }
    SDL_GameControllerUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // The first controller that opens is used; one that fails to open leaves null and the
        // search goes on.
        if ((g_controller = SDL_GameControllerOpen(i))) break;
    }
    return g_controller;
}

void Release() {
    // The controller is closed before its subsystem quits. The flag pairs one quit with one init,
    // so a repeated call does nothing.
    if (g_controller) SDL_GameControllerClose(g_controller);
    g_controller = nullptr;
    if (g_subsystemUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_subsystemUp = false;
}

}  // namespace

bool Haptics::Impact(ImpactStyle style) {
    // Drops the oldest entry at 256; the counts below still include it.
    if (g_recorded.size() >= kKeep) g_recorded.erase(g_recorded.begin());
    g_recorded.push_back(style);
    ++g_counts[static_cast<int>(style)];
    if (!g_useControllers) return false;
    SDL_GameController* pad = Controller();
    if (!pad) return false;
    Rumble r = RumbleFor(style);
    return SDL_GameControllerRumble(pad, r.low, r.high, r.ms) == 0;
}

void Haptics::UseControllers(bool on) {
    g_useControllers = on;
    if (!on) Release();
}

std::vector<ImpactStyle> Haptics::TakeRecorded() {
    std::vector<ImpactStyle> out;
    // The swap hands over the record and leaves it empty, while the counts run on until Reset().
    out.swap(g_recorded);
    return out;
}

int Haptics::Count(ImpactStyle style) { return g_counts[static_cast<int>(style)]; }

void Haptics::Reset() {
    g_recorded.clear();
    g_counts[0] = g_counts[1] = 0;
    UseControllers(false);
}

}  // namespace engine
