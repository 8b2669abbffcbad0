// Opens and plays the input as a wave file.
#include "play_check.h"

#include "media/wave_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::scratchPath("input.wav");
    fuzz::writeFile(path, data, size);
    fuzz::playAndCheck(std::make_unique<media::WaveDevice>(), path);
    return 0;
}
