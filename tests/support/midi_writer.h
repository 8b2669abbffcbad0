#pragma once

#include "bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// One track of a Standard MIDI File, built event by event. `delta` is in ticks since the
// previous event. raw() writes anything, so tests can build broken tracks too.
class MidiTrack {
public:
    MidiTrack& raw(const Bytes& bytes);
    MidiTrack& event(std::uint32_t delta, const Bytes& bytes); // delta, then the bytes as given
    MidiTrack& noteOn(std::uint32_t delta, int channel, int key, int velocity);
    MidiTrack& noteOff(std::uint32_t delta, int channel, int key);
    MidiTrack& program(std::uint32_t delta, int channel, int program);
    MidiTrack& tempo(std::uint32_t delta, std::uint32_t usPerQuarter);
    MidiTrack& end(std::uint32_t delta = 0);

    Bytes bytes;
};

// A variable-length number as a MIDI file stores it.
Bytes midiNumber(std::uint32_t value);
// A chunk: 4-byte id, big-endian length, body.
Bytes midiChunk(const char* id, const Bytes& body);
// "MThd" with format, track count and division as given.
Bytes midiHeader(int format, int tracks, int division);
// A whole file: the header (with the number of tracks given) and one "MTrk" per track.
Bytes midiFile(int format, int division, const std::vector<MidiTrack>& tracks);
// A RIFF RMID file wrapping `smf`.
Bytes rmidFile(const Bytes& smf);

// Damaged files that no player should take: a header chunk only 4 bytes long; a header whose
// length runs past the end of the file; an RMID file of `smf` whose data chunk runs past the
// end, or that has no data chunk.
Bytes midiShortHeader();
Bytes midiHeaderPastEnd();
Bytes rmidDataPastEnd(const Bytes& smf);
Bytes rmidWithoutData(const Bytes& smf);

} // namespace support
