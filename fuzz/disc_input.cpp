/*
 * Takes apart the fuzz input layout into a cue sheet and a .bin image; joinDiscInput builds inputs
 * in that same layout.
 */
#include "disc_input.h"

#include <algorithm>

namespace fuzz {

DiscImage splitDiscInput(const std::uint8_t* data, std::size_t size) {
    DiscImage image;
    if (size == 0)
        return image;
    const std::size_t sectors = data[0];
    const std::uint8_t* end = data + size;
    // Without a NUL the cue runs to the end and the tail is empty.
    const std::uint8_t* nul = std::find(data + 1, end, std::uint8_t(0));
    image.cue.assign(data + 1, nul);
    const std::uint8_t* tail = nul == end ? end : nul + 1;
    const std::size_t tailSize = std::size_t(end - tail);
    if (sectors == 0) {
        image.bin.assign(tail, end);
        return image;
    }
    // With two sectors and a three-byte tail, the 4704 bytes repeat those three. An empty tail
    // leaves all zeros.
    image.bin.resize(sectors * kSectorBytes, 0);
    for (std::size_t i = 0; tailSize > 0 && i < image.bin.size(); ++i)
        image.bin[i] = tail[i % tailSize];
    return image;
}

std::vector<std::uint8_t> joinDiscInput(std::uint8_t sectors, const std::string& cue,
                                        const std::vector<std::uint8_t>& tail) {
    // Writes the NUL unconditionally, so a cue containing a NUL would be cut short by
    // splitDiscInput.
    std::vector<std::uint8_t> input{sectors};
    input.insert(input.end(), cue.begin(), cue.end());
    input.push_back(0);
    input.insert(input.end(), tail.begin(), tail.end());
    return input;
}

} // namespace fuzz
