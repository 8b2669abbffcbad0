#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace forms {

// The pictures and icons stored with the windows, embedded in the program by name.
QPixmap storedPicture(const QString& name); // :/pictures/<name>.png
QIcon storedIcon(const QString& name);      // :/icons/<name>-32.png and -16.png

} // namespace forms
