#include "cd_device.h"

#include "cd_errors.h"
#include "errors.h"
#include "media_file.h"

#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace media {

namespace {

constexpr int kRate = 44100; // frames per second
constexpr int kSectorBytes = 2352;
constexpr std::int64_t kBackFrames = 3 * kRate; // frames: Prev within these goes a track back
constexpr int kRetries = 5;                     // paranoia's tries on a bad sector

// libcdio finds the .bin of a .cue by its name: "cue" at the end becomes "bin", case kept.
std::string binBeside(const std::string& cue) {
    std::string bin = cue;
    const std::size_t n = bin.size();
    if (n < 3)
        return {};
    const std::string extension = bin.substr(n - 3);
    if (extension == "cue")
        bin.replace(n - 3, 3, "bin");
    else if (extension == "CUE")
        bin.replace(n - 3, 3, "BIN");
    else
        return {};
    return bin;
}

} // namespace

CdDevice::CdDevice() = default;

CdDevice::~CdDevice() {
    closeAll();
}

void CdDevice::closeAll() {
    if (paranoia_)
        cdio_paranoia_free(paranoia_);
    if (drive_)
        cdio_cddap_close_no_free_cdio(drive_);
    if (cdio_)
        cdio_destroy(cdio_);
    paranoia_ = nullptr;
    drive_ = nullptr;
    cdio_ = nullptr;
    tracks_.clear();
    length_ = 0;
}

int CdDevice::open(const std::string& path) {
    closeAll();
    int error = path.empty() ? openDrive() : openImage(path);
    if (!error)
        error = readTableOfContents();
    if (!error)
        error = openReader(!path.empty());
    if (error) {
        closeAll();
        return error;
    }
    frame_ = 0;
    nextSector_ = -1;
    sectorFrom_ = kSectorFrames;
    return 0;
}

int CdDevice::openImage(const std::string& path) {
    std::int64_t size = 0;
    if (int error = checkMediaFile(path, size))
        return error;
    const std::string bin = binBeside(path);
    if (bin.empty())
        return BadImage;
    if (checkMediaFile(bin, size) != 0)
        return ImageDataMissing;
    // libcdio would quietly drop a part sector: the image is damaged.
    if (size % kSectorBytes != 0)
        return ImageSizeNotSectors;
    // libcdio's cue parser loses a few bytes of its own (a FILE line's name) when no INDEX follows
    // that line before the next FILE line or the end, and refuses the sheet; nothing of ours is
    // lost. An unknown FILE type is no such case.
    cdio_ = cdio_open(path.c_str(), DRIVER_BINCUE);
    return cdio_ ? 0 : BadImage;
}

int CdDevice::openDrive() {
    char* device = cdio_get_default_device(nullptr);
    if (!device)
        return NoDrive;
    cdio_ = cdio_open(device, DRIVER_DEVICE);
    std::free(device);
    return cdio_ ? 0 : NoDrive;
}

// Every track, data tracks too, must lie inside the disc, each after the one before: readers
// handed anything else can loop for ever.
int CdDevice::readTableOfContents() {
    const track_t first = cdio_get_first_track_num(cdio_);
    const track_t count = cdio_get_num_tracks(cdio_);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
        return NoDisc;
    const lsn_t leadOut = cdio_get_track_lsn(cdio_, CDIO_CDROM_LEADOUT_TRACK);
    lsn_t previousLast = -1;
    for (track_t t = first; t < first + count; ++t) {
        const lsn_t start = cdio_get_track_lsn(cdio_, t);
        const lsn_t last = cdio_get_track_last_lsn(cdio_, t);
        if (start == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN || start <= previousLast ||
            last < start || leadOut == CDIO_INVALID_LSN || last >= leadOut)
            return BadTableOfContents;
        previousLast = last;
        if (cdio_get_track_format(cdio_, t) != TRACK_FORMAT_AUDIO)
            continue;
        tracks_.push_back({start, std::int64_t(last - start) + 1, length_});
        length_ += tracks_.back().sectors * kSectorFrames;
    }
    return tracks_.empty() ? NoAudioTrack : 0;
}

int CdDevice::openReader(bool image) {
    drive_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
    if (!drive_ || cdio_cddap_open(drive_) != 0)
        return CdReaderFailed;
    // Audio sectors are little-endian on every disc; left to guess from the samples, the
    // reader can take quiet or odd music for big-endian and swap it.
    drive_->bigendianp = 0;
    // An image has no scratches for paranoia to correct: it is read plainly.
    if (image)
        return 0;
    paranoia_ = cdio_paranoia_init(drive_);
    if (!paranoia_)
        return CdReaderFailed;
    cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    return 0;
}

AudioFormat CdDevice::format() const {
    return {kRate, 2};
}

std::int64_t CdDevice::lengthFrames() const {
    return length_;
}

std::size_t CdDevice::trackAt(std::int64_t frame) const {
    const auto after =
        std::upper_bound(tracks_.begin(), tracks_.end(), frame,
                         [](std::int64_t f, const Track& track) { return f < track.startFrame; });
    return std::size_t(std::max<std::ptrdiff_t>(after - tracks_.begin() - 1, 0));
}

std::int64_t CdDevice::prevFrame(std::int64_t frame) const {
    if (tracks_.empty())
        return 0;
    const std::size_t track = trackAt(frame);
    const std::int64_t start = tracks_[track].startFrame;
    if (frame - start < kBackFrames && track > 0)
        return tracks_[track - 1].startFrame;
    return start;
}

std::int64_t CdDevice::nextFrame(std::int64_t frame) const {
    if (tracks_.empty())
        return 0;
    const std::size_t track = trackAt(frame);
    return track + 1 < tracks_.size() ? tracks_[track + 1].startFrame : length_;
}

void CdDevice::seek(std::int64_t frame) {
    frame_ = std::clamp<std::int64_t>(frame, 0, length_);
    sectorFrom_ = kSectorFrames;
}

// Reads the sector frame_ lies in into sector_, from frame_'s place in it on.
int CdDevice::fillSector() {
    const Track& track = tracks_[trackAt(frame_)];
    const std::int64_t into = frame_ - track.startFrame;
    const auto sector = std::int32_t(track.firstSector + into / kSectorFrames);
    const bool read =
        paranoia_ ? readCorrected(sector) : cdio_cddap_read(drive_, sector_.data(), sector, 1) == 1;
    if (!read) {
        nextSector_ = -1;
        return cdio_get_media_changed(cdio_) == 1 ? int(DiscGone) : int(ReadFailed);
    }
    nextSector_ = sector + 1;
    sectorFrom_ = int(into % kSectorFrames);
    return 0;
}

bool CdDevice::readCorrected(std::int32_t sector) {
    if (sector != nextSector_)
        cdio_paranoia_seek(paranoia_, sector, SEEK_SET);
    // Paranoia retries for ever on a sector that is gone (a disc taken out): one plain read
    // first tells whether it is there at all.
    if (cdio_cddap_read(drive_, probe_.data(), sector, 1) != 1)
        return false;
    const std::int16_t* samples = cdio_paranoia_read_limited(paranoia_, nullptr, kRetries);
    if (!samples)
        return false;
    std::memcpy(sector_.data(), samples, kSectorBytes);
    return true;
}

int CdDevice::read(std::int16_t* out, int frames) {
    int written = 0;
    while (written < frames && frame_ < length_) {
        if (sectorFrom_ == kSectorFrames) {
            if (int error = fillSector())
                return written > 0 ? written : -error;
        }
        // A track ends on a sector boundary, so a sector never straddles two tracks.
        const int count = std::min(frames - written, kSectorFrames - sectorFrom_);
        std::memcpy(out + std::ptrdiff_t(written) * 2, sector_.data() + sectorFrom_ * 2,
                    std::size_t(count) * 2 * sizeof(std::int16_t));
        sectorFrom_ += count;
        frame_ += count;
        written += count;
    }
    return written;
}

} // namespace media
