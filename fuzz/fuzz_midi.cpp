// Opens and plays the input as a MIDI file. The SoundFont is loaded once: the engine keeps its
// synthesiser between opens.
#include "play_check.h"

#include "media/sequencer_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::scratchPath("input.mid");
    fuzz::writeFile(path, data, size);
    fuzz::playAndCheck(std::make_unique<media::SequencerDevice>(), path);
    return 0;
}
