#pragma once

#include "playback_usage.h"

#include <string>

namespace bench {

// What FluidSynth's own player costs: `path` played by fluid_player through FluidSynth's SDL2
// audio driver, on the engine's own synthesiser (the same SoundFont and settings), counted for
// `seconds` s after `leadS` s of playing. Returns 0, the cost and `windowMs`, the music played
// in those seconds (ms, for a file of one tempo), or 1 with `error` set.
int playWithFluidSynth(const std::string& path, int seconds, int leadS, Usage& cost,
                       double& windowMs, std::string& error);

} // namespace bench
