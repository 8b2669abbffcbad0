#pragma once

#include <QRect>

namespace forms {

// Stored places and sizes are in twips: 15 to a pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;

constexpr int pixels(int twips) {
    return twips / kTwipsPerPixel;
}

constexpr QRect pixelRect(int left, int top, int width, int height) { // twips in
    return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}

} // namespace forms
