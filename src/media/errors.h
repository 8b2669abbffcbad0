#pragma once

namespace media {

// Error numbers of the engine. 0 is success; every failure has its own number > 0.
// Ranges: 1-19 commands and files, 20-39 wave, 40-59 MIDI, 60-79 CD, 80-99 movie.
enum Error : int {
    NoError = 0,

    // Commands and files, shared by every device.
    UnknownCommand = 1,    // a command word the control does not know
    UnknownDeviceType = 2, // a device type the engine does not have
    NotOpen = 3,           // a transport command with no medium open
    FileNotFound = 4,
    NotAFile = 5,          // a directory or other non-regular file
    FileUnreadable = 6,    // exists but cannot be read (permissions, I/O error)
    EmptyFile = 7,         // 0 bytes
    NoAudioOutput = 8,     // no sound device or server could be opened
    NoDecoder = 9,         // the codec inside is one FFmpeg cannot decode
    ReadFailed = 10,       // a read or decode failure while playing
    // 11-19 free.
};

} // namespace media
