#include "engine/ui/clipboard.h"

#include <SDL.h>

namespace engine::ui {

namespace {
std::string& Kept() {
    static std::string text;
    return text;
}
}  // namespace

void Clipboard::SetText(const std::string& text) {
    Kept() = text;
    // Only a desktop session with a window has a system clipboard to talk to.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

std::string Clipboard::GetText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        if (char* t = SDL_GetClipboardText()) {
            std::string out(t);
            SDL_free(t);
            return out;
        }
    }
    return Kept();
}

}  // namespace engine::ui
