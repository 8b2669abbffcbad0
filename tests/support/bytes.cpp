/*
 * Writes a byte vector to a file in binary mode, truncating it, and reports the stream's state.
 */
#include "bytes.h"

#include <fstream>

namespace support {

bool writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace support
