/*
 * Builds the AVI help window: padded title, place, image, five text boxes from (0, 2520), Ok at
 * (5280, 1680) and an idle strip.
 */
#include "avi_help_window.h"

namespace help {

AviHelpWindow::AviHelpWindow()
    : HelpWindow({{kName, QString(31, u' ') + QStringLiteral("AVI Help"),
                   QRect(945, 1815, 6690, 4605), kLightGrey, nullptr, "vcr"},
                  LineKind::TextBox,
                  textBoxLines(0, 2520, "1 - Open an AVI File from the File, Open menu.",
                               "2 -To PLAY the AVI, click on the > Symbol."),
                  {5280, 1680},
                  true}) {}

} // namespace help
