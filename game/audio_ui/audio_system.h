#pragma once
/// The game's sound effects, played by name from the resource folder
/// "Sounds/". Every effect is an object of its own under one holder object
/// named "sfx"; its `sfxCtrl` plays the clip once and removes the object
/// after twice the clip's length of game-clock time. The sound switch
/// (`GameData::GetIsSound`) is read at every request: with sound off nothing
/// is created. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/resources.h"

namespace pellix {

class AudioSystem {
public:
    /// The one instance; made with the class.
    static AudioSystem instance;
    /// Sound name → loaded asset of "Sounds/", rebuilt by every `Init`.
    static std::map<std::string, std::shared_ptr<engine::Asset>> allMusic;

    /// The holder of every live effect (in the current world).
    engine::GameObject* sfxGo = nullptr;
    /// The live effects, oldest first.
    std::vector<engine::GameObject*> sfxs;
    /// Finished effects, inactive, kept to play their sound again without
    /// making a new object (a merge plays several).
    std::vector<engine::GameObject*> idle;
    /// Parks a finished effect in `idle`.
    static void Park(engine::GameObject* effect);

    /// Loads the sound table and makes a new holder in the current world.
    static void Init();
    /// Plays `sound` once at `volume` (0..1).
    static void playEffect(const std::string& sound, float volume);
    /// As playEffect, but the effect loops until its caller removes and
    /// destroys it. Null when sound is off (or the name is unknown).
    static engine::GameObject* playEffectLoop(const std::string& sound, float volume);
    /// playEffect(sound, 1) when sound is on.
    static void PlayOneShotEffect(const std::string& sound);
    /// When sound is on: pause (resume) every live effect. Adverts call these
    /// around themselves.
    static void PauseSound();
    static void ResumeSound();
    /// Takes `effect` out of `sfxs`; does not destroy it.
    static void RemoveEffect(engine::GameObject* effect);

    /// Names of the effects made since the last call, oldest first (what the
    /// runner's `state` reports as "sounds").
    static std::vector<std::string> TakeRequested();
    /// Forgets the table, the holder, the live list and the record (a new
    /// game boot; the old world's objects are gone or going).
    static void Reset();

    /// Every sound the game plays, by name.
    static const std::vector<std::string>& SoundNames();
    /// The names in `SoundNames` that the resource roots do not hold as a
    /// playable clip. A measuring tool refuses to run while any is missing:
    /// without them it would measure a game that plays nothing.
    static std::vector<std::string> MissingSounds();

private:
    static engine::GameObject* MakeEffect(const std::string& sound, float volume, bool loop);
};

}  // namespace pellix
