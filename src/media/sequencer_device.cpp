/*
 * Plays a MIDI file through a leased FluidSynth synthesiser, with every event on its own frame.
 * open() reads and parses the whole file, turns each event's tick into an output frame with the
 * tempo map, and takes a synthesiser; after that, the only state that changes is the cursor pair
 * frame_ and nextEvent_. read() alternates between sending the events due at frame_ and rendering
 * up to the next event's frame, and it fades the last 20 ms. seek() moves the cursor and rebuilds
 * the channel state by replaying every earlier event that is not a note.
 */
#include "sequencer_device.h"

#include "errors.h"
#include "media_file.h"
#include "midi_errors.h"
#include "smf_tempo_map.h"

#include <fluidsynth.h>

#include <algorithm>
#include <climits>
#include <fstream>

namespace media {

namespace {

constexpr int kRate = 44100; // frames per second
constexpr int kChannels = 2;
constexpr std::int64_t kFadeFrames = kRate / 50; // frames: the 20 ms that fade out at the end

int readFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::int64_t size = 0;
    if (int error = checkMediaFile(path, size))
        return error;
    // The size is checked before resize(), so the buffer never grows past kMaxMidiFileBytes.
    if (size > kMaxMidiFileBytes)
        return MidiFileTooLarge;
    std::ifstream in(path, std::ios::binary);
    bytes.resize(std::size_t(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        return FileUnreadable;
    return 0;
}

bool isNote(const MidiEvent& event) {
    const int kind = event.status & 0xF0;
    return kind == 0x80 || kind == 0x90 || kind == 0xA0;
}

} // namespace

SequencerDevice::SequencerDevice(std::string soundFont) : soundFont_(std::move(soundFont)) {}

int SequencerDevice::open(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (int error = readFile(path, bytes))
        return error;
    if (int error = parseSmf(bytes, sequence_))
        return error;
    // Frees the file's bytes: the parser has copied what it needs, system exclusive bodies
    // included, into sequence_.
    bytes = {};

    const SmfTempoMap tempoMap(sequence_.tempos, sequence_.division);
    lengthMs_ = tempoMap.msAt(sequence_.endTick);
    // Lengths and positions travel as 32-bit counts of ms.
    if (lengthMs_ > INT_MAX) {
        sequence_ = {};
        return MidiTooLong;
    }
    lengthFrames_ = msToFrames(lengthMs_, kRate);
    // Events come sorted by tick, and frameAt() never decreases as the tick grows, so eventFrames_
    // is sorted too, which the lower_bound in seek() relies on.
    eventFrames_.resize(sequence_.events.size());
    for (std::size_t i = 0; i < eventFrames_.size(); ++i)
        eventFrames_[i] = tempoMap.frameAt(sequence_.events[i].tick, kRate);

    const std::string font = soundFont_.empty() ? defaultSoundFont() : soundFont_;
    if (int error = SynthLease::take(font, synth_))
        return error;
    // SynthLease::take() hands the synthesiser back already reset, so starting at frame 0 needs no
    // restoreControllers().
    frame_ = 0;
    nextEvent_ = 0;
    return 0;
}

AudioFormat SequencerDevice::format() const {
    return {kRate, kChannels};
}

std::int64_t SequencerDevice::lengthFrames() const {
    return lengthFrames_;
}

std::int64_t SequencerDevice::lengthMs() const {
    return lengthMs_;
}

void SequencerDevice::seek(std::int64_t frame) {
    frame_ = std::clamp<std::int64_t>(frame, 0, lengthFrames_);
    // This finds the first event at or after the target frame, so events exactly at frame_ stay
    // unsent and sendDue() plays them, notes included, on the next read().
    const auto first = std::lower_bound(eventFrames_.begin(), eventFrames_.end(), frame_);
    nextEvent_ = std::size_t(first - eventFrames_.begin());
    restoreControllers(nextEvent_);
}

// Silences the synthesiser, then replays every event before `before` except the notes, so that
// programs, controllers and pitch bends are as if the file had played up to there.
void SequencerDevice::restoreControllers(std::size_t before) {
    synth_.reset();
    for (std::size_t i = 0; i < before; ++i) {
        if (!isNote(sequence_.events[i]))
            send(sequence_.events[i]);
    }
}

void SequencerDevice::send(const MidiEvent& event) {
    fluid_synth_t* synth = synth_.synth();
    const int channel = event.status & 0x0F;
    switch (event.status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, event.data1);
        break;
    case 0x90:
        // A note-on with velocity 0 is a note-off, as the MIDI standard defines it.
        if (event.data2 == 0)
            fluid_synth_noteoff(synth, channel, event.data1);
        else
            fluid_synth_noteon(synth, channel, event.data1, event.data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, event.data1, event.data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, event.data1, event.data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, event.data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, event.data1);
        break;
    case 0xE0:
        // The 14-bit bend takes data1 as its low 7 bits and data2 as its high 7 bits: data1 0 with
        // data2 0x40 gives 8192, the centre.
        fluid_synth_pitch_bend(synth, channel, event.data1 | event.data2 << 7);
        break;
    default: // 0xF0
        fluid_synth_sysex(synth, sequence_.sysex.data() + event.sysexOffset, int(event.sysexLength),
                          nullptr, nullptr, nullptr, 0);
        break;
    }
}

void SequencerDevice::sendDue() {
    while (nextEvent_ < eventFrames_.size() && eventFrames_[nextEvent_] <= frame_)
        send(sequence_.events[nextEvent_++]);
}

int SequencerDevice::read(std::int16_t* out, int frames) {
    int written = 0;
    while (written < frames && frame_ < lengthFrames_) {
        sendDue();
        std::int64_t until = lengthFrames_;
        if (nextEvent_ < eventFrames_.size())
            until = std::min(until, eventFrames_[nextEvent_]);
        // Rendering stops at the next event's frame or at the end, so the next pass sends that
        // event before its first frame. The count is at least 1, because sendDue() has already
        // sent every event at or before frame_.
        const int count = int(std::min<std::int64_t>(frames - written, until - frame_));
        std::int16_t* chunk = out + std::ptrdiff_t(written) * kChannels;
        if (!synth_.write(chunk, count))
            return -ReadFailed;
        // This must run before frame_ advances, because fadeOut() takes frame_ to be the chunk's
        // first frame.
        fadeOut(chunk, count);
        frame_ += count;
        written += count;
    }
    // This is fewer than frames only at the end of the medium, and 0 once frame_ has reached
    // lengthFrames_.
    return written;
}

// Scales the frames from frame_ on down to 0 at the last frame of the medium.
void SequencerDevice::fadeOut(std::int16_t* out, int frames) const {
    // A medium shorter than 20 ms fades over its whole length.
    const std::int64_t fade = std::min(kFadeFrames, lengthFrames_);
    const std::int64_t fadeStart = lengthFrames_ - fade;
    // The chunk index where the fade begins: 0 if the chunk starts inside the fade, frames if the
    // chunk ends before it.
    const int first = int(std::clamp<std::int64_t>(fadeStart - frame_, 0, frames));
    for (int i = first; i < frames; ++i) {
        // With lengthFrames_ 44100, the fade covers frames 43218 to 44099: the first keeps 881/882
        // of its level and the last gets 0.
        const std::int64_t left = lengthFrames_ - 1 - (frame_ + i);
        for (int c = 0; c < kChannels; ++c) {
            std::int16_t& sample = out[i * kChannels + c];
            sample = std::int16_t(sample * left / fade);
        }
    }
}

} // namespace media
