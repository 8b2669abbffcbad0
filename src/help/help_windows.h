#pragma once

namespace help {

// Which player's help window.
enum class Topic { Wave, Midi, Cd, Avi };

// Shows the player's help window (created afresh from its definition) modally, and returns
// when it has been unloaded. GUI thread.
void showHelp(Topic topic);

} // namespace help
