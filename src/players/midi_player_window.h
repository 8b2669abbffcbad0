#pragma once

#include "forms/form.h"

namespace players {

class MidiPlayerWindow : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmMIDI";
    MidiPlayerWindow();
};

} // namespace players
