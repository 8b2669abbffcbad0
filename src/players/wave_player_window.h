#pragma once

#include "forms/form.h"

class QLabel;

namespace controls {
class CommonDialog;
class MultimediaControl;
class Push3D;
class SwitchControl;
} // namespace controls

namespace players {

// `frmKavnor`, the wave player: a hidden multimedia control driven by its own Play, Stop and
// Pause buttons, a position box, and a red label once a file is loaded.
class WavePlayerWindow : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmKavnor";
    WavePlayerWindow();

protected:
    void load() override;

private:
    void buildControls();
    void buildMenu();
    void showPosition();

    QLabel* fileLoaded_;
    QLabel* position_;
    controls::Push3D* play_;
    controls::Push3D* stop_;
    controls::Push3D* pause_;
    controls::SwitchControl* exitSwitch_;
    controls::MultimediaControl* media_;
    controls::CommonDialog* dialog_;
};

} // namespace players
