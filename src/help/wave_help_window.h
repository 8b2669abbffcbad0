#pragma once

#include "help_window.h"

namespace help {

// `frmHWAV`, the wave player's help: loudspeakers and five instruction boxes.
class WaveHelpWindow : public HelpWindow {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmHWAV";
    WaveHelpWindow();
};

} // namespace help
