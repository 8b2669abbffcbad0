#pragma once

#include "forms/form.h"

namespace controls {
class CommonDialog;
class MultimediaControl;
class SwitchControl;
} // namespace controls

namespace players {

// `frmAvi`, the AVI player: File > Open loads a movie and the multimedia control's own strip,
// drawn over the recorder picture, plays it. The window handles none of the control's events,
// so a movie played to its end stays there.
class AviPlayerWindow : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmAvi";
    AviPlayerWindow();

private:
    void buildControls();
    void buildMenu();

    controls::MultimediaControl* media_;
    controls::SwitchControl* exitSwitch_;
    controls::CommonDialog* dialog_;
};

} // namespace players
