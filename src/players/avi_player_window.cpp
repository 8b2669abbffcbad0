#include "avi_player_window.h"

namespace players {

AviPlayerWindow::AviPlayerWindow()
    : Form({kName, QString(19, u' ') + QStringLiteral("OrvoMedia AVI Player"),
            QRect(1485, 2085, 6525, 2445), QColor(192, 192, 192), "island"}) {}

} // namespace players
