/*
 * Builds the WAV help window: a title padded with 30 spaces, the loudspeaker image, five text
 * boxes from (3120, 120), and Ok at (5160, 3240), with no strip.
 */
#include "wave_help_window.h"

namespace help {

WaveHelpWindow::WaveHelpWindow()
    : HelpWindow({{kName, QString(30, u' ') + QStringLiteral("WAV Help"),
                   QRect(810, 1905, 6690, 4035), kLightGrey, nullptr, "speakers-help"},
                  LineKind::TextBox,
                  textBoxLines(3120, 120, "1 - Open a WAV File from the File, Open menu.",
                               "2 -To PLAY the WAV, click on the > Symbol."),
                  {5160, 3240},
                  false}) {}

} // namespace help
