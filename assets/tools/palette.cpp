/*
 * Reduces an image to an indexed 8-bit image in one of two ways. toWindows16 gives each pixel the
 * nearest entry of a fixed sixteen-colour table, and gives pixels below half opacity a fully clear
 * seventeenth entry. toOwnPalette256 first paints the image onto white. It then builds up to 256
 * colours from the most populated 15-bit colour cells and picks each pixel's index with
 * Floyd-Steinberg error diffusion. Both paths choose colours with nearest, which uses a weighted
 * squared distance.
 */
#include "palette.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <array>
#include <vector>

namespace assets {

namespace {

constexpr std::array<QRgb, 16> windows16 = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

int distance(QRgb a, QRgb b) {
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    return 3 * r * r + 4 * g * g + 2 * bl * bl; // weighted: the eye sees green best
}

// Searches only the first `count` entries, so the clear entry stays out of reach. On equal
// distances the lower index wins. Example: (200,200,200) is 576 from (192,192,192) but 27225 from
// white.
int nearest(QRgb colour, const QList<QRgb>& table, int count) {
    int best = 0;
    for (int i = 1; i < count; ++i) {
        if (distance(colour, table[i]) < distance(colour, table[best]))
            best = i;
    }
    return best;
}

// Blends translucent pixels with white, so the result carries no alpha.
QImage onWhite(const QImage& image) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    return flat;
}

struct Cell {
    qint64 count = 0;
    qint64 red = 0, green = 0, blue = 0;
    // Valid only when count is above zero; mostUsedColours removes empty cells before any call.
    QRgb average() const { return qRgb(int(red / count), int(green / count), int(blue / count)); }
};

// Keeps the top five bits of each channel, so every index lies in 0..32767. Example: (255,128,7)
// gives 31<<10 | 16<<5 | 0 = 32256.
int cellOf(QRgb c) {
    return (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3;
}

QList<QRgb> mostUsedColours(const QImage& flat, int limit) {
    // One cell per 15-bit index. The 64-bit sums keep large images from overflowing.
    std::vector<Cell> cells(1 << 15);
    for (int y = 0; y < flat.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            Cell& cell = cells[cellOf(in[x])];
            ++cell.count;
            cell.red += qRed(in[x]);
            cell.green += qGreen(in[x]);
            cell.blue += qBlue(in[x]);
        }
    }
    std::erase_if(cells, [](const Cell& c) { return c.count == 0; });
    std::sort(cells.begin(), cells.end(),
              [](const Cell& a, const Cell& b) { return a.count > b.count; });
    QList<QRgb> table;
    // An image with fewer occupied cells than `limit` yields a shorter table.
    for (int i = 0; i < std::min<int>(limit, int(cells.size())); ++i)
        table.append(cells[i].average());
    return table;
}

using Error = std::array<int, 3>; // red, green, blue; sixteenths

// Hands a pixel's colour error on to its unvisited neighbours in the Floyd-Steinberg shares.
void spread(const int miss[3], Error* here, Error* below) {
    // The shares 7, 3, 5 and 1 add up to 16. The spare slot at each end of a row takes the
    // out-of-range neighbours of the first and last pixels.
    for (int c = 0; c < 3; ++c) {
        here[1][c] += miss[c] * 7;
        below[-1][c] += miss[c] * 3;
        below[0][c] += miss[c] * 5;
        below[1][c] += miss[c];
    }
}

// Nearest colour with Floyd-Steinberg error diffusion, so that gradients the palette cannot hold
// exactly come out smooth rather than banded; colours in the palette pass through untouched.
QImage diffuse(const QImage& flat, const QList<QRgb>& table) {
    const int width = flat.width();
    QImage out(flat.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    // The two rows swap roles by the parity of y.
    std::vector<Error> error(2 * (width + 2), {0, 0, 0}); // this row, next row; one spare each side
    QHash<QRgb, uchar> cache;
    for (int y = 0; y < flat.height(); ++y) {
        auto* here = error.data() + 1 + (y % 2) * (width + 2);
        auto* below = error.data() + 1 + ((y + 1) % 2) * (width + 2);
        // The next row still holds the errors of the row before this one, so it is cleared before
        // any spreading.
        std::fill(below - 1, below + width + 1, Error{0, 0, 0});
        const auto* in = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Errors are stored in sixteenths and divided here, truncating. A red miss of 10
            // passes 70 to the right, which adds 4.
            const int want[3] = {qRed(in[x]) + here[x][0] / 16, qGreen(in[x]) + here[x][1] / 16,
                                 qBlue(in[x]) + here[x][2] / 16};
            const QRgb wanted = qRgb(std::clamp(want[0], 0, 255), std::clamp(want[1], 0, 255),
                                     std::clamp(want[2], 0, 255));
            auto found = cache.constFind(wanted);
            if (found == cache.constEnd())
                found = cache.insert(wanted, uchar(nearest(wanted, table, int(table.size()))));
            line[x] = *found;
            const QRgb got = table[*found];
            // Measured from the clamped colour, so out-of-range overshoot is not carried forward.
            const int miss[3] = {qRed(wanted) - qRed(got), qGreen(wanted) - qGreen(got),
                                 qBlue(wanted) - qBlue(got)};
            spread(miss, here + x, below + x);
        }
    }
    return out;
}

} // namespace

QImage toWindows16(const QImage& image) {
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> table(windows16.begin(), windows16.end());
    table.append(qRgba(0, 0, 0, 0));
    // The clear entry's index, 16, is also the count of searchable entries.
    const int clear = int(windows16.size());
    QImage out(source.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* line = out.scanLine(y);
        // Alpha is cut at 128, so a pixel is either the clear entry or an opaque colour.
        for (int x = 0; x < source.width(); ++x)
            line[x] = uchar(qAlpha(in[x]) < 128 ? clear : nearest(in[x], table, clear));
    }
    return out;
}

QImage toOwnPalette256(const QImage& image) {
    const QImage flat = onWhite(image.convertToFormat(QImage::Format_ARGB32));
    return diffuse(flat, mostUsedColours(flat, 256));
}

} // namespace assets
