/*
 * Builds the MIDI player window: controls first, since the menu's bindings need their pointers,
 * then the menu. The multimedia control is bound to rewind at its end, and load() sets its update
 * interval. The text boxes are only for display.
 */
#include "midi_player_window.h"

#include "controls/common_dialog.h"
#include "controls/multimedia_control.h"
#include "controls/switch_control.h"
#include "exit_confirmation.h"
#include "forms/colours.h"
#include "forms/stored_assets.h"
#include "forms/text_box.h"
#include "help/about_message.h"
#include "help_items.h"
#include "open_file_procedure.h"
#include "player_labels.h"
#include "rewind_at_end.h"

#include <QAction>
#include <QLabel>

namespace players {
namespace {

using forms::kLightGrey;

// The help windows' plain editable line, on this window's grey; nothing reads what is typed.
QLineEdit* textBox(const char* name, const char* text) {
    // Each box takes the grey as its Base colour, which is the fill behind the typed text.
    auto* box = new forms::TextBox(QString::fromLatin1(text));
    box->setObjectName(QString::fromLatin1(name));
    QPalette grey = box->palette();
    grey.setColor(QPalette::Base, kLightGrey);
    box->setPalette(grey);
    return box;
}

} // namespace

// Client rectangle in twips; divided by 15 it gives 88, 122, 491, 318, the pixels the tests
// expect.
MidiPlayerWindow::MidiPlayerWindow()
    : Form({kName, QString(23, u' ') + QStringLiteral("OrvoMIDI Player"),
            QRect(1320, 1830, 7365, 4770), kLightGrey, "divide"}) {
    buildControls();
    buildMenu();
}

void MidiPlayerWindow::buildControls() {
    exitSwitch_ = place(new controls::SwitchControl, 120, 120, 525, 630);
    exitSwitch_->setObjectName(QStringLiteral("Tegosw1"));
    // Placed under the switch, it shows the word Exit as editable text and not as a label.
    QLineEdit* exitText = place(textBox("Text1", "Exit"), 120, 840, 615, 285);

    QLabel* sax = place(label("imgSax", ""), 1560, 120, 2805, 3540);
    sax->setPixmap(forms::storedPicture(QStringLiteral("sax"))); // natural size, not stretched

    // The module name box gets a larger 14.25-point Arial; the other two boxes keep the default
    // font.
    QLineEdit* module = place(textBox("txtOrvo1", "OrvoMIDI 3.18"), 4560, 360, 2535, 495);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(14.25);
    module->setFont(arial);
    QLineEdit* copyright = place(textBox("Text2", kCopyrightLine), 4560, 840, 2775, 285);

    media_ = place(new controls::MultimediaControl, 1200, 4080, 3510, 495);
    media_->setObjectName(QStringLiteral("Tegomm1"));
    dialog_ = new controls::CommonDialog(this);
    dialog_->setObjectName(QStringLiteral("CMDialog1"));

    // Focus starts on the multimedia control, then the switch, then the three boxes in order.
    setTabOrder({media_, exitSwitch_, exitText, module, copyright});
    // Done here so that each done event from the control, from the first play on, can send Prev
    // when position equals length.
    bindRewindAtEnd(media_);
}

void MidiPlayerWindow::buildMenu() {
    addMenu({"mnuFile", "&File"}, {{"mnuOpen", "&Open"}, {"mnuSep1", "-"}, {"mnuExit", "&Exit"}});
    // The MIDI help entry keeps the object name mnuAVIHelp; bindHelpItems below looks it up by
    // that exact name.
    addMenu({"mnuHelp", "&Help"}, {{"mnuAVIHelp", "&MIDI Help"}, {"mnuAbout", "&About"}});

    connect(menuEntry("mnuOpen"), &QAction::triggered, this, [this] {
        openFile(kMidiOpenFile, {this, dialog_, media_});
    });
    bindExitConfirmation(this, exitSwitch_, menuEntry("mnuExit"), kExitQuestion);
    bindHelpItems(this, "mnuAVIHelp", help::Topic::Midi, help::kMidiAboutTitle);
}

// Sets the control's update interval to 250 when the window loads.
void MidiPlayerWindow::load() {
    media_->setUpdateInterval(250);
}

} // namespace players
