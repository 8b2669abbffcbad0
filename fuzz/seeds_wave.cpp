// Wave seeds: PCM and coded files, and the malformed and damaged files of the wave tests.
#include "seeds.h"

#include "support/wav_writer.h"

namespace seeds {

namespace {

using support::fmtChunk;
using support::riffChunk;
using support::riffWave;

const std::vector<std::int16_t> kTone = support::toneSamples(8000, 1, 400);

Bytes toneData() {
    // Skipping 44 bytes assumes pcm16Wave writes the 44-byte canonical header, leaving only the
    // samples to wrap in a new data chunk.
    const Bytes file = support::pcm16Wave(8000, 1, kTone);
    return riffChunk("data", Bytes(file.begin() + 44, file.end()));
}

Bytes withFormat(int tag, int channels, int rate, int blockAlign, int bits) {
    // The samples are the real tone, so only the stated format differs from a playable file.
    return riffWave({fmtChunk(tag, channels, rate, blockAlign, bits), toneData()});
}

// A file coded by FFmpeg's `codec`, read back; empty (and reported) when it cannot be made.
Bytes coded(Folder& folder, const char* name, const char* codec, int rate, int channels,
            std::int64_t frames, bool asToAPipe = false) {
    const std::string made =
        support::encodeWav(folder.path(name), codec, rate, channels,
                           support::toneSamples(rate, channels, frames), asToAPipe);
    // Even after a failure, whatever file exists is read back, possibly as empty bytes.
    if (!made.empty())
        folder.fail(std::string(name) + ": " + made);
    return readBytes(folder.path(name));
}

} // namespace

void addWaves(Folder& folder) {
    const Bytes good = support::pcm16Wave(8000, 1, kTone);
    folder.add("pcm16-mono.wav", good);
    folder.add("pcm16-stereo.wav",
               support::pcm16Wave(22050, 2, support::toneSamples(22050, 2, 300)));
    const struct {
        const char* name;
        const char* codec;
        int channels;
    } codecs[] = {{"adpcm-ms.wav", "adpcm_ms", 2}, {"adpcm-ima.wav", "adpcm_ima_wav", 1},
                  {"mulaw.wav", "pcm_mulaw", 1},   {"alaw.wav", "pcm_alaw", 2},
                  {"float.wav", "pcm_f32le", 2},   {"pcm8.wav", "pcm_u8", 1},
                  {"pcm24.wav", "pcm_s24le", 2},   {"six-channels.wav", "pcm_s16le", 6}};
    for (const auto& c : codecs)
        coded(folder, c.name, c.codec, 8000, c.channels, 600);
    coded(folder, "piped.wav", "pcm_s16le", 8000, 1, 1024, true);

    // MP3 as stated, with its byte rate stated too low, cut short, and stating no length.
    const Bytes mp3 = coded(folder, "mp3.wav", "libmp3lame", 22050, 2, 3000);
    // Offset 28 is the byte rate when fmt is the first chunk after the 12-byte RIFF header: 12 + 8
    // + 2 + 2 + 4.
    folder.add("mp3-byte-rate-low.wav", withLe32(mp3, 28, 4000));
    folder.add("mp3-cut.wav", cut(mp3, mp3.size() - mp3.size() / 3));
    // With the byte rate 0 and the fact chunk renamed junk, no stated length is left; with no fact
    // chunk only the byte rate changes.
    Bytes unstated = withLe32(mp3, 28, 0);
    if (std::size_t fact = find(unstated, "fact"); fact < unstated.size())
        std::copy_n("junk", 4, unstated.begin() + std::ptrdiff_t(fact));
    folder.add("mp3-no-length.wav", unstated);

    // Refused at open.
    const std::string text = "These are the liner notes, not a wave.\n";
    folder.add("text.wav", Bytes(text.begin(), text.end()));
    Bytes otherForm = good;
    // Offset 8 is the RIFF form type.
    std::copy_n("AVI ", 4, otherForm.begin() + 8);
    folder.add("other-form.wav", otherForm);
    folder.add("four-bytes.wav", {'R', 'I', 'F', 'F'});
    folder.add("cut-in-header.wav", cut(good, 30));
    // The LIST chunk comes first, so its size field sits at offset 16 and now claims more than the
    // file holds.
    folder.add("chunk-larger-than-riff.wav",
               withLe32(riffWave({riffChunk("LIST", Bytes(64, 0)), fmtChunk(1, 1, 8000, 2, 16),
                                  toneData()}),
                        16, 0x10000));
    Bytes junk;
    // 5000 empty junk chunks of 8 bytes each put 40000 bytes before fmt.
    for (int i = 0; i < 5000; ++i)
        junk.insert(junk.end(), {'j', 'u', 'n', 'k', 0, 0, 0, 0});
    folder.add("thousands-of-chunks.wav",
               riffWave({junk, fmtChunk(1, 1, 8000, 2, 16), toneData()}));
    folder.add("no-fmt.wav", riffWave({toneData()}));
    folder.add("no-data.wav", riffWave({fmtChunk(1, 1, 8000, 2, 16)}));
    folder.add("short-fmt.wav", riffWave({riffChunk("fmt ", Bytes(8, 1)), toneData()}));
    folder.add("zero-channels.wav", withFormat(1, 0, 8000, 2, 16));
    folder.add("200-channels.wav", withFormat(1, 200, 8000, 400, 16));
    // The block size stays 2, far below what 65535 channels of 16 bits need.
    folder.add("65535-channels.wav", withFormat(1, 65535, 8000, 2, 16));
    folder.add("zero-rate.wav", withFormat(1, 1, 0, 2, 16));
    // -2 stored in a 32-bit rate field reads as 4294967294 unsigned.
    folder.add("4-ghz-rate.wav", withFormat(1, 1, -2, 2, 16));
    folder.add("zero-block.wav", withFormat(1, 1, 8000, 0, 16));
    // Two channels of 16 bits make a 4-byte block, not 3.
    folder.add("block-unlike-pcm.wav", withFormat(1, 2, 8000, 3, 16));
    folder.add("empty-data.wav", riffWave({fmtChunk(1, 1, 8000, 2, 16), riffChunk("data", {})}));
    // A stereo 16-bit frame is 4 bytes; the data holds 2.
    folder.add("half-a-frame.wav",
               riffWave({fmtChunk(1, 2, 8000, 4, 16), riffChunk("data", Bytes(2, 1))}));
    folder.add("unknown-codec.wav", withFormat(0x7E57, 1, 8000, 2, 16));

    // Damaged, playing as far as they go.
    const Bytes claiming = riffWave({fmtChunk(1, 1, 8000, 2, 16), toneData()});
    // Cutting 100 bytes leaves whole 2-byte frames; 101 leaves an odd byte at the end.
    folder.add("cut-in-data.wav", cut(good, good.size() - 100));
    folder.add("cut-at-odd-byte.wav", cut(good, good.size() - 101));
    folder.add("riff-size-max.wav", withLe32(good, 4, 0xFFFFFFFF));
    folder.add("riff-size-0.wav", withLe32(good, 4, 0));
    // In this file fmt is the first chunk, so the data chunk's size field is at offset 40: 12 + 24
    // + 4.
    folder.add("data-past-end.wav", withLe32(claiming, 40, 1u << 30));
    folder.add("data-size-max.wav", withLe32(claiming, 40, 0xFFFFFFFF));
    folder.add("data-size-0.wav", withLe32(claiming, 40, 0));
    const Bytes tagged =
        riffWave({fmtChunk(1, 1, 8000, 2, 16), toneData(), riffChunk("LIST", Bytes(100, 'x'))});
    // The LIST chunk is 108 bytes with its header, so cutting 50 ends the file inside its body,
    // after all the sound.
    folder.add("cut-in-chunk-after-sound.wav", cut(tagged, tagged.size() - 50));
}

} // namespace seeds
