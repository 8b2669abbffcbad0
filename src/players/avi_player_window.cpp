/*
 * Builds the AVI player window: the constructor hands Form the padded caption, stored client
 * rectangle, grey background and icon name, then creates the controls and only after that the
 * menu. The order matters because buildMenu passes exitSwitch_, dialog_ and media_ into bindings
 * and lambdas, so they must already point at live controls. The window keeps no state beyond those
 * three pointers.
 */
#include "avi_player_window.h"

#include "controls/common_dialog.h"
#include "controls/multimedia_control.h"
#include "controls/switch_control.h"
#include "exit_confirmation.h"
#include "forms/colours.h"
#include "forms/stored_assets.h"
#include "help/about_message.h"
#include "help_items.h"
#include "open_file_procedure.h"
#include "player_labels.h"

#include <QAction>
#include <QLabel>

namespace players {

using forms::kLightGrey;

// The rectangle is the client area in twips; the tests expect it in pixels divided by 15, so 1485,
// 2085, 6525, 2445 become 99, 139, 435, 163.
AviPlayerWindow::AviPlayerWindow()
    : Form({kName, QString(19, u' ') + QStringLiteral("OrvoMedia AVI Player"),
            QRect(1485, 2085, 6525, 2445), kLightGrey, "island"}) {
    buildControls();
    buildMenu();
}

void AviPlayerWindow::buildControls() {
    media_ = place(new controls::MultimediaControl, 1560, 1320, 3510, 615);
    media_->setObjectName(QStringLiteral("Tegomm1"));
    // An image is drawn on the window's surface, so the strip stays over it.
    QLabel* recorder = place(label("Image1", ""), 1080, 120, 4590, 2100);
    recorder->setPixmap(forms::storedPicture(QStringLiteral("vcr"))); // natural size

    // The label fills its own background with the window's grey, so it is drawn as a grey patch
    // and not left transparent over whatever lies beneath.
    QLabel* exitLabel = place(label("lblExit", "&Exit"), 600, 2040, 735, 255);
    exitLabel->setAutoFillBackground(true);
    QPalette grey = exitLabel->palette();
    grey.setColor(QPalette::Window, kLightGrey);
    exitLabel->setPalette(grey);
    // Its E shows as the access key of the next control in the tab order.
    exitLabel->setBuddy(media_);

    // The switch is created before the label's buddy is used in the tab order below, and its
    // pointer is kept for bindExitConfirmation.
    exitSwitch_ = place(new controls::SwitchControl, 0, 1680, 525, 630);
    exitSwitch_->setObjectName(QStringLiteral("Tegosw1"));
    // The dialog is parented to the window but never placed, so it takes no room on the client
    // area.
    dialog_ = new controls::CommonDialog(this);
    dialog_->setObjectName(QStringLiteral("CMDialog1"));

    // Tab order runs switch, label, multimedia control.
    setTabOrder({exitSwitch_, exitLabel, media_});
}

void AviPlayerWindow::buildMenu() {
    addMenu({"mnuFile", "&File"}, {{"mnuOpen", "&Open"}, {"mnuSep1", "-"}, {"mnuExit", "&Exit"}});
    addMenu({"mnuHelp", "&Help"}, {{"mnuAVIHelp", "&AVI Help"}, {"mnuAbout", "A&bout"}});

    // Only window, dialog and control are passed; play, stop and fileLoaded stay null, so openFile
    // skips them.
    connect(menuEntry("mnuOpen"), &QAction::triggered, this, [this] {
        openFile(kAviOpenFile, {this, dialog_, media_});
    });
    bindExitConfirmation(this, exitSwitch_, menuEntry("mnuExit"), kAviExitQuestion);
    bindHelpItems(this, "mnuAVIHelp", help::Topic::Avi, help::kAviAboutTitle);
}

} // namespace players
