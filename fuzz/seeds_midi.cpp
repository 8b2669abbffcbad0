// MIDI seeds: files of every format, and the malformed and damaged files of the MIDI tests.
#include "seeds.h"

#include "support/midi_writer.h"

namespace seeds {

namespace {

using support::MidiTrack;

MidiTrack oneNote() {
    // At the 96 ticks per quarter that oneTrack() uses, the note lasts one quarter.
    return MidiTrack().noteOn(0, 0, 60, 100).noteOff(96, 0, 60).end();
}

Bytes withTrack(int format, int tracks, int division, const Bytes& track) {
    // The header's track count is independent of the single chunk appended, which lets seeds claim
    // more or fewer tracks than the file holds.
    return concat(support::midiHeader(format, tracks, division), support::midiChunk("MTrk", track));
}

Bytes oneTrack(const MidiTrack& track) {
    return withTrack(0, 1, 96, track.bytes);
}

} // namespace

void addMidiFiles(Folder& folder) {
    const Bytes note = oneNote().bytes;
    // Format 1 with three tracks, kept because rmid.rmi wraps the same bytes.
    const Bytes tempoChanges = support::midiFile(
        1, 96,
        {MidiTrack().tempo(0, 400000).tempo(96, 300000).end(200),
         MidiTrack().program(0, 0, 19).noteOn(10, 0, 60, 90).noteOff(90, 0, 60).end(),
         MidiTrack().noteOn(50, 1, 64, 80).noteOn(0, 9, 36, 100).end(100)});
    folder.add("one-note.mid", oneTrack(oneNote()));
    folder.add("format-1-tempo-changes.mid", tempoChanges);
    folder.add("format-2.mid",
               support::midiFile(
                   2, 96,
                   {MidiTrack().tempo(0, 250000).noteOn(0, 0, 60, 90).noteOff(100, 0, 60).end(),
                    MidiTrack().noteOn(20, 0, 62, 90).noteOff(30, 0, 62).end(10)}));
    folder.add("rmid.rmi", support::rmidFile(tempoChanges));
    // The F7 event continues the sysex, and event(5, {61, 90}) has no status byte, so it relies on
    // running status from the note on before it.
    folder.add("sysex-running-status.mid",
               oneTrack(MidiTrack()
                            .event(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
                            .event(0, {0xF7, 0x02, 0x43, 0x10})
                            .noteOn(0, 0, 60, 90)
                            .event(5, {61, 90})
                            .event(0, {0xB0, 7, 100})
                            .event(0, {0xE0, 0, 64})
                            .end(48)));

    // Refused at open.
    const Bytes shortHeader = support::midiShortHeader();
    const Bytes longHeaderLength = support::midiHeaderPastEnd();
    const Bytes rmidPastEnd = support::rmidDataPastEnd(oneTrack(oneNote()));
    const Bytes rmidNoData = support::rmidWithoutData(oneTrack(oneNote()));
    // The XFIH chunk states 2 bytes; dropping the last byte leaves it one byte short of its stated
    // length.
    Bytes unknownPastEnd = concat(withTrack(1, 1, 96, note), support::midiChunk("XFIH", {1, 2}));
    unknownPastEnd.pop_back();
    folder.add("text.mid", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'});
    // The MThd tag is followed by only two of its four length bytes.
    folder.add("header-cut.mid", {'M', 'T', 'h', 'd', 0, 0});
    folder.add("header-length-4.mid", shortHeader);
    folder.add("format-3.mid", withTrack(3, 1, 96, note));
    folder.add("header-past-end.mid", longHeaderLength);
    folder.add("no-tracks.mid", support::midiHeader(1, 0, 96));
    folder.add("counts-tracks-holds-none.mid", support::midiHeader(1, 2, 96));
    folder.add("other-chunk-past-end.mid", unknownPastEnd);
    folder.add("more-tracks-than-counted.mid",
               concat(withTrack(1, 1, 96, note), support::midiChunk("MTrk", note)));
    folder.add("format-0-two-tracks.mid", withTrack(0, 2, 96, note));
    // With the top bit set, the division is SMPTE time: high byte 0xE7 is -25 frames per second
    // and 0x28 is 40 ticks per frame.
    folder.add("smpte-division.mid", withTrack(0, 1, 0xE728, note));
    folder.add("division-0.mid", withTrack(0, 1, 0, note));
    // A variable-length quantity has at most 4 bytes; four continued 0x81 bytes and the closing
    // 0x00 make 5.
    folder.add("5-byte-delta.mid",
               oneTrack(MidiTrack().raw({0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 60, 1}).end()));
    folder.add("5-byte-meta-length.mid",
               oneTrack(MidiTrack().raw({0x00, 0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x00}).end()));
    // A tempo meta event carries 3 bytes; this one states and holds 2.
    folder.add("tempo-2-bytes.mid",
               oneTrack(MidiTrack().event(0, {0xFF, 0x51, 0x02, 0x07, 0xA1}).end()));
    // Two data bytes with no status byte before them to run on from.
    folder.add("running-status-at-start.mid", oneTrack(MidiTrack().event(0, {60, 100}).end()));
    // No end(), so the track stops after the note number, before the velocity.
    folder.add("note-cut.mid", oneTrack(MidiTrack().event(0, {0x90, 60})));
    folder.add("delta-cut.mid", oneTrack(MidiTrack().raw({0x81})));
    folder.add("meta-past-track.mid", oneTrack(MidiTrack().event(0, {0xFF, 0x01, 0x10, 'a'})));
    folder.add("sysex-past-track.mid", oneTrack(MidiTrack().event(0, {0xF0, 0x7F, 0x7E})));
    folder.add("status-f4.mid", oneTrack(MidiTrack().event(0, {0xF4}).end()));
    // A status byte stands where the note's velocity belongs.
    folder.add("data-byte-90.mid", oneTrack(MidiTrack().event(0, {0x90, 60, 0x90}).end()));
    folder.add("rmid-data-past-end.rmi", rmidPastEnd);
    folder.add("rmid-without-data.rmi", rmidNoData);
    // 2^28 - 1 ticks at 16.7 s a tick: longer than 2^31 ms.
    folder.add("forever.mid",
               support::midiFile(0, 1, {MidiTrack().tempo(0, 0xFFFFFF).end(0x0FFFFFFF)}));

    // Damaged, playing what they hold.
    const MidiTrack unended = MidiTrack().noteOn(0, 0, 60, 100).noteOff(96, 0, 60);
    Bytes trackPastEnd = withTrack(0, 1, 96, note);
    // The 14-byte header and the 4-byte MTrk tag put the track's big-endian length at 18 to 21;
    // adding 1 to its low byte makes the track claim one byte more than the file holds.
    trackPastEnd[14 + 7] += 1;
    const Bytes twoTracks =
        support::midiFile(1, 96, {MidiTrack(unended).end(), MidiTrack(unended).end()});
    folder.add("no-end-of-track.mid", oneTrack(unended));
    folder.add("tempo-0.mid", oneTrack(MidiTrack().tempo(0, 0).noteOn(0, 0, 60, 90).end(96)));
    folder.add("empty-track-beside-whole.mid",
               concat(withTrack(1, 2, 96, note), support::midiChunk("MTrk", {})));
    folder.add("fewer-tracks-than-counted.mid", withTrack(1, 2, 96, note));
    folder.add("track-past-end.mid", trackPastEnd);
    // The last 6 bytes lost lie in the second track, cutting it before its end.
    folder.add("cut-in-second-track.mid", cut(twoTracks, twoTracks.size() - 6));
    folder.add("bytes-after-end-of-track.mid",
               oneTrack(MidiTrack(oneNote()).raw({0x00, 0x90, 60, 100})));
}

} // namespace seeds
