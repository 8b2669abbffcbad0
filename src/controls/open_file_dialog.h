#pragma once

#include "common_dialog.h"

#include <optional>

namespace controls {

// The real Open dialog: a modal, non-native QFileDialog titled as asked, offering the filters'
// descriptions exactly as written and selecting files by their patterns without regard to
// letter case. A typed name is accepted whether or not such a file exists. Returns the chosen
// file's full path, or nothing when the user cancels.
// GUI thread; blocks in the dialog's event loop.
std::optional<QString> runOpenFileDialog(const CommonDialog::OpenRequest& request);

} // namespace controls
