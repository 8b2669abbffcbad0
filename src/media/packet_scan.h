#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace media {

// Measures how far a file's packets reach, off the caller's thread: a thread of its own reads
// them with a demuxer context of its own and decodes nothing, so a length the header cannot
// tell is known shortly after open without delaying it.
//
// Threads: start(), stop() and the destructor on the owner's thread; `done` runs on the scan's.
class PacketScan {
public:
    using Done = std::function<void(std::int64_t frames)>;

    PacketScan() = default;
    ~PacketScan(); // stops
    PacketScan(const PacketScan&) = delete;
    PacketScan& operator=(const PacketScan&) = delete;

    // Stops a scan under way, then reads `path` with the demuxer named `demuxer` and calls
    // `done` with the end of the last packet of `streams`, in frames at `rate`, once whatever
    // stops the demuxer is reached. Not called when the file cannot be read or on stop().
    void start(const std::string& path, const char* demuxer, std::vector<int> streams, int rate,
               Done done);
    // Cancels the scan within a packet or an I/O wait and joins its thread.
    void stop();

private:
    void run(const std::string& path, const char* demuxer, const std::vector<int>& streams,
             int rate, const Done& done);
    static int interrupted(void* scan);

    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace media
