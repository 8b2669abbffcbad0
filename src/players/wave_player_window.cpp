#include "wave_player_window.h"

namespace players {

WavePlayerWindow::WavePlayerWindow()
    : Form({kName,
            QString(12, u' ') + QStringLiteral("OrvoMedia Wave Player"),
            QRect(1440, 2355, 5580, 4275),
            {},
            "scope"}) {}

} // namespace players
