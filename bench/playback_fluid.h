#pragma once

#include "playback_usage.h"

#include <string>

namespace bench {

// What FluidSynth's own player costs: `path` played for `seconds` s by fluid_player through
// FluidSynth's SDL2 audio driver, on the engine's own synthesiser (the same SoundFont and
// settings). Returns 0 and the cost of playing, or 1 with `error` set.
int playWithFluidSynth(const std::string& path, int seconds, Usage& cost, std::string& error);

} // namespace bench
