#include "game/audio_ui/audio_system.h"

namespace pellix {
namespace {
std::vector<std::string> g_requested;
constexpr size_t kKeep = 256;
}  // namespace

void AudioSystem::Init() {}

void AudioSystem::playEffect(const std::string& name, float /*volume*/) {
    if (g_requested.size() >= kKeep) g_requested.erase(g_requested.begin());
    g_requested.push_back(name);
}

std::vector<std::string> AudioSystem::TakeRequested() {
    std::vector<std::string> out;
    out.swap(g_requested);
    return out;
}

void AudioSystem::Reset() { g_requested.clear(); }

}  // namespace pellix
