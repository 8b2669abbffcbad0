#include "cd_player_window.h"

namespace players {

CdPlayerWindow::CdPlayerWindow()
    : Form({kName,
            QString(26, u' ') + QStringLiteral("OrvoMedia CD-Player"),
            QRect(1095, 1815, 7365, 4710),
            {},
            "disc"}) {}

} // namespace players
