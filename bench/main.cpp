#include <benchmark/benchmark.h>

#include <iostream>
#include <string>
#include <vector>

#include "game/audio_ui/audio_system.h"

// The frame cases play the game's sounds: a build without them would time a
// game that skips every effect, and the figures would look better than play.
int main(int argc, char** argv) {
    const std::vector<std::string> missing = pellix::AudioSystem::MissingSounds();
    if (!missing.empty()) {
        std::cerr << "pellix_bench: the game's sounds are missing (" << missing.size()
                  << ", first \"" << missing.front() << "\"); build the pellix_sounds target\n";
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
