/*
 * Builds the suite's hub window and wires its File menu: each player entry loads that player's
 * form through the registry and shows it modally, and Exit calls forms::endProgram. buildMenu
 * declares the items by object name, and kHandlers joins those same names to click functions, so
 * the two lists must use matching names. The separator and the "32 bit Version" bar entry get no
 * handler.
 */
#include "main_menu_window.h"

#include "forms/registry.h"
#include "players/avi_player_window.h"
#include "players/cd_player_window.h"
#include "players/midi_player_window.h"
#include "players/wave_player_window.h"

#include <QMenuBar>

namespace app {
namespace {

// Each player type gets its own instantiation, so every menu item can use a plain function pointer
// with no captured state.
template <class Player> void showPlayer() {
    forms::load<Player>()->showModal();
}

struct Handler {
    const char* item;
    void (*onClick)();
};

const Handler kHandlers[] = {
    {"mnuWavPlayer", &showPlayer<players::WavePlayerWindow>},
    {"mnuMIDIPlayer", &showPlayer<players::MidiPlayerWindow>},
    {"mnuAVIPlayer", &showPlayer<players::AviPlayerWindow>},
    {"mnuCDPlayer", &showPlayer<players::CdPlayerWindow>},
    {"mnuExit", &forms::endProgram},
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
    addMenu({"mnuFile", "&File"}, {{"mnuWavPlayer", "Orvo&Wav Player"},
                                   {"mnuMIDIPlayer", "Orvo&MIDI Player"},
                                   {"mnuAVIPlayer", "Orvo&AVI Player"},
                                   {"mnuCDPlayer", "Orvo&CD Player"},
                                   {"mnuSep1", "-"},
                                   {"mnuExit", "&Exit"}});
    // Connected only after addMenu, because each entry is found by the object name that addMenu
    // gave it.
    for (const Handler& handler : kHandlers)
        connect(menuEntry(handler.item), &QAction::triggered, this, handler.onClick);
    // A command entry of the menu bar with no items and no handler.
    QAction* version = menuBar()->addAction(QStringLiteral("32 bit Version"));
    version->setObjectName(QStringLiteral("mnu32bit"));
}

} // namespace app
