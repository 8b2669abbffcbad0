#pragma once

#include "help_window.h"

namespace help {

// `frmHAVI`, the AVI player's help: a video recorder, five instruction boxes and an idle strip.
class AviHelpWindow : public HelpWindow {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmHAVI";
    AviHelpWindow();
};

} // namespace help
