// Opens and plays the input as a BIN/CUE disc image (see disc_input.h for how it is split).
#include "disc_input.h"
#include "play_check.h"

#include "media/cd_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::DiscImage image = fuzz::splitDiscInput(data, size);
    const std::string cue = fuzz::scratchPath("disc.cue");
    fuzz::writeFile(cue, reinterpret_cast<const std::uint8_t*>(image.cue.data()), image.cue.size());
    fuzz::writeFile(fuzz::scratchPath("disc.bin"), image.bin.data(), image.bin.size());
    fuzz::playAndCheck(std::make_unique<media::CdDevice>(), cue);
    return 0;
}
