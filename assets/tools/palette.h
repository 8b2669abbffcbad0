// Colour reduction for the stored bitmaps and icons. Pure functions on images; any thread.
#pragma once

#include <QImage>

namespace assets {

// The Windows 16-colour palette, nearest colour per pixel, no dithering. Pixels under half
// opacity become one fully clear entry at the end of the colour table (the icon's mask).
QImage toWindows16(const QImage& image);

// Up to 256 colours taken from the picture itself (the most used, by 15-bit colour cell),
// nearest colour per pixel. The picture is first laid on white, as a bitmap has no alpha.
QImage toOwnPalette256(const QImage& image);

} // namespace assets
