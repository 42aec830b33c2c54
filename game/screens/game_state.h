#pragma once
/// The base of every screen and pop-up. A screen is a scene object named
/// after the screen, with its own canvas, a canvas group for its alpha and a
/// panel that animates when it opens. `StateManager` opens and closes screens
/// by name; screens never call one another.

#include <functional>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/board/constant.h"
#include "game/screens/answer_gate.h"

namespace pellix {

class GameState : public engine::Component {
public:
    /// Scene references.
    engine::ui::CanvasGroup* _canvasGroup = nullptr;
    /// The screen's backdrop; only laid out in the scene.
    engine::ui::Image* background = nullptr;
    /// The panel that animates when the screen opens.
    engine::ui::RectTransform* moveablePanel = nullptr;
    /// Seconds of real time: the opening animation and the opening wait.
    float durationIn = Constant::DEFAULT_UI_ANIMATION_DURATION;
    /// Seconds of real time: the closing wait.
    float durationOut = Constant::DEFAULT_UI_ANIMATION_DURATION;

    /// Takes the canvas of the screen's own object and records the panel's
    /// anchors as laid out.
    void Init();
    /// The screen's own canvas; enabled while the screen shows.
    engine::ui::Canvas* Canvas() const { return _canvas; }
    const std::string& Name() const { return gameObject().name(); }

    /// With animation: alpha 1 and the panel grows from 0.9 to 1 over
    /// `durationIn` of real time. Without: the panel's recorded anchors are put
    /// back and alpha is 1.
    virtual void OnEnter(bool isAnim);
    /// Fades the screen out over 0.1 s of real time, then disables its canvas.
    virtual void OnExit(bool isAnim);
    /// The device's back key while this screen is on top: nothing.
    virtual void OnKeyBack() {}

    // ---- Answers that belong to one opening ------------------------------------
    /// Each opening of the screen is one occasion: `StateManager` opens it
    /// before `OnEnter` and closes it as the screen begins to close.
    AnswerGate& Openings() { return openings_; }
    const AnswerGate& Openings() const { return openings_; }
    /// Takes this opening's one answer (a payment, a choice, a reward): true
    /// the first time, false once the opening is answered or over.
    bool Settle() { return openings_.Settle(openings_.Ask()); }
    /// `done` as an advert's answer for this opening: it runs only while the
    /// opening that asked still shows, so a late answer after the player has
    /// moved on, or to a later opening, does nothing.
    std::function<void(bool)> ForThisOpening(std::function<void(bool)> done);
    /// After `seconds` of real time, closes this very screen (never whichever
    /// lies on top) and then runs `then`; nothing when the opening that asked
    /// has ended by then.
    void CloseAfter(float seconds, std::function<void()> then = {});

protected:
    engine::ui::Canvas* _canvas = nullptr;
    engine::Vec2 _anchorMin{}, _anchorMax{};

private:
    AnswerGate openings_;
};

}  // namespace pellix
