#pragma once

#include <cstdint>
#include <vector>

namespace media {

// One event the synthesiser is given, at a tick of the file's merged timeline.
struct MidiEvent {
    std::int64_t tick = 0;
    std::uint32_t sysexOffset = 0; // into SmfSequence::sysex (status 0xF0 only)
    std::uint32_t sysexLength = 0; // bytes, without the leading 0xF0 and a closing 0xF7
    std::uint8_t status = 0;       // 0x80-0xEF: a channel message; 0xF0: system exclusive
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

struct TempoChange {
    std::int64_t tick = 0;
    std::uint32_t usPerQuarter = 500000; // µs per quarter note
};

// A Standard MIDI File, checked and flattened into one timeline: format 0 and 1 tracks merged
// by tick (a tick's events in track order), format 2 tracks played one after another, each
// starting at the default tempo.
struct SmfSequence {
    int format = 0;
    int division = 0;                // ticks per quarter note, > 0
    std::vector<MidiEvent> events;   // by tick
    std::vector<TempoChange> tempos; // by tick; of two at one tick the later counts
    std::vector<char> sysex;         // the bodies of the system exclusive events
    std::int64_t endTick = 0;        // the last end-of-track: where playing ends
};

// Largest file accepted: far past any real song, and it bounds what parsing may allocate.
constexpr std::int64_t kMaxMidiFileBytes = 4 * 1024 * 1024; // bytes

// Checks and parses a whole file: a Standard MIDI File, or a RIFF RMID file wrapping one.
// Returns 0 or a MidiError (midi_errors.h); allocates at most in proportion to bytes.size().
int parseSmf(const std::vector<std::uint8_t>& bytes, SmfSequence& out);

} // namespace media
