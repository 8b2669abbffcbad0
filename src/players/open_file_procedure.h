#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace controls {
class CommonDialog;
class MultimediaControl;
} // namespace controls

namespace forms {
class Form;
}

namespace players {

// What one player's File > Open passes and shows.
struct OpenFileMember {
    QString filter;        // "description|pattern|..." as stored, blanks included
    QString deviceType;    // the multimedia control's device type
    QString successPrefix; // caption on success: prefix + name + ")"
    bool captionShowsPath; // the name is the full path (FileName) or the bare name (FileTitle)
    QString failureCaption;
};

extern const OpenFileMember kWaveOpenFile;
extern const OpenFileMember kMidiOpenFile;
extern const OpenFileMember kAviOpenFile;

// The window's controls the procedure works on; the wave player adds its buttons and label.
struct OpenFileTargets {
    forms::Form* window;
    controls::CommonDialog* dialog;
    controls::MultimediaControl* media;
    QWidget* play = nullptr;
    QWidget* stop = nullptr;
    QLabel* fileLoaded = nullptr;
};

// File > Open: shows the Open dialog, hands the chosen file to the multimedia control, and
// tells the outcome in the caption (and, on failure, a message box). An error or a cancel of
// the dialog ends it silently. GUI thread; blocks in the dialog and the message box.
void openFile(const OpenFileMember& member, const OpenFileTargets& targets);

} // namespace players
