#pragma once

#include <string>

namespace media {

// What the RIFF AVI header of a file says, read by the engine itself before libavformat
// sees the file, so that a file of another kind or a hostile header is refused at once.
struct AviHeader {
    int width = 0;  // pixels; 0 with no picture
    int height = 0; // pixels
    bool hasVideo = false;
    bool hasAudio = false;
    double videoMs = 0;    // the first picture stream's length, as its header states it
    double audioMs = 0;    // the first sound stream's length
    bool cutShort = false; // the RIFF or movi list claims more than the file holds
    bool indexed = false;  // an idx1 chunk follows the movi list, or a stream has an indx
};

// Reads the header of `path` (an existing, non-empty regular file). Returns 0 or an error
// number (avi_errors.h, errors.h). Reads at most about a megabyte, whatever the file claims.
int readAviHeader(const std::string& path, AviHeader* header);

} // namespace media
