#pragma once

#include <QString>

namespace forms {

// A number as the forms facility turns it into text: its decimal digits, preceded by a minus
// sign when negative and by one blank otherwise (" 0", " 37", "-20").
inline QString numberText(qint64 value) {
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

} // namespace forms
