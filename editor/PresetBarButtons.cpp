#include "PresetBarButtons.h"

IconButton::IconButton (int buttonKind) :
    kind (buttonKind)
{
}

IconButton::~IconButton() = default;

PresetNameButton::PresetNameButton() = default;
PresetNameButton::~PresetNameButton() = default;

LockMenuButton::LockMenuButton() = default;
LockMenuButton::~LockMenuButton() = default;
