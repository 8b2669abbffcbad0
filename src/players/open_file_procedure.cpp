/*
 * Runs File > Open for the wave, MIDI and AVI players: each player supplies one OpenFileMember
 * with its filter, device type and captions, plus its controls. The dialog is set up and shown
 * first; only on success does the multimedia control get the device type, the file name and Open.
 * The control's error number then picks the failure path (disabled buttons, hidden label, failure
 * caption, message box) or the success path.
 */
#include "open_file_procedure.h"

#include "controls/common_dialog.h"
#include "controls/multimedia_control.h"
#include "forms/form.h"
#include "forms/message_box.h"

#include <QLabel>

namespace players {

// Only the wave player's caption shows the full path; the MIDI and AVI players show the bare file
// name.
const OpenFileMember kWaveOpenFile{
    QStringLiteral("All Files (*.*) | *.* |Wav Files (*.wav)|*.wav"),
    QStringLiteral("WaveAudio"),
    QStringLiteral("OrvoMedia Wave Player - ("),
    true,
    QStringLiteral("OrvoMedia Wave Player - (No File is loaded)"),
};

const OpenFileMember kMidiOpenFile{
    QStringLiteral("All Files (*.*) | *.* |MIDI Files (*.*)|*.MID"),
    QStringLiteral("Sequencer"),
    QStringLiteral("The MIDI Program -("),
    false,
    QStringLiteral("OrvoMIDI Program - (No File is Loaded)"),
};

const OpenFileMember kAviOpenFile{
    QStringLiteral("All Files (*.*)| *.* | Movie AVI Files (*.avi)|*.avi"),
    QStringLiteral("AVIVideo"),
    QStringLiteral("OrvoAVI Movie Player - ("),
    false,
    QStringLiteral("OrvoAVI Movie Player - (No File is Loaded)"),
};

namespace {

// Only the wave player passes play and stop, so each may be null and is checked.
void setPlayAndStopEnabled(const OpenFileTargets& targets, bool enabled) {
    if (targets.play)
        targets.play->setEnabled(enabled);
    if (targets.stop)
        targets.stop->setEnabled(enabled);
}

// The dialog's own errors, a cancel among them, end the procedure before anything changes.
bool chooseFile(const OpenFileMember& member, controls::CommonDialog& dialog) {
    // Each setter returns 0 on success; the && chain stops at the first nonzero, so the dialog is
    // not shown if setting the filter or its index fails.
    return dialog.setFilter(member.filter) == 0 && dialog.setFilterIndex(2) == 0 &&
           dialog.setAction(controls::CommonDialog::ShowOpen) == 0;
}

} // namespace

void openFile(const OpenFileMember& member, const OpenFileTargets& targets) {
    controls::CommonDialog& dialog = *targets.dialog;
    if (!chooseFile(member, dialog))
        return;

    controls::MultimediaControl& media = *targets.media;
    media.setDeviceType(member.deviceType);
    media.setFileName(dialog.fileName());
    media.setCommand(QStringLiteral("Open"));

    // The error number is read as a signed 16-bit value; only a positive one takes the failure
    // path, while zero or a negative value goes on as success.
    if (qint16(media.errorNumber()) > 0) {
        setPlayAndStopEnabled(targets, false);
        // Not to be left telling the user to click a Play button that is now disabled.
        if (targets.fileLoaded)
            targets.fileLoaded->setVisible(false);
        targets.window->setWindowTitle(member.failureCaption);
        forms::messageBox(targets.window, QStringLiteral("Can't open ") + dialog.fileName(),
                          forms::IconCritical, QStringLiteral("Error"));
        return;
    }

    setPlayAndStopEnabled(targets, true);
    // For example, with a dialog file name of song.wav, the wave player's caption becomes
    // "OrvoMedia Wave Player - (song.wav)".
    const QString name = member.captionShowsPath ? dialog.fileName() : dialog.fileTitle();
    targets.window->setWindowTitle(member.successPrefix + name + QLatin1Char(')'));
    // The label shows only when the control reports the same file name the dialog chose.
    if (targets.fileLoaded)
        targets.fileLoaded->setVisible(media.fileName() == dialog.fileName());
}

} // namespace players
