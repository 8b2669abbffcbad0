/*
 * Writes raw CD images for tests: a .bin of 2352-byte sectors with a .cue sheet beside it.
 * writeBinCue lays tracks end to end, filling audio tracks with cdSample's predictable stereo saw
 * and data tracks with 0x55. writeCueSheet pairs a caller's sheet with a zero-filled image.
 */
#include "cue_writer.h"

#include <cstdio>
#include <fstream>

namespace support {

namespace {

constexpr int kSectorBytes = 2352;
// Stereo 16-bit frames per sector: 588 * 2 * 2 = 2352 bytes.
constexpr int kSectorFrames = 588;

std::string msf(int sector) {
    char text[16];
    // There are 75 sectors per second and 4500 per minute, so sector 4575 prints 01:01:00.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", sector / 4500, sector / 75 % 60,
                  sector % 75);
    return text;
}

void writeAudio(std::ofstream& bin, int track, int sectors) {
    std::string sector(kSectorBytes, '\0');
    for (int s = 0; s < sectors; ++s) {
        for (int f = 0; f < kSectorFrames; ++f) {
            for (int c = 0; c < 2; ++c) {
                const auto value = std::uint16_t(cdSample(track, s * kSectorFrames + f, c));
                // Little-endian, left then right; frame numbers run on across sectors.
                sector[std::size_t((f * 2 + c) * 2)] = char(value & 0xFF);
                sector[std::size_t((f * 2 + c) * 2 + 1)] = char(value >> 8);
            }
        }
        bin.write(sector.data(), kSectorBytes);
    }
}

} // namespace

std::int16_t cdSample(int track, std::int64_t frame, int channel) {
    // A different saw per track and channel, each sample distinct from its neighbours.
    return std::int16_t((frame * (37 + 2 * track + channel) + track * 1000) % 60000 - 30000);
}

bool writeBinCue(const std::string& base, const std::vector<CueTrack>& tracks) {
    // Keeps only the file name, so the sheet finds the .bin beside itself.
    const std::string name = base.substr(base.find_last_of('/') + 1);
    std::ofstream bin(base + ".bin", std::ios::binary | std::ios::trunc);
    std::ofstream cue(base + ".cue", std::ios::trunc);
    cue << "FILE \"" << name << ".bin\" BINARY\n";
    int start = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const int number = int(i) + 1;
        char line[64];
        std::snprintf(line, sizeof line, "  TRACK %02d %s\n    INDEX 01 ", number,
                      tracks[i].audio ? "AUDIO" : "MODE1/2352");
        // Each track starts where the previous one ended, counted in sectors.
        cue << line << msf(start) << "\n";
        if (tracks[i].audio)
            writeAudio(bin, number, tracks[i].sectors);
        else
            bin << std::string(std::size_t(tracks[i].sectors) * kSectorBytes, '\x55');
        start += tracks[i].sectors;
    }
    return bool(bin) && bool(cue);
}

bool writeCueSheet(const std::string& base, const std::string& sheet, int sectors) {
    std::ofstream bin(base + ".bin", std::ios::binary | std::ios::trunc);
    std::ofstream cue(base + ".cue", std::ios::trunc);
    bin << std::string(std::size_t(sectors) * kSectorBytes, '\0');
    cue << sheet;
    return bool(bin) && bool(cue);
}

} // namespace support
