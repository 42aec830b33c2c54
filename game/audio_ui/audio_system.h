#pragma once
/// Sound effects by name. Until the audio backend is wired in, requests are
/// only recorded (the runner and tests read them back); nothing is played.

#include <string>
#include <vector>

namespace pellix {

class AudioSystem {
public:
    static void Init();
    /// Plays the named effect from "Sounds/" at `volume` (0..1).
    static void playEffect(const std::string& name, float volume);
    /// Names requested since the last call, oldest first.
    static std::vector<std::string> TakeRequested();
    static void Reset();
};

}  // namespace pellix
