/*
 * Checks a path before a device opens it, in order: presence, status errors, regular type, size,
 * an actual open for reading, then emptiness.
 */
#include "media_file.h"

#include "errors.h"

#include <cstdio>
#include <filesystem>

namespace media {

int checkMediaFile(const std::string& path, std::int64_t& size) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // An empty path or a missing file is FileNotFound whatever the error code holds; only after
    // this does an error mean FileUnreadable.
    if (path.empty() || status.type() == fs::file_type::not_found)
        return FileNotFound;
    if (error)
        return FileUnreadable;
    if (status.type() != fs::file_type::regular)
        return NotAFile;
    const std::uintmax_t bytes = fs::file_size(path, error);
    if (error)
        return FileUnreadable;
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
        std::fclose(file);
    else
        return FileUnreadable;
    if (bytes == 0)
        return EmptyFile;
    size = std::int64_t(bytes);
    return NoError;
}

} // namespace media
