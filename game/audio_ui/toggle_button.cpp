/*
 * A click reads the stored switch, writes its opposite and shows that; the concrete buttons differ
 * only in which GameData getter and setter they use.
 */
#include "game/audio_ui/toggle_button.h"

#include "game/persistence/game_data.h"

namespace pellix {

void ToggleButton::UpdateStatus(bool isOn) {
    if (onSprite) onSprite->SetActive(isOn);
    if (offSprite) offSprite->SetActive(!isOn);
}

void SwitchToggleButton::OnClicked() {
    ToggleButton::OnClicked();
    // Taken from the store, not from the picture, so a stale picture cannot turn the switch the
    // wrong way.
    bool next = !Read();
    Write(next);
    UpdateStatus(next);
}

void SwitchToggleButton::UpdateStatus() { UpdateStatus(Read()); }

void SwitchToggleButton::OnEnable() { UpdateStatus(Read()); }

bool ButtonMusic::Read() const { return GameData::GetIsMusic(); }
void ButtonMusic::Write(bool on) const { GameData::SetIsMusic(on); }

bool ButtonSound::Read() const { return GameData::GetIsSound(); }
void ButtonSound::Write(bool on) const { GameData::SetIsSound(on); }

bool ButtonVibrate::Read() const { return GameData::GetIsVibrate(); }
void ButtonVibrate::Write(bool on) const { GameData::SetIsViBrate(on); }

}  // namespace pellix
