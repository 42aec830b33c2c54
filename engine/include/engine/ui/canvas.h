#pragma once
/// A canvas: the root of a tree of user-interface elements, drawn over the
/// 3-D scene by the `UiSystem`. Enabling the component shows the tree;
/// disabling it hides it and takes it out of hit testing. A canvas under
/// another canvas is drawn on its own, by its own order.

#include <vector>

#include "engine/object.h"

namespace engine::ui {

class Canvas : public Component {
public:
    /// Canvases draw in ascending order (later ones on top) and are hit in
    /// descending order; equal orders keep object creation order.
    int sortingOrder = 0;

    /// Every canvas of `world` that has woken (its object was active once)
    /// and is not destroyed yet, in creation order of their objects: what
    /// the interface draws and hit-tests, without a walk of the world.
    static const std::vector<Canvas*>& InWorld(const World& world);

    void Awake() override;
    void OnDestroy() override;
};

/// Alpha and input switches for everything under its object, nested groups
/// multiplying their alphas and combining their switches.
class CanvasGroup : public Component {
public:
    /// 0..1, multiplies the alpha of every graphic below.
    float alpha = 1;
    /// Off: buttons below do not click (and show their disabled look).
    bool interactable = true;
    /// Off: nothing below is hit by the pointer; it falls through.
    bool blocksRaycasts = true;
};

}  // namespace engine::ui
