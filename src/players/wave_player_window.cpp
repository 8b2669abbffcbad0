/*
 * Builds the wave player window: a hidden multimedia control driven by three bevelled buttons, a
 * black box that shows the control's position on each status update, and a red label that openFile
 * shows after a successful load. buildControls wires the buttons, the rewind at the end and the
 * position updates; buildMenu hands the buttons and label to openFile, so controls must exist
 * first. load() then hides the control and sets its update interval.
 */
#include "wave_player_window.h"

#include "controls/common_dialog.h"
#include "controls/multimedia_control.h"
#include "controls/push3d.h"
#include "controls/switch_control.h"
#include "exit_confirmation.h"
#include "forms/number_text.h"
#include "forms/stored_assets.h"
#include "help/about_message.h"
#include "help_items.h"
#include "open_file_procedure.h"
#include "player_labels.h"
#include "rewind_at_end.h"

#include <QAction>
#include <QLabel>

namespace players {
namespace {

// The object name is "cmd" plus the caption, for example "cmdPlay".
controls::Push3D* commandButton(const QString& caption) {
    auto* button = new controls::Push3D;
    button->setObjectName(QStringLiteral("cmd") + caption);
    button->setCaption(caption);
    button->setBevelWidth(4);
    return button;
}

} // namespace

// Client rectangle in twips: 1440, 2355, 5580, 4275 divided by 15 give 96, 157, 372, 285, the
// pixels the tests expect.
WavePlayerWindow::WavePlayerWindow()
    : Form({kName,
            QString(12, u' ') + QStringLiteral("OrvoMedia Wave Player"),
            QRect(1440, 2355, 5580, 4275),
            {},
            "scope"}) {
    buildControls();
    buildMenu();
}

void WavePlayerWindow::buildControls() {
    // The label starts hidden and is shown only by openFile after a load whose file name matches
    // the dialog's.
    fileLoaded_ =
        place(label("lblFileLoad", "File is Loaded. Click the Play button."), 360, 3360, 3495, 735);
    QPalette red = fileLoaded_->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    fileLoaded_->setPalette(red);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(13.5);
    fileLoaded_->setFont(font);
    fileLoaded_->setWordWrap(true);
    fileLoaded_->setVisible(false);

    // Created in the order Pause, Stop, Play; the tab order set below decides the focus order, not
    // this order.
    pause_ = place(commandButton(QStringLiteral("Pause")), 4800, 1920, 735, 375);
    stop_ = place(commandButton(QStringLiteral("Stop")), 4800, 2760, 735, 375);
    play_ = place(commandButton(QStringLiteral("Play")), 4800, 1200, 735, 375);
    place(label("lblExit", "    Exit"), 4320, 3960, 615, 255);
    exitSwitch_ = place(new controls::SwitchControl, 4920, 3600, 525, 630);
    exitSwitch_->setObjectName(QStringLiteral("Tegosw1"));
    place(label("lblCpyRight", kCopyrightLine), 120, 120, 3015, 495)->setWordWrap(true);

    QLabel* image = place(label("imgWave", ""), 120, 840, 3975, 2415);
    image->setPixmap(forms::storedPicture(QStringLiteral("speakers")));
    image->setScaledContents(true); // stretched to the box, proportions not kept

    place(label("lblCurrentPosition", "Current Position:"), 3360, 0, 1455, 375);
    // An empty box, white on black and centred at the top, that showPosition fills on each status
    // update.
    position_ = place(label("lblPosition", ""), 3360, 360, 1455, 375);
    position_->setAutoFillBackground(true);
    QPalette box = position_->palette();
    box.setColor(QPalette::Window, Qt::black);
    box.setColor(QPalette::WindowText, Qt::white);
    position_->setPalette(box);
    position_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // The control sits over the red label's area; load() hides it, which leaves the label readable
    // there.
    media_ = place(new controls::MultimediaControl, 480, 3360, 3510, 465);
    media_->setObjectName(QStringLiteral("Tegomm1"));
    dialog_ = new controls::CommonDialog(this);
    dialog_->setObjectName(QStringLiteral("CMDialog1"));

    // Focus runs through the control, the switch, then Play, Stop and Pause.
    setTabOrder({media_, exitSwitch_, play_, stop_, pause_});

    // Each button sends one command string to the control; the window keeps no play state of its
    // own.
    connect(play_, &controls::Push3D::clicked, this, [this] { media_->setCommand("Play"); });
    connect(stop_, &controls::Push3D::clicked, this, [this] { media_->setCommand("Stop"); });
    connect(pause_, &controls::Push3D::clicked, this, [this] { media_->setCommand("Pause"); });
    bindRewindAtEnd(media_);
    // Status updates arrive at the control's update interval, which load() sets to 250.
    connect(media_, &controls::MultimediaControl::statusUpdate, this,
            &WavePlayerWindow::showPosition);
}

void WavePlayerWindow::buildMenu() {
    // The separator's object name is muSep1 and Exit's access key is x, unlike the other players.
    addMenu({"mnuFile", "&File"}, {{"mnuOpen", "&Open"}, {"muSep1", "-"}, {"mnuExit", "E&xit"}});
    addMenu({"mnuHelp", "&Help"}, {{"mnuWavHelp", "&Wav Help"}, {"mnuAbout", "&About"}});

    connect(menuEntry("mnuOpen"), &QAction::triggered, this, [this] {
        // The only player that passes its Play and Stop buttons and the loaded label, so openFile
        // enables, disables and shows them.
        openFile(kWaveOpenFile, {this, dialog_, media_, play_, stop_, fileLoaded_});
    });
    bindExitConfirmation(this, exitSwitch_, menuEntry("mnuExit"), kExitQuestion);
    bindHelpItems(this, "mnuWavHelp", help::Topic::Wave, help::kWaveAboutTitle);
}

// Hides the control's own strip, so playback goes only through the Play, Stop and Pause buttons.
void WavePlayerWindow::load() {
    media_->setUpdateInterval(250);
    media_->setVisible(false);
}

// Shows the control's position as text through numberText, replacing the box's previous text.
void WavePlayerWindow::showPosition() {
    position_->setText(forms::numberText(media_->position()));
}

} // namespace players
