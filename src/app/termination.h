#pragma once

namespace app {

// From the call on, SIGTERM and SIGINT end the program as the main menu's Exit does: every
// window goes without any of its handlers running and every event loop, modal ones included,
// is left, so main() closes the media and joins their threads. Nothing is asked. A second
// signal while the program ends kills it at once.
// GUI thread, after the QApplication exists; a further call arms the handlers again.
void endProgramOnTerminationSignals();

} // namespace app
