#include "game/audio_ui/vibrate_manager.h"

namespace pellix {
namespace {
int g_light = 0;
int g_medium = 0;
}  // namespace

void VibrateManager::LightImpact() { ++g_light; }
void VibrateManager::MediumImpact() { ++g_medium; }
int VibrateManager::LightCount() { return g_light; }
int VibrateManager::MediumCount() { return g_medium; }
void VibrateManager::Reset() { g_light = g_medium = 0; }

}  // namespace pellix
