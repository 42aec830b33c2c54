#pragma once
/// The desktop window and its input events. One window per process; the
/// headless backend has none (the script runner feeds input instead).

#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

struct InputEvent {
    enum class Type {
        PointerDown,
        PointerMove,
        PointerUp,
        Key,
        Quit,
        /// The app goes to the background (phone) or the window is minimised.
        FocusLost,
        /// ... and comes back.
        FocusGained,
        Resized,
        /// The window's picture was lost (uncovered, say): it needs drawing again.
        Exposed
    };
    Type type = Type::Quit;
    /// Pointer events: output (renderer) pixels, y down.
    Vec2 position;
    /// Key events: "a".."z", "0".."9", "escape" (also the phone's back button),
    /// "space", "return", "backspace", "tab", "left", "right", "up", "down".
    std::string key;
    /// Resized: the new drawable size in pixels.
    int width = 0, height = 0;
};

class Renderer;

class Window {
public:
    /// Opens a resizable, high-DPI aware window of width x height window points.
    /// Returns nullptr and sets *error (when given) if no display is available
    /// ("no display could be opened: <reason>") or the window cannot be made.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height,
                                        std::string* error);
    /// Closes the window. A renderer made for it must be destroyed first.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Drains the system event queue. The mouse is the single pointer and the
    /// first finger of a touch screen maps to it too (multi-touch is off: other
    /// fingers are ignored). Key repeats are dropped.
    std::vector<InputEvent> PollEvents();

    /// Drawable size in pixels (larger than the window size on high-DPI screens).
    int Width() const;
    int Height() const;

    /// Hands the URL to the system browser; never goes through a shell.
    /// Failures are logged, not thrown.
    void OpenUrl(const std::string& url);

    struct Impl;

private:
    Window();
    std::unique_ptr<Impl> impl_;
    friend class Renderer;
};

}  // namespace engine
