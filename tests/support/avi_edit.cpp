/*
 * Rewrites an AVI byte image in memory. It cuts the file at its idx1 index and corrects the RIFF
 * size, then optionally scales the frame counts in its headers.
 */
#include "avi_edit.h"

#include <QtEndian>

namespace support {
namespace {

// The 32-bit count `at` bytes into `bytes` scaled by `num` / `den`.
void scaleCount(QByteArray& bytes, qsizetype at, int num, int den) {
    const quint64 count = qFromLittleEndian<quint32>(bytes.constData() + at);
    // Widened to 64 bits so count * num cannot overflow before the division; 40 frames at 1/2
    // becomes 20.
    qToLittleEndian(quint32(count * num / den), bytes.data() + at);
}

} // namespace

QByteArray aviWithoutIndex(QByteArray movie) {
    movie.truncate(movie.indexOf("idx1"));
    // The RIFF size excludes its own 8-byte tag and size field.
    qToLittleEndian(quint32(movie.size() - 8), movie.data() + 4);
    return movie;
}

QByteArray aviMiscounted(const QByteArray& movie, int num, int den) {
    QByteArray bytes = aviWithoutIndex(movie);
    scaleCount(bytes, bytes.indexOf("avih") + 8 + 16, num, den); // dwTotalFrames
    if (const qsizetype dmlh = bytes.indexOf("dmlh"); dmlh >= 0)
        scaleCount(bytes, dmlh + 8, num, den);
    for (qsizetype strh = bytes.indexOf("strh"); strh >= 0; strh = bytes.indexOf("strh", strh + 1))
        scaleCount(bytes, strh + 8 + 32, num, den); // dwLength
    return bytes;
}

} // namespace support
