/*
 * Encodes each Mp3Part on its own with libmp3lame and keeps every packet as a frame tagged with
 * its part's rate and frame size. bytes() joins the frames as they are, framesAt() counts the
 * sound they decode to, and write() hands them to a MuxedFile with time stamps at the first part's
 * rate. encode() must run first, since the others read frames_, parts_ and frameSize_ that it
 * fills.
 */
#include "mp3_writer.h"

#include "audio_encoder.h"
#include "muxed_file.h"
#include "wav_writer.h"

#include <QTest>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
}

namespace support {
namespace {

// Used both for the encoder and for the bit rate the muxed file's stream states.
constexpr int kBitRate = 32000; // bits per second

} // namespace

std::string JoinedMp3::encode(const std::vector<Mp3Part>& parts) {
    // Each call starts over, so frames from an earlier call never mix in.
    frames_.clear();
    parts_ = parts;
    for (const Mp3Part& part : parts) {
        AudioEncoder encoder;
        if (std::string error = encoder.open("libmp3lame", part.rate, part.channels, kBitRate);
            !error.empty())
            return error;
        // Samples per channel in each frame that this part's encoder makes.
        const int frameSize = encoder.context()->frame_size;
        // frames_ is still empty only while the first part that yields any packet is being
        // encoded, so frameSize_ is that part's size.
        if (frames_.empty())
            frameSize_ = frameSize;
        const auto tone =
            toneSamples(part.rate, part.channels, std::int64_t(part.ms) * part.rate / 1000, 440);
        std::string error = encoder.encode(tone, [&](AVPacket* packet) {
            // Each frame decodes whole, though the encoder counts only the tone in the last.
            frames_.push_back(
                {Bytes(packet->data, packet->data + packet->size), part.rate, frameSize});
            return true;
        });
        if (!error.empty())
            return error;
    }
    // "" on success; "no frames" when no part yielded a single packet.
    return frames_.empty() ? "no frames" : "";
}

double JoinedMp3::framesAt(int rate) const {
    double frames = 0;
    for (const Frame& frame : frames_)
        frames += double(frame.samples) * rate / frame.rate;
    return frames;
}

Bytes JoinedMp3::bytes() const {
    Bytes all;
    for (const Frame& frame : frames_)
        all.insert(all.end(), frame.bytes.begin(), frame.bytes.end());
    return all;
}

std::string JoinedMp3::write(const std::string& path, const char* muxer) const {
    if (frames_.empty())
        return "nothing encoded";
    // The header states the first part's rate and channel count, whatever the later parts are.
    const int rate = parts_.front().rate;
    AVCodecParameters* stream = avcodec_parameters_alloc();
    if (!stream)
        return "no stream";
    stream->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codec_id = AV_CODEC_ID_MP3;
    stream->sample_rate = rate;
    stream->bit_rate = kBitRate;
    stream->frame_size = frameSize_;
    av_channel_layout_default(&stream->ch_layout, parts_.front().channels);
    MuxedFile file;
    std::string error = file.open(path, muxer, stream, rate);
    // Freed straight after open, which has already copied the parameters into its own stream.
    avcodec_parameters_free(&stream);
    AVPacket* packet = av_packet_alloc();
    std::int64_t at = 0; // 1/rate
    for (auto frame = frames_.begin(); error.empty() && frame != frames_.end(); ++frame) {
        // Time stamps run on at the header's rate, whatever the frame's own.
        const std::int64_t duration = av_rescale(frame->samples, rate, frame->rate);
        if (av_new_packet(packet, int(frame->bytes.size())) < 0)
            error = "no packet";
        else {
            std::copy(frame->bytes.begin(), frame->bytes.end(), packet->data);
            packet->pts = packet->dts = at;
            packet->duration = duration;
            at += duration;
            if (!file.write(packet))
                error = "the muxer refused a frame";
        }
        // Unreferenced on every pass, so av_new_packet starts from an empty packet; the loop stops
        // at the first error.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // The trailer is written only when every frame went in; otherwise the error is returned and
    // the file is closed without one.
    return error.empty() ? file.finish() : error;
}

// Each row changes the rate, the channel count or both midway, and the last row changes back
// again.
void mp3JoinTable() {
    using Parts = std::vector<Mp3Part>;
    QTest::addColumn<Parts>("parts");
    QTest::newRow("stereo then mono") << Parts{{22050, 2, 300}, {22050, 1, 300}};
    QTest::newRow("mono then stereo") << Parts{{22050, 1, 300}, {22050, 2, 300}};
    QTest::newRow("22050 Hz then 44100 Hz") << Parts{{22050, 2, 300}, {44100, 2, 300}};
    QTest::newRow("44100 Hz stereo then 22050 Hz mono") << Parts{{44100, 2, 300}, {22050, 1, 300}};
    QTest::newRow("stereo, mono at 44100 Hz, stereo")
        << Parts{{22050, 2, 300}, {44100, 1, 300}, {22050, 2, 300}};
}

} // namespace support
