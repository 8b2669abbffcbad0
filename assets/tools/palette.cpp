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

int distance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b);
    const int g = qGreen(a) - qGreen(b);
    const int bl = qBlue(a) - qBlue(b);
    return 3 * r * r + 4 * g * g + 2 * bl * bl; // weighted: the eye sees green best
}

int nearest(QRgb colour, const QList<QRgb>& table, int count)
{
    int best = 0;
    for (int i = 1; i < count; ++i) {
        if (distance(colour, table[i]) < distance(colour, table[best]))
            best = i;
    }
    return best;
}

// Maps every pixel through `pick`, which returns a colour-table index for an ARGB value.
template <typename Pick> QImage mapPixels(const QImage& source, QList<QRgb> table, Pick pick)
{
    QImage out(source.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    QHash<QRgb, uchar> cache;
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            auto found = cache.constFind(in[x]);
            if (found == cache.constEnd())
                found = cache.insert(in[x], uchar(pick(in[x])));
            line[x] = *found;
        }
    }
    return out;
}

QImage onWhite(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    return flat;
}

struct Cell {
    qint64 count = 0;
    qint64 red = 0, green = 0, blue = 0;
    QRgb average() const
    {
        return qRgb(int(red / count), int(green / count), int(blue / count));
    }
};

int cellOf(QRgb c) { return (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3; }

QList<QRgb> mostUsedColours(const QImage& flat, int limit)
{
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
    for (int i = 0; i < std::min<int>(limit, int(cells.size())); ++i)
        table.append(cells[i].average());
    return table;
}

} // namespace

QImage toWindows16(const QImage& image)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> table(windows16.begin(), windows16.end());
    table.append(qRgba(0, 0, 0, 0));
    const int clear = int(windows16.size());
    return mapPixels(source, table, [&](QRgb c) {
        return qAlpha(c) < 128 ? clear : nearest(c, table, clear);
    });
}

QImage toOwnPalette256(const QImage& image)
{
    const QImage flat = onWhite(image.convertToFormat(QImage::Format_ARGB32));
    const QList<QRgb> table = mostUsedColours(flat, 256);
    return mapPixels(flat, table, [&](QRgb c) { return nearest(c, table, int(table.size())); });
}

} // namespace assets
