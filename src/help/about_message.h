#pragma once

#include <QString>

class QWidget;

namespace help {

// The title each player's About message bears.
inline const QString kWaveAboutTitle = QStringLiteral(" About the OrviWAV Module");
inline const QString kMidiAboutTitle = QStringLiteral(" About the OrviMIDI Module");
inline const QString kCdAboutTitle = QStringLiteral(" About the OrviCD Player Module");
inline const QString kAviAboutTitle = QStringLiteral(" About the OrviAVI Module");

// The suite's About text, the same in every player.
QString aboutText();

// Shows the About text in an information box under `title`, over `owner`'s window; returns
// when it is closed.
void showAbout(QWidget* owner, const QString& title);

} // namespace help
