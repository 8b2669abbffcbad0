#pragma once

#include <cstdint>
#include <string>

namespace media {

// Checks that `path` names a regular, readable file with something in it, and gives its size in
// bytes. Returns 0, FileNotFound, NotAFile, FileUnreadable or EmptyFile (errors.h).
int checkMediaFile(const std::string& path, std::int64_t& size);

} // namespace media
