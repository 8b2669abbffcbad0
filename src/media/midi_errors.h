#pragma once

namespace media {

// Error numbers of the Sequencer device (the engine's MIDI range, 40-59).
enum MidiError : int {
    NotMidiFile = 40,        // neither "MThd" nor a RIFF RMID file wrapping one
    BadMidiHeader = 41,      // header chunk shorter than 6 bytes or an unknown format
    TrackCountMismatch = 42, // no track, more than the header counts, or format 0 with two
    ChunkPastEnd = 43,       // a chunk other than a track claims bytes past the end
    SmpteDivision = 44,      // time code division: not supported
    ZeroDivision = 45,       // 0 ticks per quarter note
    BadVariableLength = 46,  // a variable-length number longer than 4 bytes
    BadTempo = 47,           // a tempo event that is not 3 bytes
    NoRunningStatus = 48,    // a data byte where a status byte is needed
    // 49 free.
    TruncatedEvent = 50,      // an event that runs past the end of its track
    BadStatus = 51,           // a status byte a file may not hold (0xF1-0xFE but 0xF7)
    BadDataByte = 52,         // a data byte of 0x80 or more inside a channel message
    MidiFileTooLarge = 53,    // past the size any real MIDI file has
    MidiTooLong = 54,         // plays longer than a 32-bit count of ms can hold
    NoSoundFont = 55,         // no General MIDI SoundFont installed (or at the given path)
    SoundFontUnreadable = 56, // the SoundFont exists but the synthesiser cannot load it
    SynthesiserFailed = 57,   // FluidSynth could not be set up
    // 58-59 free.
};

} // namespace media
