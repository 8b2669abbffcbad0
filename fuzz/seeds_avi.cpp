// Movie seeds: small movies of each codec the tests use, and the broken movies of the movie tests.
#include "seeds.h"

#include "support/avi_writer.h"

namespace seeds {

namespace {

using support::AviSound;
using support::AviVideo;

// A movie far smaller than the tests': 6 frames of 32 x 24 at 10 fps, 8 kHz mono sound.
support::AviMovie tiny(AviVideo video = AviVideo::Mjpeg, AviSound sound = AviSound::Pcm,
                       int rate = 8000) {
    // Six frames at 10 fps make 0.6 s of movie.
    support::AviMovie movie;
    movie.video = video;
    movie.width = 32;
    movie.height = 24;
    movie.fps = 10;
    movie.frames = 6;
    movie.sound = sound;
    movie.sampleRate = rate;
    return movie;
}

// `movie` with the 32-bit field `offset` bytes past the `occurrence`-th `tag` set to `value`.
Bytes patched(const Bytes& movie, const char* tag, int occurrence, std::ptrdiff_t offset,
              std::uint32_t value) {
    // The offset is added to the signed tag position, so negative offsets reach fields before the
    // tag. If the tag is missing, find() returns the size and withLe32 leaves the movie unchanged.
    return withLe32(movie, std::size_t(std::ptrdiff_t(find(movie, tag, occurrence)) + offset),
                    value);
}

// As patched(), for the first `tag` inside the movi list.
Bytes patchedMovie(const Bytes& movie, const char* tag, int offset, std::uint32_t value) {
    // The search for `tag` starts at "movi", so it hits a chunk in the movie data, not the same
    // four letters in a header.
    return withLe32(movie, find(movie, tag, 0, find(movie, "movi")) + std::size_t(offset), value);
}

Bytes renamed(Bytes movie, const char* from, const char* to) {
    // Search resumes at the overwritten place, which now holds `to`, so every caller here passes a
    // `to` unlike `from` and the next match is a later one.
    for (std::size_t at = find(movie, from); at < movie.size(); at = find(movie, from, 0, at))
        std::copy_n(to, 4, movie.begin() + std::ptrdiff_t(at));
    return movie;
}

// The file up to its index, with the RIFF size saying so.
Bytes withoutIndex(const Bytes& movie) {
    // The RIFF size at offset 4 counts everything after the first 8 bytes. With no idx1 the whole
    // file is kept and only its size is restated.
    const Bytes head = cut(movie, find(movie, "idx1"));
    return withLe32(head, 4, std::uint32_t(head.size() - 8));
}

Bytes scrambled(Bytes movie, std::size_t from, std::size_t count) {
    // The fill depends only on the position (i = 1 gives 48), so the seed is the same on every
    // run, and the range stops at the file's end.
    for (std::size_t i = from; i < std::min(from + count, movie.size()); ++i)
        movie[i] = std::uint8_t(i * 37 + 11);
    return movie;
}

// Every JPEG picture claims to be 60000 x 60000 pixels (its SOF0 marker's height and width).
Bytes hugePictures(Bytes movie) {
    // After FF C0 come a 2-byte length and a precision byte, so the big-endian height and width
    // sit at +5 and +7. Requiring at + 9 bytes keeps both fields inside the file.
    for (std::size_t at = find(movie, "\xff\xc0", 0, find(movie, "movi")); at + 9 <= movie.size();
         at = find(movie, "\xff\xc0", 0, at + 1))
        for (std::size_t field : {at + 5, at + 7}) {
            // 60000 is 0xEA60, written high byte first.
            movie[field] = 60000 >> 8;
            movie[field + 1] = 60000 & 0xFF;
        }
    return movie;
}

} // namespace

void addMovies(Folder& folder) {
    const struct {
        const char* name;
        support::AviMovie movie;
    } movies[] = {
        {"mjpeg.avi", tiny()},
        {"mpeg4.avi", tiny(AviVideo::Mpeg4)},
        {"msvideo1.avi", tiny(AviVideo::MsVideo1)},
        {"cinepak.avi", tiny(AviVideo::Cinepak)},
        {"h264.avi", tiny(AviVideo::H264)},
        {"sound-only.avi", tiny(AviVideo::None)},
        {"silent.avi", tiny(AviVideo::Mjpeg, AviSound::Pcm, 0)},
        {"adpcm-ms.avi", tiny(AviVideo::Mjpeg, AviSound::AdpcmMs, 22050)},
        {"mp3.avi", tiny(AviVideo::Mjpeg, AviSound::Mp3, 22050)},
    };
    // Each movie is written straight into the folder by writeAvi, so these need no add() call.
    for (const auto& m : movies)
        if (const std::string error = support::writeAvi(folder.path(m.name), m.movie);
            !error.empty())
            folder.fail(std::string(m.name) + ": " + error);

    // Broken: refused at open, or playing as far as they go.
    const Bytes m = readBytes(folder.path("mjpeg.avi"));
    // The length is given because the text holds NUL bytes, where a plain C string would stop.
    const std::string wave("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20);
    const std::string mp4("\0\0\0\x18"
                          "ftypisom\0\0\0\0isommp41",
                          24);
    folder.add("a-wave.avi", Bytes(wave.begin(), wave.end()));
    folder.add("an-mp4.avi", Bytes(mp4.begin(), mp4.end()));
    // 200 bytes end the file inside its header lists.
    folder.add("cut-in-header.avi", cut(m, 200));
    // Offset 4 past a chunk tag is that chunk's size field.
    folder.add("header-list-2gb.avi", patched(m, "LIST", 0, 4, 0x7ffffff0));
    folder.add("stream-header-past-list.avi", patched(m, "strh", 0, 4, 0xfffffff0));
    folder.add("no-streams.avi", renamed(renamed(m, "vids", "txts"), "auds", "txts"));
    // Occurrence 1 is the second strf. Offset 12 skips tag, size, format tag and channel count to
    // reach the sample rate.
    folder.add("sample-rate-0.avi", patched(m, "strf", 1, 12, 0));
    // With the names taking the first strf as the picture stream's, offsets 12 and 16 are its
    // width and height.
    folder.add("picture-0x0.avi", patched(patched(m, "strf", 0, 12, 0), "strf", 0, 16, 0));
    folder.add("picture-100000.avi",
               patched(patched(m, "strf", 0, 12, 100000), "strf", 0, 16, 100000));
    folder.add("picture-4096.avi", patched(patched(m, "strf", 0, 12, 4096), "strf", 0, 16, 4096));
    folder.add("no-movi.avi", renamed(m, "movi", "junk"));
    folder.add("unknown-codec.avi", renamed(renamed(m, "MJPG", "QQQQ"), "mjpg", "QQQQ"));
    folder.add("no-index.avi", withoutIndex(m));
    // The 8 bytes skipped are the idx1 tag and size; the count runs to the file's end and is
    // clipped there.
    folder.add("index-of-garbage.avi", scrambled(m, find(m, "idx1") + 8, m.size()));
    // The garbage starts a third of the file's length past "movi" and spans a tenth of it.
    folder.add("garbage-in-movi.avi", scrambled(m, find(m, "movi") + m.size() / 3, m.size() / 10));
    folder.add("picture-chunk-2gb.avi", patchedMovie(m, "00dc", 4, 0x7ffffff0));
    folder.add("sound-chunk-2gb.avi", patchedMovie(m, "01wb", 4, 0x7ffffff0));
    folder.add("no-index-picture-chunk-2gb.avi",
               withoutIndex(patchedMovie(m, "00dc", 4, 0x7ffffff0)));
    folder.add("pictures-60000.avi", hugePictures(m));
    folder.add("index-2gb.avi", patched(m, "idx1", 0, 4, 0x7ffffff0));
    // From the stream type "vids", offsets 20 and 24 are that stream header's scale and rate.
    folder.add("picture-scale-0.avi", patched(m, "vids", 0, 20, 0));
    folder.add("picture-rate-0.avi", patched(m, "vids", 0, 24, 0));
    folder.add("sound-scale-0.avi", patched(m, "auds", 0, 20, 0));
    folder.add("sound-rate-0.avi", patched(m, "auds", 0, 24, 0));
    folder.add("riff-size-past-end.avi", patched(m, "RIFF", 0, 4, 0x7ffffff0));
    // The movi list's size field lies just before the word "movi", hence offset -4.
    folder.add("movi-size-past-end.avi", patched(m, "movi", 0, -4, 0x7ffffff0));
    folder.add("movi-cut.avi", cut(m, m.size() * 3 / 10));
    // OR-ing in 1 forces an odd length: 1000 bytes give 601.
    folder.add("movi-cut-at-odd-byte.avi", cut(m, m.size() * 6 / 10 | 1));
}

} // namespace seeds
