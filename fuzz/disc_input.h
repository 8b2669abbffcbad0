#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// A fuzz input for the CD device is a BIN/CUE image in one piece:
//   byte 0        the .bin's size in 2352-byte sectors; 0: the .bin is the tail exactly as given
//   then          the cue sheet, up to the first NUL byte (or the end)
//   after the NUL the tail: the .bin's bytes, repeated to fill the sectors (zeros when empty)
// A count of sectors keeps most inputs whole images, while 0 still reaches ragged and empty ones.
struct DiscImage {
    std::string cue;
    std::vector<std::uint8_t> bin;
};

inline constexpr std::size_t kSectorBytes = 2352;

DiscImage splitDiscInput(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> joinDiscInput(std::uint8_t sectors, const std::string& cue,
                                        const std::vector<std::uint8_t>& tail);

} // namespace fuzz
