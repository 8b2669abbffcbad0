#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace support {

// The bytes of a fixture file, built by hand so that tests can break any field.
using Bytes = std::vector<std::uint8_t>;

// Writes `bytes` to `path`, replacing it; false when it cannot.
bool writeBytes(const std::string& path, const Bytes& bytes);

} // namespace support
