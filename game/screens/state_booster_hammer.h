#pragma once
/// The hammer pop-up "BoosterHammer": the board stays in view between a top
/// and a bottom bar, and the finger picks the cube to smash. Pressing on a
/// cube highlights it, sliding moves the highlight to the cube under the
/// finger, and lifting over a cube smashes it and charges one hammer
/// ("useHammer" is tracked). Lifting over empty space, or over a cube that is
/// merging, clears the highlight and charges nothing; the pop-up stays open.
/// Picking casts the camera's ray through the finger against the cubes' layer.

#include <cstdint>
#include <optional>

#include "engine/math.h"
#include "engine/physics.h"
#include "engine/renderer.h"
#include "game/screens/booster_popup.h"

namespace pellix {

class Block;

class StateBoosterHammer : public BoosterPopup {
public:
    // ---- Scene references and tuning ----------------------------------------
    /// The camera the board is drawn with; picking casts its rays, fitted to
    /// the screen as it is at the time of the touch.
    engine::Camera camera;
    /// The physics layers picking tests: the cubes'.
    std::uint32_t LayerMask = 0;
    /// How far a picking ray reaches, world units; must cross the pit.
    float RayDistance = 15;

    // ---- State ----------------------------------------------------------------
    engine::Ray ray{};
    std::optional<engine::RaycastHit> hit;
    Block* CurrentHighlightBlock = nullptr;

    /// The cube under the pointer, or none (also for a cube that is merging).
    Block* GetBlockByRay();

    // ---- The touch area over the board ------------------------------------------
    void OnPointerDown();
    void OnPointerMove();
    void OnPointerUp();
    /// Removes the cube under the pointer without charging or tracking; the
    /// scene does not bind it, since a hammer must be paid for.
    void OnActionClick();
    void OnCloseClicked();

    void OnEnter(bool isAnim) override;
    /// The base closing; a cube still highlighted loses its outline.
    void OnExit(bool isAnim) override;

private:
    /// The cube under the pointer, merging or not.
    Block* CastFromPointer();
    void Pick();
    void ClearHighlight();
};

}  // namespace pellix
