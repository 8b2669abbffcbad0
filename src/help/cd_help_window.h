#pragma once

#include "help_window.h"

namespace help {

// `frmHCD`, the CD player's help: compact discs, three lines in five labels and an idle strip.
class CdHelpWindow : public HelpWindow {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmHCD";
    CdHelpWindow();
};

} // namespace help
