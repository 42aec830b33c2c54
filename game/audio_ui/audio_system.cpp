/*
 * Loads the sound table, makes a holder object in the current world, and keeps one object for each
 * playing effect. MakeEffect reuses a parked object of the same name or creates one under the
 * holder, then lists it in sfxs, which PauseSound and ResumeSound walk through. Park moves a
 * finished effect from sfxs to idle, while RemoveEffect only unlists it. The lists hold raw
 * pointers into the world, so SfxHolder clears them when the holder is destroyed.
 */
#include "game/audio_ui/audio_system.h"

#include <algorithm>
#include <set>

#include "engine/audio.h"
#include "engine/log.h"
#include "game/audio_ui/sfx_ctrl.h"
#include "game/persistence/game_data.h"

namespace pellix {

AudioSystem AudioSystem::instance;
std::map<std::string, std::shared_ptr<engine::Asset>> AudioSystem::allMusic;

namespace {

constexpr const char* kSoundFolder = "Sounds/";
std::vector<std::string> g_requested;
// The record is for the runner; a long run that never reads it keeps its tail.
constexpr size_t kKeep = 256;
std::set<std::string> g_warned;

/// Marks the holder, so that the facade lets go of it when its world does.
class SfxHolder : public engine::Component {
public:
    void OnDestroy() override {
        // Init may already have set a newer holder when an old one is destroyed; the comparison
        // keeps the old one from wiping the newer one's lists.
        if (AudioSystem::instance.sfxGo == &gameObject()) {
            AudioSystem::instance.sfxGo = nullptr;
            AudioSystem::instance.sfxs.clear();
            AudioSystem::instance.idle.clear();
        }
    }
};

}  // namespace

const std::vector<std::string>& AudioSystem::SoundNames() {
    static const std::vector<std::string> names = {
        "se_blockdown", "put", "combo00", "combo01", "combo02", "combo03", "combo04",
        "eff_common_btn_01", "game_over_cartoon", "coin_get", "coin_use", "ButtonClick"};
    return names;
}

std::vector<std::string> AudioSystem::MissingSounds() {
    // Reads the folder anew instead of using allMusic, so the answer does not depend on Init
    // having run, and an asset of another type under the right name still counts as missing.
    std::set<std::string> clips;
    for (const auto& a : engine::Resources::LoadAll(kSoundFolder))
        if (std::dynamic_pointer_cast<engine::AudioClip>(a)) clips.insert(a->name());
    std::vector<std::string> missing;
    for (const std::string& n : SoundNames())
        if (!clips.count(n)) missing.push_back(n);
    return missing;
}

void AudioSystem::Init() {
    std::vector<std::shared_ptr<engine::Asset>> assets = engine::Resources::LoadAll(kSoundFolder);
    allMusic.clear();
    for (auto& a : assets) allMusic[a->name()] = a;
    if (allMusic.empty())
        engine::Log::Warning("No sounds found under Sounds/; the game plays silent");
    engine::World* world = engine::World::Current();
    instance.sfxGo = nullptr;
    // Without a world the table is still filled but the holder stays null, so MakeEffect returns
    // null and tries Init again at the next request.
    if (world) {
        instance.sfxGo = world->CreateObject("sfx");
        instance.sfxGo->transform().SetPosition({0, 0, 0});
        instance.sfxGo->AddComponent<SfxHolder>();
    }
    // Both lists point at objects made under the previous holder, which must not be reused or
    // paused through the new one.
    instance.sfxs.clear();
    instance.idle.clear();
}

engine::GameObject* AudioSystem::MakeEffect(const std::string& sound, float volume, bool loop) {
    if (!GameData::GetIsSound()) return nullptr;
    if (!instance.sfxGo) Init();  // asked for before the board woke, or in a new world
    if (!instance.sfxGo) return nullptr;
    auto it = allMusic.find(sound);
    if (it == allMusic.end()) {
        // The second member of insert's result is true only for a new name, so an unknown sound
        // logs once until Reset.
        if (g_warned.insert(sound).second)
            engine::Log::Warning("No sound named \"" + sound + "\" under Sounds/");
        return nullptr;
    }
    auto clip = std::dynamic_pointer_cast<engine::AudioClip>(it->second);
    auto& idle = instance.idle;
    // Objects are created with the sound as their name, so a parked one is reused only for the
    // sound it was made for.
    auto parked = std::find_if(idle.begin(), idle.end(), [&](engine::GameObject* g) { return g->name() == sound; });
    engine::GameObject* go = nullptr;
    if (parked != idle.end()) {
        go = *parked;
        idle.erase(parked);
        go->SetActive(true);
        go->GetComponent<sfxCtrl>()->Replay(std::move(clip), volume, loop);
    } else {
        go = instance.sfxGo->world().CreateObject(sound, &instance.sfxGo->transform());
        go->transform().SetPosition({0, 0, 0});
        auto* ctrl = go->AddComponent<sfxCtrl>();
        ctrl->sfx = std::move(clip);
        ctrl->volume = volume;
        ctrl->loop = loop;
    }
    instance.sfxs.push_back(go);
    // At 256 names the oldest is dropped before the new one goes in, so the record holds the
    // latest 256.
    if (g_requested.size() >= kKeep) g_requested.erase(g_requested.begin());
    g_requested.push_back(sound);
    return go;
}

void AudioSystem::playEffect(const std::string& sound, float volume) {
    MakeEffect(sound, volume, false);
}

engine::GameObject* AudioSystem::playEffectLoop(const std::string& sound, float volume) {
    return MakeEffect(sound, volume, true);
}

void AudioSystem::PlayOneShotEffect(const std::string& sound) {
    if (GameData::GetIsSound()) playEffect(sound, 1);
}

void AudioSystem::PauseSound() {
    if (!GameData::GetIsSound()) return;
    for (engine::GameObject* go : instance.sfxs)
        if (auto* c = go->GetComponent<sfxCtrl>()) c->PauseSfx();
}

void AudioSystem::ResumeSound() {
    if (!GameData::GetIsSound()) return;
    for (engine::GameObject* go : instance.sfxs)
        if (auto* c = go->GetComponent<sfxCtrl>()) c->ResumeSfx();
}

void AudioSystem::RemoveEffect(engine::GameObject* effect) {
    auto& v = instance.sfxs;
    // The remaining effects keep their order, and an effect that is not listed changes nothing.
    v.erase(std::remove(v.begin(), v.end(), effect), v.end());
}

// The effect must not be null and is to be parked once per play: a second call would list it twice
// in idle, and two requests could then share one object.
void AudioSystem::Park(engine::GameObject* effect) {
    RemoveEffect(effect);
    effect->SetActive(false);
    instance.idle.push_back(effect);
}

std::vector<std::string> AudioSystem::TakeRequested() {
    std::vector<std::string> out;
    // Swapping with an empty vector hands over the names and empties the record in one step.
    out.swap(g_requested);
    return out;
}

// Drops pointers and names only and destroys no object. With the holder null, the next MakeEffect
// with sound on runs Init and fills the table again.
void AudioSystem::Reset() {
    allMusic.clear();
    instance.sfxGo = nullptr;
    instance.sfxs.clear();
    instance.idle.clear();
    g_requested.clear();
    g_warned.clear();
}

}  // namespace pellix
