#include "playback_midi.h"

#include "support/midi_writer.h"

#include <array>
#include <vector>

namespace bench {

namespace {

constexpr int kDivision = 480;         // ticks a quarter note
constexpr int kEighth = kDivision / 2; // ticks
constexpr int kSixteenth = kDivision / 4;
constexpr int kDrums = 9; // the General MIDI percussion channel

// Piano, strings, organ, brass, guitar, bass, flute, choir, electric piano: sustained voices
// and percussive ones, so that many voices ring at once.
constexpr std::array<int, 9> kPrograms = {0, 48, 19, 61, 24, 32, 73, 52, 4};
// C, A minor, F, G: the chord roots, one a bar.
constexpr std::array<int, 4> kRoots = {48, 45, 41, 43};

support::MidiTrack chordTrack(int channel, int eighths) {
    support::MidiTrack track;
    track.program(0, channel, kPrograms[std::size_t(channel)]);
    const int octave = 12 * (channel % 3 - 1);
    std::uint32_t rest = 0;
    for (int e = 0; e < eighths; ++e) {
        const int bar = e / 8 % 4;
        // The second root's chord is minor; the sixth instrument plays the bass an octave down.
        const int root = kRoots[std::size_t(bar)] + octave - (channel == 5 ? 12 : 0);
        const std::array<int, 4> keys = {root, root + (bar == 1 ? 3 : 4), root + 7, root + 12};
        for (std::size_t n = 0; n < keys.size(); ++n)
            track.noteOn(n == 0 ? rest : 0, channel, keys[n], 70 + 10 * int(n));
        for (std::size_t n = 0; n < keys.size(); ++n)
            track.noteOff(n == 0 ? kEighth - 20 : 0, channel, keys[n]);
        rest = 20;
    }
    return track.end(rest);
}

support::MidiTrack drumTrack(int sixteenths) {
    support::MidiTrack track;
    std::uint32_t rest = 0;
    for (int s = 0; s < sixteenths; ++s) {
        std::vector<int> keys = {42}; // closed hi-hat
        if (s % 8 == 0)
            keys.push_back(36); // bass drum on beats one and three
        if (s % 8 == 4)
            keys.push_back(38); // snare on two and four
        if (s % 64 == 0)
            keys.push_back(49); // crash every four bars
        for (std::size_t k = 0; k < keys.size(); ++k)
            track.noteOn(k == 0 ? rest : 0, kDrums, keys[k], 100);
        for (std::size_t k = 0; k < keys.size(); ++k)
            track.noteOff(k == 0 ? kSixteenth / 2 : 0, kDrums, keys[k]);
        rest = kSixteenth / 2;
    }
    return track.end(rest);
}

} // namespace

bool writeBusyMidi(const std::string& path, int seconds) {
    const int beats = 2 * seconds; // 120 beats a minute
    std::vector<support::MidiTrack> tracks;
    tracks.push_back(support::MidiTrack().tempo(0, 500000).end());
    for (int channel = 0; channel < int(kPrograms.size()); ++channel)
        tracks.push_back(chordTrack(channel, 2 * beats));
    tracks.push_back(drumTrack(4 * beats));
    return support::writeBytes(path, support::midiFile(1, kDivision, tracks));
}

} // namespace bench
