#include "soundfont_pool.h"

#include "midi_errors.h"

#include <fluidsynth.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace media {

namespace {

constexpr double kSampleRate = 44100.0; // Hz

} // namespace

// A synthesiser and the settings it was made from (FluidSynth wants them to outlive it).
struct SynthLease::Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::string soundFont;
    int blockFrames = 64;     // frames FluidSynth renders at a time
    std::int64_t written = 0; // frames handed out so far

    ~Synth() {
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

namespace {

using Synth = SynthLease::Synth;

// Synthesisers not lent out, kept for the next open.
class Pool {
public:
    std::unique_ptr<Synth> take(const std::string& soundFont) {
        std::lock_guard lock(mutex_);
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if ((*it)->soundFont == soundFont) {
                std::unique_ptr<Synth> synth = std::move(*it);
                idle_.erase(it);
                return synth;
            }
        }
        return nullptr;
    }
    void give(std::unique_ptr<Synth> synth) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(synth));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Synth>> idle_;
};

Pool& pool() {
    static Pool instance;
    return instance;
}

int makeSynth(const std::string& soundFont, std::unique_ptr<Synth>& out) {
    std::error_code error;
    if (soundFont.empty() || !std::filesystem::is_regular_file(soundFont, error))
        return NoSoundFont;
    auto synth = std::make_unique<Synth>();
    synth->soundFont = soundFont;
    synth->settings = new_fluid_settings();
    if (!synth->settings)
        return SynthesiserFailed;
    fluid_settings_setnum(synth->settings, "synth.sample-rate", kSampleRate);
    fluid_settings_setint(synth->settings, "synth.audio-channels", 1);
    fluid_settings_setint(synth->settings, "synth.cpu-cores", 1);
    // FluidSynth's own default (0.2) leaves a single instrument some 30 dB below full scale,
    // far quieter than the wave files beside it; 0.4 still leaves a full orchestra headroom.
    fluid_settings_setnum(synth->settings, "synth.gain", 0.4);
    // Locking a large SoundFont's samples in memory fails for ordinary users anyway.
    fluid_settings_setint(synth->settings, "synth.lock-memory", 0);
    synth->synth = new_fluid_synth(synth->settings);
    if (!synth->synth)
        return SynthesiserFailed;
    if (fluid_synth_sfload(synth->synth, soundFont.c_str(), 1) == FLUID_FAILED)
        return SoundFontUnreadable;
    synth->blockFrames = fluid_synth_get_internal_bufsize(synth->synth);
    out = std::move(synth);
    return 0;
}

} // namespace

std::string defaultSoundFont() {
    static const char* const candidates[] = {
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
    };
    for (const char* path : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return path;
    }
    return {};
}

int SynthLease::take(const std::string& soundFont, SynthLease& lease) {
    lease.release();
    std::unique_ptr<Synth> synth = pool().take(soundFont);
    if (!synth) {
        if (int error = makeSynth(soundFont, synth))
            return error;
    }
    lease.synth_ = std::move(synth);
    lease.reset();
    return 0;
}

SynthLease::SynthLease() = default;
SynthLease::SynthLease(SynthLease&& other) noexcept = default;

SynthLease& SynthLease::operator=(SynthLease&& other) noexcept {
    if (this != &other) {
        release();
        synth_ = std::move(other.synth_);
    }
    return *this;
}

SynthLease::~SynthLease() {
    release();
}

fluid_synth_t* SynthLease::synth() const {
    return synth_ ? synth_->synth : nullptr;
}

void SynthLease::reset() {
    // A system reset only releases the voices (an organ rings on for half a second); killing
    // them must come after it, or the reset's release wins.
    fluid_synth_system_reset(synth_->synth);
    fluid_synth_all_sounds_off(synth_->synth, -1);
    // Throws away what is left of the block rendered before the reset, and one whole block
    // more: the voices die only when a block is rendered, and a note struck before that (the
    // next one a seek sends) would bring the dying one back.
    std::int16_t discard[2 * 64];
    const int block = synth_->blockFrames;
    int left = int(block - synth_->written % block) % block + block;
    while (left > 0) {
        const int count = std::min(left, 64);
        write(discard, count);
        left -= count;
    }
}

bool SynthLease::write(std::int16_t* out, int frames) {
    synth_->written += frames;
    return fluid_synth_write_s16(synth_->synth, frames, out, 0, 2, out, 1, 2) == FLUID_OK;
}

void SynthLease::release() {
    if (synth_)
        pool().give(std::move(synth_));
}

} // namespace media
