#pragma once
/// A button that shows an on/off setting with one of two pictures. The base
/// only shows a picture; `ButtonMusic`, `ButtonSound` and `ButtonVibrate`
/// each own one switch of the progress store: a click flips the stored
/// switch and shows it, and enabling shows the stored state, so the picture
/// is right every time its screen opens.
///
/// A picture is an object under `status`: the one for the state shown is
/// active, the other inactive.

#include "engine/object.h"
#include "engine/ui/rect_transform.h"

namespace pellix {

class ToggleButton : public engine::Component {
public:
    /// What shows the state; holds the two pictures.
    engine::ui::RectTransform* status = nullptr;
    engine::GameObject* onSprite = nullptr;
    engine::GameObject* offSprite = nullptr;

    /// Shows `onSprite` when `isOn`, else `offSprite`.
    virtual void UpdateStatus(bool isOn);
    /// Nothing in the base.
    virtual void OnClicked() {}
    /// Nothing in the base.
    virtual void UpdateStatus() {}

    /// The picture currently shown is the on picture.
    bool ShowsOn() const { return onSprite && onSprite->activeSelf(); }
};

/// A toggle bound to one stored switch.
class SwitchToggleButton : public ToggleButton {
public:
    void OnClicked() override;
    void UpdateStatus() override;
    void UpdateStatus(bool isOn) override { ToggleButton::UpdateStatus(isOn); }
    void OnEnable() override;

protected:
    virtual bool Read() const = 0;
    virtual void Write(bool on) const = 0;
};

/// The music switch (stored and shown; the game plays no music).
class ButtonMusic : public SwitchToggleButton {
protected:
    bool Read() const override;
    void Write(bool on) const override;
};

class ButtonSound : public SwitchToggleButton {
protected:
    bool Read() const override;
    void Write(bool on) const override;
};

class ButtonVibrate : public SwitchToggleButton {
protected:
    bool Read() const override;
    void Write(bool on) const override;
};

}  // namespace pellix
