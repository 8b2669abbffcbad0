/*
 * Builds the MIDI help window: a title padded with 30 spaces, the saxophone image, five text boxes
 * from (3120, 120), and Ok at (5160, 3240), with no strip.
 */
#include "midi_help_window.h"

namespace help {

MidiHelpWindow::MidiHelpWindow()
    : HelpWindow({{kName, QString(30, u' ') + QStringLiteral("MIDI Help"),
                   QRect(810, 1905, 6690, 4035), kLightGrey, nullptr, "sax"},
                  LineKind::TextBox,
                  textBoxLines(3120, 120, "1 - Open a MIDI File from the File, Open menu.",
                               "2 -To PLAY the MIDI, click on the > Symbol."),
                  {5160, 3240},
                  false}) {}

} // namespace help
