/*
 * Keeps scene builders by index and swaps the world's contents when one is loaded. LoadScene
 * switches at once, while LoadSceneAsync only records a request that EndOfFrame carries out once
 * the operation allows activation.
 */
#include "engine/scene_manager.h"

#include <map>

#include "engine/log.h"

namespace engine {

namespace {
struct Scene {
    std::string name;
    SceneManager::Builder build;
};
std::map<int, Scene> g_scenes;
std::unique_ptr<AsyncOperation> g_pending;
int g_active = -1;
}  // namespace

void SceneManager::RegisterScene(int index, std::string name, Builder builder) {
    g_scenes[index] = {std::move(name), std::move(builder)};
}

AsyncOperation* SceneManager::LoadSceneAsync(int index) {
    if (!g_scenes.count(index)) {
        Log::Error("no scene with build index " + std::to_string(index));
        return nullptr;
    }
    // There is one pending slot: a new request destroys the previous operation, so pointers to
    // that one become invalid. A finished operation stays readable until then or until Reset.
    g_pending = std::make_unique<AsyncOperation>();
    g_pending->index_ = index;
    return g_pending.get();
}

void SceneManager::LoadScene(World& world, int index) {
    auto it = g_scenes.find(index);
    if (it == g_scenes.end()) {
        Log::Error("no scene with build index " + std::to_string(index));
        return;
    }
    world.ClearScene();
    // Set before building, so a builder that asks for the active scene gets the new one.
    g_active = index;
    it->second.build(world);
}

int SceneManager::ActiveSceneIndex() { return g_active; }

std::string SceneManager::ActiveSceneName() {
    auto it = g_scenes.find(g_active);
    return it == g_scenes.end() ? "" : it->second.name;
}

void SceneManager::EndOfFrame(World& world) {
    if (!g_pending || g_pending->done_ || !g_pending->allowSceneActivation) return;
    LoadScene(world, g_pending->index_);
    g_pending->done_ = true;
}

void SceneManager::Reset() {
    g_scenes.clear();
    g_pending.reset();
    g_active = -1;
}

}  // namespace engine
