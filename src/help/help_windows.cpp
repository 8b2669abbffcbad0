/*
 * Maps each help topic to its window class and shows a newly loaded instance of it modally.
 * showModally is the one step all topics share.
 */
#include "help_windows.h"

#include "avi_help_window.h"
#include "cd_help_window.h"
#include "forms/registry.h"
#include "midi_help_window.h"
#include "wave_help_window.h"

namespace help {
namespace {

template <class Window> void showModally() {
    // forms::load creates the window, and showModal returns once it is unloaded.
    forms::load<Window>()->showModal();
}

} // namespace

void showHelp(Topic topic) {
    switch (topic) {
    case Topic::Wave:
        return showModally<WaveHelpWindow>();
    case Topic::Midi:
        return showModally<MidiHelpWindow>();
    case Topic::Cd:
        return showModally<CdHelpWindow>();
    case Topic::Avi:
        return showModally<AviHelpWindow>();
    }
}

} // namespace help
