#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace media {
class Device;
}

namespace fuzz {

// Every harness gets LLVMFuzzerInitialize from here: it makes the Qt application that queued
// signals need and silences the libraries' own logging.

// `name` in a folder of this process's own, removed at exit.
std::string scratchPath(const std::string& name);
// Writes `size` bytes to `path`, replacing it; aborts when it cannot.
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// Aborts with `what` when `rule` is false, so that libFuzzer reports the input.
void require(bool rule, const char* what);

// Opens `path` with `device` on a transport driven by a manual clock and plays it, for at most
// kMaxFrames frames of medium time, checking the transport's rules at every event and at the end.
// `eachStep` runs on this thread after each step of the clock.
inline constexpr std::int64_t kMaxFrames = 1 << 18; // frames
void playAndCheck(std::unique_ptr<media::Device> device, const std::string& path,
                  const std::function<void()>& eachStep = {});

} // namespace fuzz
