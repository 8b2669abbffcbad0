#pragma once

#include "forms/form.h"

namespace controls {
class CommonDialog;
class MultimediaControl;
class SwitchControl;
} // namespace controls

namespace players {

// `frmMIDI`, the MIDI player: the multimedia control's own strip plays the file opened
// through File > Open, and the medium goes back to its start once it has played to the end.
// Three plain text boxes show "Exit", the module's name and the copyright line.
class MidiPlayerWindow : public forms::Form {
    Q_OBJECT
public:
    static constexpr const char* kName = "frmMIDI";
    MidiPlayerWindow();

protected:
    void load() override;

private:
    void buildControls();
    void buildMenu();

    controls::SwitchControl* exitSwitch_;
    controls::MultimediaControl* media_;
    controls::CommonDialog* dialog_;
};

} // namespace players
