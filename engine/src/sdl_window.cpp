// The desktop (and phone) window on SDL2, and the translation of SDL events to
// the engine's single-pointer input.

#include <SDL.h>

#include "engine/log.h"
#include "engine/window.h"
#include "sdl_window_impl.h"

namespace engine {

namespace {

// The range tests work because SDL gives letter and digit keys their ASCII codes. An empty result
// tells PollEvents to drop the key.
std::string KeyName(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('a' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return "escape";
        case SDLK_SPACE:
            return "space";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "return";
        case SDLK_BACKSPACE:
            return "backspace";
        case SDLK_TAB:
            return "tab";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        default:
            return {};
    }
}

}  // namespace

Window::Window() : impl_(std::make_unique<Impl>()) {}

// Undoes what Open set up, window first and then the video subsystem it lives in. Without a window
// there is nothing to undo.
Window::~Window() {
    if (impl_->window) {
        SDL_DestroyWindow(impl_->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Picks a display, starts SDL's video subsystem, rejects invisible drivers and then creates the
// window. Every failure returns null with the reason in `error`, if given, and failures after the
// subsystem has started also shut it down again.
std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height,
                                     std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return nullptr;
    };
    if (width <= 0 || height <= 0)
        return fail("window size must be positive, got " + std::to_string(width) + "x" +
                    std::to_string(height));
    // Touches are handled as touches; SDL's mouse imitation would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Makes Android's back button arrive as a key event, which KeyName turns into "escape",
    // instead of closing the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    std::string tried;
#if defined(__linux__) && !defined(__ANDROID__)
    // A driver named in SDL_VIDEODRIVER is the user's own choice, so the display checks are
    // skipped for it.
    if (!asked || !*asked) {
        // Say which display was tried, and let SDL try only that kind: its
        // probe of an absent Wayland display prints to the terminal itself.
        const char* x = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        bool hasX = x && *x, hasWayland = wayland && *wayland;
        if (!hasX && !hasWayland)
            return fail("no display could be opened: neither DISPLAY nor WAYLAND_DISPLAY is set");
        // With both displays present neither hint is set and SDL picks the driver itself; the
        // error text then names only DISPLAY.
        if (!hasWayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (!hasX) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        tried = hasX ? std::string(" at DISPLAY=") + x : std::string(" at WAYLAND_DISPLAY=") + wayland;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail("no display could be opened" + tried + ": " + SDL_GetError());
    // With no display SDL falls back to drivers that show nothing to anyone;
    // a window nobody can see is no display. They stay usable on purpose
    // through SDL_VIDEODRIVER.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (!asked || !*asked)) {
        std::string d = driver;
        if (d == "offscreen" || d == "dummy" || d == "evdev") {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return fail("no display could be opened" + tried + " (only SDL's '" + d +
                        "' video driver is available)");
        }
    }
    SDL_Window* w =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) {
        // Copied before shutting down, because the pointer refers to SDL's own error buffer, which
        // later SDL calls may overwrite.
        std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("the window could not be created: " + reason);
    }
    std::unique_ptr<Window> win(new Window());
    // From here the Window owns the SDL window, and its destructor also balances the subsystem
    // start above.
    win->impl_->window = w;
    return win;
}

// Size in pixels, which on a high-DPI screen is larger than the size in points that Open was
// given.
int Window::Width() const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(impl_->window, &w, &h);
    return w;
}

int Window::Height() const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(impl_->window, &w, &h);
    return h;
}

// Drains SDL's queue and returns the translated events in arrival order. The scale is measured
// once, before the loop, so all pointer positions in one call share it.
std::vector<InputEvent> Window::PollEvents() {
    std::vector<InputEvent> out;
    SDL_Window* win = impl_->window;
    // Pointer positions go out in the renderer's pixels, which differ from
    // window points on high-DPI screens.
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(win, &ww, &wh);
    if (SDL_Renderer* r = SDL_GetRenderer(win))
        SDL_GetRendererOutputSize(r, &pw, &ph);
    else
        SDL_GetWindowSizeInPixels(win, &pw, &ph);
    // A window 800 points wide with 1600 pixels gives sx = 2, so a click at x = 100 goes out as
    // 200. A zero window size falls back to 1 rather than dividing by zero.
    float sx = ww > 0 ? static_cast<float>(pw) / ww : 1,
          sy = wh > 0 ? static_cast<float>(ph) / wh : 1;
    auto pointer = [&](InputEvent::Type type, Vec2 p) {
        InputEvent e;
        e.type = type;
        e.position = p;
        out.push_back(e);
    };
    auto simple = [&](InputEvent::Type type) {
        InputEvent e;
        e.type = type;
        out.push_back(e);
    };

    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                simple(InputEvent::Type::Quit);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                simple(InputEvent::Type::FocusLost);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                simple(InputEvent::Type::FocusGained);
                break;
            case SDL_WINDOWEVENT:
                // On the desktop, minimising is what going to the background
                // is on a phone; merely clicking another window is not.
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    simple(InputEvent::Type::FocusLost);
                if (ev.window.event == SDL_WINDOWEVENT_RESTORED)
                    simple(InputEvent::Type::FocusGained);
                if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) simple(InputEvent::Type::Exposed);
                // SIZE_CHANGED is sent for resizes made by the program or the system as well as by
                // the user, whereas SDL's RESIZED covers only outside changes.
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    InputEvent e;
                    e.type = InputEvent::Type::Resized;
                    SDL_GetWindowSizeInPixels(win, &e.width, &e.height);
                    out.push_back(e);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Only the left button acts as the pointer. Mouse events imitated from touches are
                // dropped here as well, so a touch is not counted twice.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT)
                    break;
                pointer(ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown
                                                       : InputEvent::Type::PointerUp,
                        {ev.button.x * sx, ev.button.y * sy});
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                pointer(InputEvent::Type::PointerMove, {ev.motion.x * sx, ev.motion.y * sy});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions of the window, so they are multiplied by
                // the full pixel size rather than by sx and sy: 0.5 across 1600 pixels is 800.
                Vec2 p{ev.tfinger.x * pw, ev.tfinger.y * ph};
                // The first finger down becomes the pointer and its id is remembered. Other
                // fingers are ignored until it lifts, and one that was already resting on the
                // screen does not take over then; the next pointer needs a fresh touch.
                if (ev.type == SDL_FINGERDOWN && !impl_->fingerDown) {
                    impl_->fingerDown = true;
                    impl_->finger = ev.tfinger.fingerId;
                    pointer(InputEvent::Type::PointerDown, p);
                } else if (impl_->fingerDown && ev.tfinger.fingerId == impl_->finger) {
                    if (ev.type == SDL_FINGERMOTION) {
                        pointer(InputEvent::Type::PointerMove, p);
                    } else if (ev.type == SDL_FINGERUP) {
                        impl_->fingerDown = false;
                        pointer(InputEvent::Type::PointerUp, p);
                    }
                }
                break;
            }
            case SDL_KEYDOWN: {
                // Holding a key sends repeated key-downs; only the first is passed on, so one
                // press gives one event.
                if (ev.key.repeat) break;
                std::string key = KeyName(ev.key.keysym.sym);
                if (key.empty()) break;
                InputEvent e;
                e.type = InputEvent::Type::Key;
                e.key = std::move(key);
                out.push_back(e);
                break;
            }
            default:
                break;
        }
    }
    return out;
}

void Window::OpenUrl(const std::string& url) {
    // Success means only that the system accepted the request, not that a page was shown. A
    // failure is logged and not reported to the caller.
    if (SDL_OpenURL(url.c_str()) != 0)
        Log::Warning("could not open " + url + ": " + SDL_GetError());
}

}  // namespace engine
