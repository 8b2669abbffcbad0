#pragma once

#include <QByteArray>

namespace support {

// The AVI file `movie` up to its index, with the RIFF size saying so.
QByteArray aviWithoutIndex(QByteArray movie);

// `movie` as a recording cut off before its index leaves it: no idx1, and the frame counts of
// its main header, OpenDML header and stream headers scaled by `num` / `den` (0: none counted,
// as a capture program writes them before it finishes).
QByteArray aviMiscounted(const QByteArray& movie, int num, int den);

} // namespace support
