#pragma once

#include "device.h"
#include "smf_file.h"
#include "soundfont_pool.h"

#include <cstdint>
#include <string>
#include <vector>

namespace media {

// The "Sequencer" device: Standard MIDI Files (format 0, 1 and 2, the last played track after
// track) and RIFF RMID files, rendered by FluidSynth at 44100 Hz stereo.
//
// The file is checked by our own parser at open (FluidSynth would only stop early on a bad
// one), and its events are sent to the synthesiser by this device, each at the frame the
// file's tempo map puts it: so the length is exact, playing ends at the last end-of-track
// rather than seconds later, and a seek lands on the right event. The last few ms fade out so
// that notes still sounding at the end are not cut with a click.
//
// Threads and call order as for every Device: open() on the owner's thread, seek() and read()
// on the producer thread.
class SequencerDevice : public Device {
public:
    // `soundFont` names the SoundFont to play with; empty takes defaultSoundFont().
    explicit SequencerDevice(std::string soundFont = {});

    // 0, a shared file error (errors.h) or a MidiError (midi_errors.h).
    int open(const std::string& path) override;

    AudioFormat format() const override;
    std::int64_t lengthFrames() const override; // frames: msToFrames(lengthMs())
    std::int64_t lengthMs() const override;     // ms: the last end-of-track, rounded up

    void seek(std::int64_t frame) override;
    // FluidSynth's cost per frame grows when little is rendered at each wake of the caller:
    // a 1,024-frame output buffer a wake costs some 10% more than several 4,096-frame reads.
    int read(std::int16_t* out, int frames) override;

private:
    void send(const MidiEvent& event);
    void sendDue();
    void restoreControllers(std::size_t before);
    void fadeOut(std::int16_t* out, int frames) const;

    std::string soundFont_;
    SynthLease synth_;
    SmfSequence sequence_;
    std::vector<std::int64_t> eventFrames_; // frames, one per sequence_.events entry
    std::int64_t lengthMs_ = 0;             // ms
    std::int64_t lengthFrames_ = 0;         // frames
    std::int64_t frame_ = 0;                // frames: the next frame read() renders
    std::size_t nextEvent_ = 0;             // the first event not yet sent
};

} // namespace media
