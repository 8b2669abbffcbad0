#pragma once

namespace media {

// Error numbers of the CDAudio device (the engine's CD range, 60-79).
enum CdError : int {
    NoDrive = 60,             // no CD drive, or it cannot be opened
    NoDisc = 61,              // the drive is empty (or its tray open)
    NoAudioTrack = 62,        // a disc, but only data tracks on it
    BadImage = 63,            // a .cue libcdio cannot read
    ImageDataMissing = 64,    // no .bin beside the .cue, with its base name
    ImageSizeNotSectors = 65, // the .bin is not a whole number of 2352-byte sectors
    BadTableOfContents = 66,  // a track outside the disc, or tracks out of order or overlapping
    CdReaderFailed = 67,      // the audio reader (cdda/paranoia) could not be set up
    DiscGone = 68,            // the disc was taken out while playing
    // 69-79 free.
};

} // namespace media
