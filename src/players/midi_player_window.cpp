#include "midi_player_window.h"

namespace players {

MidiPlayerWindow::MidiPlayerWindow()
    : Form({kName, QString(23, u' ') + QStringLiteral("OrvoMIDI Player"),
            QRect(1320, 1830, 7365, 4770), QColor(192, 192, 192), "divide"}) {}

} // namespace players
