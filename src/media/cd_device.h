#pragma once

#include "device.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _CdIo CdIo_t;
typedef struct cdrom_drive_s cdrom_drive_t;
typedef struct cdrom_paranoia_s cdrom_paranoia_t;

namespace media {

// The "CDAudio" device: the audio tracks of the disc in the system's default drive (or of a
// BIN/CUE image, as a drive), one after another as one medium of 44100 Hz stereo. Data tracks
// are left out. A drive's sectors are read through libcdio-paranoia, an image's plainly. The
// table of contents is checked: every track inside the disc, in ascending order, none overlapping.
//
// Threads and call order as for every Device: open() on the owner's thread, seek() and read()
// on the producer thread; prevFrame() and nextFrame() only read what open() found.
class CdDevice : public Device {
public:
    static constexpr int kSectorFrames = 588; // frames in one 2352-byte sector

    CdDevice();
    ~CdDevice() override;

    // "" opens the default drive; a path opens that .cue with the .bin of the same base name
    // beside it. Returns 0, a shared file error (errors.h) or a CdError (cd_errors.h).
    int open(const std::string& path) override;

    AudioFormat format() const override;        // 44100 Hz stereo
    std::int64_t lengthFrames() const override; // frames: every audio track

    void seek(std::int64_t frame) override;
    // A failed sector gives -ReadFailed, or -DiscGone when the drive reports a new medium.
    int read(std::int16_t* out, int frames) override;

    // The start of the track `frame` lies in, or of the one before when `frame` is within the
    // first 3 s of its track.
    std::int64_t prevFrame(std::int64_t frame) const override;
    // The start of the next track; from the last track, the end.
    std::int64_t nextFrame(std::int64_t frame) const override;

private:
    struct Track {
        std::int32_t firstSector; // lsn
        std::int64_t sectors;
        std::int64_t startFrame; // frames: where it begins on the medium
    };

    int openImage(const std::string& path);
    int openDrive();
    int readTableOfContents();
    int openReader(bool image);
    void closeAll();
    std::size_t trackAt(std::int64_t frame) const;
    int fillSector();
    bool readCorrected(std::int32_t sector); // paranoia into sector_

    CdIo_t* cdio_ = nullptr;
    cdrom_drive_t* drive_ = nullptr;
    cdrom_paranoia_t* paranoia_ = nullptr;
    std::vector<Track> tracks_;
    std::int64_t length_ = 0; // frames

    // Producer thread only.
    std::int64_t frame_ = 0;       // frames: the next one read() gives
    std::int32_t nextSector_ = -1; // lsn read next without a seek
    std::array<std::int16_t, 2 * kSectorFrames> sector_{};
    std::array<char, 2 * 2 * kSectorFrames> probe_{};
    int sectorFrom_ = kSectorFrames; // frames of sector_ already given out
};

} // namespace media
