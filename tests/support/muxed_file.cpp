/*
 * Wraps a libavformat output context with one stream. open() allocates the context, copies the
 * codec parameters, opens the file and writes the header; write() sends packets; finish() writes
 * the trailer. The destructor closes the file and frees the context, however far open() got.
 */
#include "muxed_file.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace support {

MuxedFile::~MuxedFile() {
    if (file_ && file_->pb)
        avio_closep(&file_->pb);
    avformat_free_context(file_);
}

std::string MuxedFile::open(const std::string& path, const char* muxer,
                            const AVCodecParameters* stream, int rate, bool asToAPipe) {
    if (avformat_alloc_output_context2(&file_, nullptr, muxer, path.c_str()) < 0)
        return std::string("no muxer ") + muxer;
    stream_ = avformat_new_stream(file_, nullptr);
    if (!stream_ || avcodec_parameters_copy(stream_->codecpar, stream) < 0)
        return "no stream";
    rate_ = rate;
    // Only a request: the muxer may change the time base while writing the header, so write()
    // rescales from 1/rate_.
    stream_->time_base = {1, rate};
    if (avio_open(&file_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return "cannot write " + path;
    if (asToAPipe)
        file_->pb->seekable = 0;
    return avformat_write_header(file_, nullptr) < 0 ? "cannot write " + path : "";
}

bool MuxedFile::write(AVPacket* packet) {
    // The file has only the one stream, index 0.
    packet->stream_index = 0;
    av_packet_rescale_ts(packet, {1, rate_}, stream_->time_base);
    return av_interleaved_write_frame(file_, packet) >= 0;
}

std::string MuxedFile::finish() {
    return av_write_trailer(file_) < 0 ? "cannot finish the file" : "";
}

} // namespace support
