#include "cd_player_window.h"

#include "controls/multimedia_control.h"
#include "controls/switch_control.h"
#include "exit_confirmation.h"
#include "forms/command_button.h"
#include "forms/stored_assets.h"
#include "help/about_message.h"
#include "help_items.h"
#include "player_labels.h"

#include <QLabel>

namespace players {

CdPlayerWindow::CdPlayerWindow()
    : Form({kName,
            QString(26, u' ') + QStringLiteral("OrvoMedia CD-Player"),
            QRect(1095, 1815, 7365, 4710),
            {},
            "disc"}) {
    buildControls();
    buildMenu();
}

void CdPlayerWindow::buildControls() {
    load_ = place(new forms::CommandButton(QStringLiteral("&Load")), 6000, 4080, 1215, 495);
    load_->setObjectName(QStringLiteral("cmdLoad"));

    QLabel* discs = place(label("imgCD", ""), 360, 120, 4950, 3900);
    discs->setPixmap(forms::storedPicture(QStringLiteral("discs"))); // natural size

    media_ = place(new controls::MultimediaControl, 1920, 4080, 3510, 495);
    media_->setObjectName(QStringLiteral("Tegomm1"));

    QLabel* exitLabel = place(label("lblExit", "     Exit:"), 5640, 120, 975, 375);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(12);
    exitLabel->setFont(font);
    // Placed last and a control of its own, so it is drawn over the label where they meet.
    exitSwitch_ = place(new controls::SwitchControl, 6600, 120, 525, 630);
    exitSwitch_->setObjectName(QStringLiteral("Tegosw1"));

    setTabOrder({load_, exitSwitch_, exitLabel, media_});
    connect(load_, &QPushButton::clicked, this, &CdPlayerWindow::loadDisc);
}

void CdPlayerWindow::buildMenu() {
    addMenu({"mnuFile", "&File"}, {{"mnuSep1", "-"}, {"mnuExit", "&Exit"}});
    addMenu({"mnuHelp", "&Help"}, {{"mnuCDHelp", "&CD Help"}, {"mnuAbout", "&About"}});

    bindExitConfirmation(this, exitSwitch_, menuEntry("mnuExit"), kCdExitQuestion);
    bindHelpItems(this, "mnuCDHelp", help::Topic::Cd, help::kCdAboutTitle);
}

// No error is read and nothing changes on the window: a failed open stays in the control.
void CdPlayerWindow::loadDisc() {
    media_->setDeviceType(QStringLiteral("CDAudio"));
    media_->setCommand(QStringLiteral("Open"));
}

} // namespace players
