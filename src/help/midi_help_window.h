#pragma once

#include "help_window.h"

namespace help {

// `frmHMIDI`, the MIDI player's help: a saxophone and five instruction boxes.
class MidiHelpWindow : public HelpWindow {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmHMIDI";
    MidiHelpWindow();
};

} // namespace help
