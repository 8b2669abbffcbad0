// Build-time tool: renders one SVG source to a PNG of a fixed pixel size and colour depth.
//
//   render_asset <source.svg> <out.png> <width> <height> <colours>
//
// colours: 0 keeps true colour with alpha; 16 maps every pixel to the Windows 16-colour palette
// (drawn without anti-aliasing, alpha cut to fully clear or fully opaque); 256 builds a palette of
// the picture's own most used colours, as a 256-colour bitmap would carry.
#include "palette.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace {

QImage renderSvg(const QString& source, QSize size, bool smooth) {
    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

int fail(const char* what, const char* name) {
    std::fprintf(stderr, "render_asset: %s: %s\n", what, name);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // fonts, should a drawing hold text
    if (argc != 6) {
        std::fprintf(stderr, "usage: render_asset source.svg out.png width height colours\n");
        return 2;
    }
    const QSize size(std::atoi(argv[3]), std::atoi(argv[4]));
    const int colours = std::atoi(argv[5]);
    if (size.isEmpty() || (colours != 0 && colours != 16 && colours != 256))
        return fail("bad size or colour count", argv[2]);

    QImage image = renderSvg(QString::fromLocal8Bit(argv[1]), size, colours != 16);
    if (image.isNull())
        return fail("cannot read", argv[1]);
    if (colours == 16)
        image = assets::toWindows16(image);
    else if (colours == 256)
        image = assets::toOwnPalette256(image);
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG"))
        return fail("cannot write", argv[2]);
    return 0;
}
