#pragma once

#include <cstdint>
#include <memory>
#include <string>

typedef struct _fluid_synth_t fluid_synth_t;

namespace media {

// The General MIDI SoundFont to play with: /usr/share/sounds/sf2/default-GM.sf2 where present,
// otherwise TimGM6mb.sf2 beside it; "" when neither is installed.
std::string defaultSoundFont();

// A FluidSynth synthesiser (44100 Hz, stereo, no audio driver) with a SoundFont loaded, lent to
// one device at a time. Loading a large SoundFont takes most of a second, so a synthesiser is
// kept for the life of the process once made and lent, reset, to the next open of the same
// font; two devices open at once each get their own.
//
// Threads: leases are taken and returned on any thread (the pool is guarded); the synthesiser
// itself is used by its holder only.
class SynthLease {
public:
    SynthLease();
    SynthLease(SynthLease&& other) noexcept;
    SynthLease& operator=(SynthLease&& other) noexcept;
    SynthLease(const SynthLease&) = delete;
    SynthLease& operator=(const SynthLease&) = delete;
    ~SynthLease(); // hands the synthesiser back to the pool

    fluid_synth_t* synth() const;

    // Silences the synthesiser and resets every channel. Rendering then starts on a fresh
    // block of FluidSynth's, so events sent after a reset sound at the same frames however
    // much was rendered before it.
    void reset();
    // Renders `frames` interleaved stereo frames into `out`. Returns false when FluidSynth fails.
    bool write(std::int16_t* out, int frames);

    // Lends a reset synthesiser with `soundFont` loaded. Returns 0 or NoSoundFont (no such
    // file), SoundFontUnreadable or SynthesiserFailed (midi_errors.h).
    static int take(const std::string& soundFont, SynthLease& lease);

    struct Synth;

private:
    void release();

    std::unique_ptr<Synth> synth_;
};

} // namespace media
