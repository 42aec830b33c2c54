#pragma once
/// A full-screen panel with a spinner and one status line, shown between an
/// accepted interstitial request and the advert. It catches every touch and
/// holds game time while shown. The scene lays it out; without its panel it
/// still holds time.

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/core/scene_singleton.h"

namespace pellix {

class LoadingOverlay : public SceneSingleton<LoadingOverlay> {
public:
    static const char* TypeName() { return "LoadingOverlay"; }

    /// Scene references.
    engine::GameObject* Panel = nullptr;
    engine::ui::Text* Status = nullptr;
    /// Dots round a circle; a bright one runs round them.
    std::vector<engine::ui::Graphic*> SpinnerDots;
    /// Turns per second of real time.
    float spinSpeed = 1.2f;

    void Show(const std::string& text);
    void InstantHide();
    bool IsShowing() const { return showing_; }
    std::string text() const { return Status ? Status->text : text_; }

    void Update() override;

private:
    bool showing_ = false;
    std::string text_;
};

}  // namespace pellix
