/*
 * Runs one packet scan at a time on a thread of its own. start() stops and joins any earlier scan,
 * clears the stop flag and launches run(), which opens its own demuxer context, reads the wanted
 * streams' packets without decoding and hands the furthest packet end, in frames, to `done`.
 * stop() sets the flag that both the read loop and libavformat's interrupt callback check, so a
 * scan blocked on I/O also returns; the destructor calls it, so the thread never outlives the
 * object.
 */
#include "packet_scan.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace media {

PacketScan::~PacketScan() {
    stop();
}

void PacketScan::stop() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
}

int PacketScan::interrupted(void* scan) {
    return static_cast<PacketScan*>(scan)->stopping_.load() ? 1 : 0;
}

void PacketScan::start(const std::string& path, const char* demuxer, std::vector<int> streams,
                       int rate, Done done) {
    // The earlier thread must be joined first: assigning to a std::thread that is still joinable
    // calls std::terminate.
    stop();
    stopping_ = false;
    thread_ = std::thread([this, path, demuxer, streams = std::move(streams), rate,
                           done = std::move(done)] { run(path, demuxer, streams, rate, done); });
}

void PacketScan::run(const std::string& path, const char* demuxer, const std::vector<int>& streams,
                     int rate, const Done& done) {
    AVFormatContext* input = avformat_alloc_context();
    if (!input)
        return;
    input->interrupt_callback = {&PacketScan::interrupted, this};
    if (avformat_open_input(&input, path.c_str(), av_find_input_format(demuxer), nullptr) < 0)
        return; // frees the context
    const auto wanted = [&](int index) {
        return std::find(streams.begin(), streams.end(), index) != streams.end();
    };
    // Discarding the unwanted streams lets the demuxer skip their packets rather than hand them
    // back only to be ignored.
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (!wanted(int(i)))
            input->streams[i]->discard = AVDISCARD_ALL;
    std::vector<std::int64_t> ends(input->nb_streams, 0); // each stream's time base
    std::int64_t frames = 0;
    AVPacket* packet = av_packet_alloc();
    while (packet && !stopping_ && av_read_frame(input, packet) >= 0) {
        const int index = packet->stream_index;
        if (index >= 0 && unsigned(index) < input->nb_streams && wanted(index)) {
            // Packets without a time stamp follow on from the one before.
            const std::int64_t at = packet->pts != AV_NOPTS_VALUE   ? packet->pts
                                    : packet->dts != AV_NOPTS_VALUE ? packet->dts
                                                                    : ends[index];
            // Worked example: a packet with pts 9000 and duration 3000 in a 1/90000 time base ends
            // at 12000. At rate 48000 that rescales, rounded up, to 6400 frames. A negative
            // duration counts as 0, so an end never moves back.
            ends[index] = std::max(ends[index], at + std::max<std::int64_t>(packet->duration, 0));
            frames =
                std::max(frames, av_rescale_q_rnd(ends[index], input->streams[index]->time_base,
                                                  {1, rate}, AV_ROUND_UP));
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    // A stopped scan reports nothing, so a count cut short is never taken for the length.
    if (!stopping_)
        done(frames);
}

} // namespace media
