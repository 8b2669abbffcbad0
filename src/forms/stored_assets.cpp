/*
 * Loads the windows' pictures and icons from the Qt resources by name. An icon gathers whichever
 * of its 32 and 16 pixel files exist.
 */
#include "stored_assets.h"

#include <QFile>

namespace forms {

QPixmap storedPicture(const QString& name) {
    return QPixmap(QStringLiteral(":/pictures/%1.png").arg(name));
}

QIcon storedIcon(const QString& name) {
    QIcon icon;
    for (int size : {32, 16}) {
        const QString path = QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size);
        // Sizes with no file are skipped, so the icon is null when neither exists.
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

} // namespace forms
