/*
 * Haptic checks the switch and passes on to PlayPattern, which maps the type to an engine impact
 * style. The record and the counts are kept by the engine's Haptics, so this class stores nothing
 * itself.
 */
#include "game/audio_ui/vibrate_manager.h"

#include "engine/haptics.h"
#include "game/persistence/game_data.h"

namespace pellix {

namespace {
engine::ImpactStyle StyleOf(HapticTypes type) {
    // Everything but MediumImpact plays as Light, so a new type would too until it is mapped here.
    return type == HapticTypes::MediumImpact ? engine::ImpactStyle::Medium
                                             : engine::ImpactStyle::Light;
}
}  // namespace

void VibrateManager::Haptic(HapticTypes type) {
    if (GameData::GetIsVibrate()) PlayPattern(type);
}

void VibrateManager::PlayPattern(HapticTypes type) { engine::Haptics::Impact(StyleOf(type)); }

void VibrateManager::LightImpact() {
    // With no manager instance the call does nothing, even when the switch is on.
    if (VibrateManager* m = instance()) m->Haptic(HapticTypes::LightImpact);
}

void VibrateManager::MediumImpact() {
    if (VibrateManager* m = instance()) m->Haptic(HapticTypes::MediumImpact);
}

std::vector<std::string> VibrateManager::TakeRequested() {
    std::vector<std::string> out;
    for (engine::ImpactStyle s : engine::Haptics::TakeRecorded())
        out.push_back(s == engine::ImpactStyle::Medium ? "MediumImpact" : "LightImpact");
    return out;
}

int VibrateManager::LightCount() { return engine::Haptics::Count(engine::ImpactStyle::Light); }
int VibrateManager::MediumCount() { return engine::Haptics::Count(engine::ImpactStyle::Medium); }

void VibrateManager::Reset() { engine::Haptics::Reset(); }

}  // namespace pellix
