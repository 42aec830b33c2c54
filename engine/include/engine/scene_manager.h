#pragma once
/// Scenes by build index, and loading one in the background with its
/// activation held back. A scene is a builder that fills the world. When a
/// load is allowed to activate, at the end of a frame, every object not kept
/// with DontDestroyOnLoad goes and the new scene is built. Main thread.

#include <functional>
#include <memory>
#include <string>

#include "engine/object.h"

namespace engine {

/// A scene load in progress.
class AsyncOperation {
public:
    /// While false the load waits, ready, at progress 0.9.
    bool allowSceneActivation = true;
    /// 0.9 while held back, 1 once the scene is active.
    float progress() const { return done_ ? 1.0f : 0.9f; }
    bool isDone() const { return done_; }

private:
    friend class SceneManager;
    bool done_ = false;
    int index_ = -1;
};

class SceneManager {
public:
    using Builder = std::function<void(World&)>;

    static void RegisterScene(int index, std::string name, Builder builder);
    /// Starts loading the scene; the operation lives until the next load or Reset.
    /// An unregistered index logs an error and returns null.
    static AsyncOperation* LoadSceneAsync(int index);
    /// Builds a scene now, in place of the current one, and makes it active.
    static void LoadScene(World& world, int index);
    /// The index of the active scene; -1 before any.
    static int ActiveSceneIndex();
    static std::string ActiveSceneName();

    /// The frame loop's end: activates a load that is allowed to.
    static void EndOfFrame(World& world);
    static void Reset();
};

}  // namespace engine
