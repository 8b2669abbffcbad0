#pragma once

namespace controls {
class MultimediaControl;
}

namespace players {

// The handler of the control's done event on the wave and MIDI players: reads the position,
// then the length, and sends "Prev" only when the two are exactly equal.
void rewindAtEnd(controls::MultimediaControl* media);

// Runs rewindAtEnd() on each done event of `media`, for as long as the control lives.
// GUI thread.
void bindRewindAtEnd(controls::MultimediaControl* media);

} // namespace players
