#pragma once

namespace app {

// Shows the main menu window without blocking and returns; the event loop takes it from there.
void startUp();

} // namespace app
