// Reading back the last finished frame: PNG screenshots and single pixels.

#include <SDL_image.h>

#include "renderer_internal.h"

namespace engine {

bool Renderer::SaveScreenshot(const std::string& pngPath, std::string* error) {
    Impl& d = *impl_;
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    if (pngPath.empty()) return fail("no screenshot path given");
    if (!d.SelectFinishedFrame()) return fail("no frame has been finished yet");
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, d.width, d.height, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        d.RestoreTarget();
        return fail(std::string("no memory for the screenshot: ") + SDL_GetError());
    }
    int read =
        SDL_RenderReadPixels(d.sdl, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch);
    d.RestoreTarget();
    if (read != 0) {
        SDL_FreeSurface(shot);
        return fail(std::string("the frame could not be read back: ") + SDL_GetError());
    }
    int saved = IMG_SavePNG(shot, pngPath.c_str());
    SDL_FreeSurface(shot);
    if (saved != 0) return fail("could not write " + pngPath + ": " + IMG_GetError());
    return true;
}

Color Renderer::PixelAt(int x, int y) const {
    Impl& d = *impl_;
    if (x < 0 || y < 0 || x >= d.width || y >= d.height) return {0, 0, 0, 0};
    if (!d.SelectFinishedFrame()) return {0, 0, 0, 0};
    Uint32 px = 0;
    SDL_Rect r{x, y, 1, 1};
    int read = SDL_RenderReadPixels(d.sdl, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    d.RestoreTarget();
    if (read != 0) return {0, 0, 0, 0};
    return {((px >> 16) & 0xff) / 255.0f, ((px >> 8) & 0xff) / 255.0f, (px & 0xff) / 255.0f,
            ((px >> 24) & 0xff) / 255.0f};
}

}  // namespace engine
