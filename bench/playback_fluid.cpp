#include "playback_fluid.h"

#include "media/soundfont_pool.h"

#include <SDL.h>
#include <fluidsynth.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace bench {

namespace {

// Ticks a quarter note, from the file's header; 0 when it cannot be read.
int divisionOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[14] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return 0;
    return (header[12] & 0x80) ? 0 : header[12] << 8 | header[13];
}

} // namespace

int playWithFluidSynth(const std::string& path, int seconds, int leadS, Usage& cost,
                       double& windowMs, std::string& error) {
    // The engine's pooled synthesiser itself, so that nothing it was set up with differs.
    media::SynthLease lease;
    if (media::SynthLease::take(media::defaultSoundFont(), lease) != 0) {
        error = "no synthesiser";
        return 1;
    }
    fluid_synth_t* synth = lease.synth();
    fluid_settings_t* settings = fluid_synth_get_settings(synth);
    fluid_settings_setstr(settings, "audio.driver", "sdl2");
    fluid_settings_setstr(settings, "audio.sample-format", "16bits");
    // The smallest period FluidSynth's SDL2 driver takes. It asks SDL for twice that a callback
    // (2,048 frames, some 21 wake-ups a second) where the engine asks for 1,024.
    fluid_settings_setint(settings, "audio.period-size", 1024);
    fluid_player_t* player = new_fluid_player(synth);
    if (!player || fluid_player_add(player, path.c_str()) != FLUID_OK) {
        error = "FluidSynth's player cannot load " + path;
        if (player)
            delete_fluid_player(player);
        return 1;
    }
    // FluidSynth 2.3's SDL2 driver leaves starting SDL's audio to the program.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    fluid_audio_driver_t* driver = new_fluid_audio_driver(settings, synth);
    if (!driver) {
        error = "FluidSynth's SDL2 driver does not open";
        delete_fluid_player(player);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 1;
    }
    fluid_player_play(player);
    std::this_thread::sleep_for(std::chrono::seconds(leadS));
    const Usage before = Usage::now();
    const int startTick = fluid_player_get_current_tick(player);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    cost = Usage::now() - before;
    // Its player keeps time by what its driver pulls, which on SDL's dummy driver falls
    // behind the clock: the music it played is what its cost bought.
    const int division = divisionOf(path);
    const double tickMs =
        division > 0 ? fluid_player_get_midi_tempo(player) / 1000.0 / division : 0;
    windowMs = (fluid_player_get_current_tick(player) - startTick) * tickMs;
    fluid_player_stop(player);
    delete_fluid_audio_driver(driver);
    delete_fluid_player(player);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}

} // namespace bench
