#pragma once
/// Older names of two pieces of the user-interface toolkit (engine/ui/), kept
/// so that code written before the toolkit still compiles: `UiImage` is the
/// toolkit's rounded image and `UiScale` its reference-layout mapping. An
/// image draws only inside a canvas.

#include "engine/ui/image.h"
#include "engine/ui/ui_scale.h"

namespace engine {

using UiImage = ui::Image;
using UiScale = ui::UiScale;

}  // namespace engine
