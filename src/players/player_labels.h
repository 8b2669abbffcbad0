#pragma once

#include "forms/label.h"

namespace players {

using forms::label;

// The suite's copyright line, as the players show it.
inline constexpr const char* kCopyrightLine = "Copyright (C) OrvoMedia";

} // namespace players
