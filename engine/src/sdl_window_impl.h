#pragma once
// What the renderer needs to know about the window it draws into.

#include <SDL.h>

#include "engine/window.h"

namespace engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    // The touch that acts as the pointer; other fingers are ignored.
    bool fingerDown = false;
    SDL_FingerID finger = 0;
};

}  // namespace engine
