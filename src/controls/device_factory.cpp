/*
 * Maps device type names to the engine devices that the multimedia control opens, and builds a
 * factory for tests. findDeviceType matches a name case-insensitively against a fixed table whose
 * entries each carry a maker. Only the movie maker calls the video sink source, so a movie window
 * is asked for only when an AVIVideo device is made. discImageDevices returns a factory that wraps
 * a fresh CD device in a forwarding wrapper pinned to the cue path, and that returns null for any
 * other type.
 */
#include "device_factory.h"

#include "media/avi_device.h"
#include "media/cd_device.h"
#include "media/sequencer_device.h"
#include "media/wave_device.h"

namespace controls {

namespace {

std::unique_ptr<media::Device> makeWave(const VideoSinkSource&) {
    return std::make_unique<media::WaveDevice>();
}

std::unique_ptr<media::Device> makeSequencer(const VideoSinkSource&) {
    return std::make_unique<media::SequencerDevice>();
}

std::unique_ptr<media::Device> makeDisc(const VideoSinkSource&) {
    return std::make_unique<media::CdDevice>();
}

std::unique_ptr<media::Device> makeMovie(const VideoSinkSource& video) {
    return std::make_unique<media::AviDevice>(video());
}

// The device types of the Media Control Interface that the players use.
constexpr DeviceType deviceTypes[] = {
    {"WaveAudio", false, makeWave},
    {"Sequencer", false, makeSequencer},
    {"CDAudio", true, makeDisc},
    {"AVIVideo", false, makeMovie},
};

// A device that opens a path of its own whatever it is asked to open: a disc image standing in
// for the drive.
class PinnedPathDevice : public media::Device {
public:
    // Owns the wrapped device. Every override forwards unchanged except open, which passes m_path
    // in place of whatever path it is given.
    PinnedPathDevice(std::unique_ptr<media::Device> inner, std::string path)
        : m_inner(std::move(inner)), m_path(std::move(path)) {}

    int open(const std::string&) override { return m_inner->open(m_path); }
    media::AudioFormat format() const override { return m_inner->format(); }
    std::int64_t lengthFrames() const override { return m_inner->lengthFrames(); }
    std::int64_t lengthMs() const override { return m_inner->lengthMs(); }
    void seek(std::int64_t frame) override { m_inner->seek(frame); }
    int read(std::int16_t* out, int frames) override { return m_inner->read(out, frames); }
    std::int64_t prevFrame(std::int64_t frame) const override { return m_inner->prevFrame(frame); }
    std::int64_t nextFrame(std::int64_t frame) const override { return m_inner->nextFrame(frame); }
    void attachClock(const media::Clock* clock) override { m_inner->attachClock(clock); }
    void transition(Transition what, std::int64_t frame) override {
        m_inner->transition(what, frame);
    }

private:
    std::unique_ptr<media::Device> m_inner;
    std::string m_path;
};

} // namespace

const DeviceType* findDeviceType(const QString& name) {
    for (const DeviceType& type : deviceTypes) {
        // Both "cdaudio" and "CDAUDIO" find the CDAudio entry. The returned pointer points into a
        // namespace-scope constant table, so it stays valid for the program's life.
        if (name.compare(QLatin1String(type.name), Qt::CaseInsensitive) == 0)
            return &type;
    }
    return nullptr;
}

DeviceFactory discImageDevices(const std::string& cuePath) {
    return [cuePath](const QString& type) -> std::unique_ptr<media::Device> {
        // Unlike findDeviceType, this comparison is exact, so only the canonical spelling the
        // control passes gets the disc image.
        if (type != QLatin1String("CDAudio"))
            return nullptr;
        return std::make_unique<PinnedPathDevice>(std::make_unique<media::CdDevice>(), cuePath);
    };
}

} // namespace controls
