#include "main_menu_window.h"

#include "forms/registry.h"
#include "players/avi_player_window.h"
#include "players/cd_player_window.h"
#include "players/midi_player_window.h"
#include "players/wave_player_window.h"

#include <QMenuBar>

namespace app {
namespace {

template <class Player> void showPlayer() {
    forms::load<Player>()->showModal();
}

struct MenuItem {
    const char* name;
    const char* caption;
    void (*onClick)(); // nullptr: no handler
};

// The File menu, in its stored order.
const MenuItem kFileMenu[] = {
    {"mnuWavPlayer", "Orvo&Wav Player", &showPlayer<players::WavePlayerWindow>},
    {"mnuMIDIPlayer", "Orvo&MIDI Player", &showPlayer<players::MidiPlayerWindow>},
    {"mnuAVIPlayer", "Orvo&AVI Player", &showPlayer<players::AviPlayerWindow>},
    {"mnuCDPlayer", "Orvo&CD Player", &showPlayer<players::CdPlayerWindow>},
    {"mnuSep1", "-", nullptr},
    {"mnuExit", "&Exit", &forms::endProgram},
};

} // namespace

MainMenuWindow::MainMenuWindow()
    : Form({kName,
            QString(17, u' ') + QStringLiteral("OrvoMedia MultiMedia Suite"),
            QRect(1635, 1875, 6690, 4035),
            {},
            "figure",
            "skyline"}) {
    buildMenu();
}

void MainMenuWindow::buildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->menuAction()->setObjectName(QStringLiteral("mnuFile"));
    for (const MenuItem& item : kFileMenu) {
        QAction* action = item.onClick ? file->addAction(QString::fromLatin1(item.caption))
                                       : file->addSeparator();
        action->setObjectName(QString::fromLatin1(item.name));
        if (item.onClick)
            connect(action, &QAction::triggered, this, item.onClick);
    }
    // A command entry of the menu bar with no items and no handler.
    QAction* version = menuBar()->addAction(QStringLiteral("32 bit Version"));
    version->setObjectName(QStringLiteral("mnu32bit"));
}

} // namespace app
