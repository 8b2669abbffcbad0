#include "rewind_at_end.h"

#include "controls/multimedia_control.h"

namespace players {

void rewindAtEnd(controls::MultimediaControl* media) {
    // Both read at every event, the position first; exact equality is the only test.
    const qint32 position = media->position();
    const qint32 length = media->length();
    if (position == length)
        media->setCommand(QStringLiteral("Prev"));
}

void bindRewindAtEnd(controls::MultimediaControl* media) {
    QObject::connect(media, &controls::MultimediaControl::done, media,
                     [media] { rewindAtEnd(media); });
}

} // namespace players
