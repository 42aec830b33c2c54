#pragma once
/// The loading screen's driver: it starts the publisher's analytics kit and
/// loads the game scene in the background with its activation held back, and
/// lets it in once `kMinimumSeconds` of real time have passed and the remote
/// configuration's fetch has ended, whichever is later. It counts real time
/// (the unscaled frame delta), so a frozen time scale does not hold it up.

#include "engine/object.h"
#include "engine/scene_manager.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace pellix {

class SceneLoader : public engine::Component {
public:
    /// Build index of the game scene.
    static constexpr int kGameSceneIndex = 1;
    /// Seconds of real time the loading screen stays up at least.
    static constexpr float kMinimumSeconds = 2.0f;

    /// Scene references: the progress bar's fill and its percentage.
    engine::ui::Image* ProgressFill = nullptr;
    engine::ui::Text* ProgressText = nullptr;

    /// Seconds of real time since start.
    float timer = 0;
    /// True until the game scene is let in.
    bool tick = true;
    engine::AsyncOperation* async = nullptr;

    /// What the bar shows, 0..1: the minimum wait, held short of full while the fetch runs.
    float Progress() const;

    void Start() override;
    void Update() override;
};

}  // namespace pellix
