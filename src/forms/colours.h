#pragma once

#include <QColor>

namespace forms {

// The light grey several windows store as their background (red, green and blue 192).
inline const QColor kLightGrey(192, 192, 192);

} // namespace forms
