// Disc seeds, as disc_input.h packs an image: discs of audio and data tracks, and the images the
// CD tests refuse.
#include "disc_input.h"
#include "seeds.h"

#include "support/cue_writer.h"

#include <filesystem>

namespace seeds {

namespace {

// An input of `sheet` with a .bin of `sectors` sectors, each the given sector's bytes.
Bytes disc(const std::string& sheet, std::uint8_t sectors, const Bytes& sector = {}) {
    return fuzz::joinDiscInput(sectors, sheet, sector);
}

// An input of the image writeBinCue() makes of `tracks`, its .bin as one repeated sector.
Bytes written(Folder& folder, const std::vector<support::CueTrack>& tracks) {
    const std::string base = folder.path("scratch");
    if (!support::writeBinCue(base, tracks))
        folder.fail("cannot write " + base);
    int sectors = 0;
    for (const support::CueTrack& track : tracks)
        sectors += track.sectors;
    const Bytes cue = readBytes(base + ".cue");
    const Bytes sector = cut(readBytes(base + ".bin"), fuzz::kSectorBytes);
    std::filesystem::remove(base + ".cue");
    std::filesystem::remove(base + ".bin");
    return disc(std::string(cue.begin(), cue.end()), std::uint8_t(sectors), sector);
}

const char* const kTracksAt10And20 = "FILE \"disc.bin\" BINARY\n"
                                     "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                     "  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n";

} // namespace

void addDiscs(Folder& folder) {
    folder.add("one-track.disc", written(folder, {{true, 10}}));
    folder.add("audio-data-audio.disc", written(folder, {{true, 8}, {false, 4}, {true, 12}}));
    folder.add("pregaps.disc", disc("CATALOG 0000000000000\nPERFORMER \"x\"\nTITLE \"y\"\n"
                                    "FILE \"disc.bin\" BINARY\n"
                                    "  TRACK 01 AUDIO\n    FLAGS DCP\n    INDEX 01 00:00:00\n"
                                    "  TRACK 02 AUDIO\n    PREGAP 00:00:05\n"
                                    "    INDEX 00 00:00:10\n    INDEX 01 00:00:15\n"
                                    "  TRACK 03 MODE2/2352\n    INDEX 01 00:00:20\n",
                                    30));

    // Refused at open.
    folder.add("data-only.disc", written(folder, {{false, 10}}));
    folder.add("bin-missing.disc", disc(kTracksAt10And20, 0));
    folder.add("bin-part-sector.disc",
               disc(kTracksAt10And20, 0, Bytes(10 * fuzz::kSectorBytes - 100, 0)));
    folder.add("not-a-cue.disc", disc("shopping list\n eggs\n", 10));
    folder.add("track-past-the-end.disc", disc(kTracksAt10And20, 5));
    folder.add("data-track-after-the-audio.disc",
               disc("FILE \"disc.bin\" BINARY\n"
                    "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:50\n"
                    "  TRACK 02 AUDIO\n    INDEX 01 00:00:40\n",
                    60));
    folder.add("two-tracks-at-one-place.disc", disc("FILE \"disc.bin\" BINARY\n"
                                                    "  TRACK 01 AUDIO\n    INDEX 01 00:00:10\n"
                                                    "  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n",
                                                    60));
    // libcdio refuses a FILE line no INDEX follows, losing a few bytes of its own
    // (lsan-libcdio.supp).
    folder.add("file-without-index.disc",
               disc("FILE \"disc.bin\" BINARY\nFILE \"disc.bin\" BINARY\n"
                    "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
                    20));
    folder.add("unknown-file-type.disc",
               disc("FILE \"disc.bin\" FOO\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", 20));
}

} // namespace seeds
