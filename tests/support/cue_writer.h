#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// One track of a generated CD image.
struct CueTrack {
    bool audio = true;
    int sectors = 75; // 2352-byte sectors; 75 to the second, 588 stereo frames each
};

// Writes `base`.bin and `base`.cue, the tracks one after another in the .bin. Audio tracks hold
// cdSample() little-endian, as on a disc; data tracks (MODE1/2352) hold a filler.
// Returns false when a file cannot be written.
bool writeBinCue(const std::string& base, const std::vector<CueTrack>& tracks);

// Writes `base`.cue as `sheet` says, beside a `base`.bin of `sectors` silent sectors: a table of
// contents of any shape. Returns false when a file cannot be written.
bool writeCueSheet(const std::string& base, const std::string& sheet, int sectors);

// The sample written at `frame` (counted from the track's start) of `channel` of the track
// numbered `track` (1 = the first on the disc).
std::int16_t cdSample(int track, std::int64_t frame, int channel);

} // namespace support
