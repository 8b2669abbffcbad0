#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace media {
class Device;
class VideoSink;
} // namespace media

namespace controls {

// Makes the engine device for a canonical device type name ("WaveAudio", ...); may return null.
using DeviceFactory = std::function<std::unique_ptr<media::Device>(const QString& type)>;

// Hands out the movie window an "AVIVideo" device paints into; asked only when one is made.
using VideoSinkSource = std::function<media::VideoSink*()>;

// A device type the multimedia control knows.
struct DeviceType {
    const char* name; // canonical spelling
    bool playsDisc;   // opens the disc in the drive and ignores the file name
    std::unique_ptr<media::Device> (*make)(const VideoSinkSource& video);
};

// The device type `name` names, matched without regard to letter case; null when none.
const DeviceType* findDeviceType(const QString& name);

// For tests: a factory whose "CDAudio" device reads the BIN/CUE image at `cuePath` (with the .bin
// of the same base name beside it) as the disc in the drive. It leaves every other type to the
// real devices.
DeviceFactory discImageDevices(const std::string& cuePath);

} // namespace controls
