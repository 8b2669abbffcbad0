#pragma once

#include <string>

namespace bench {

// Writes a busy Standard MIDI File of `seconds` s at 120 beats a minute: nine instruments
// striking four-note chords every eighth note, and drums every sixteenth. Returns false when
// the file cannot be written.
bool writeBusyMidi(const std::string& path, int seconds);

} // namespace bench
