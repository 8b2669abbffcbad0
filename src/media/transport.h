#pragma once

#include "audio_output.h"
#include "device.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

namespace media {

// The one transport state machine every device shares: not open, stopped, playing, paused.
// Drives the device through a play feed (which owns it: a producer thread that reads ahead into
// a lock-free ring buffer) and owns the audio output whose callback copies from that buffer and
// counts the frames that reached it.
//
// Threads: every member is called on the owner's thread (the thread the Transport lives in);
// signals are delivered there as queued signals. playedFrames() may be read from any thread.
// Every command returns 0 or an error number; nothing is thrown. Commands with nothing open
// return NotOpen. A signal handler may issue any command, close the transport or delete it.
//
// No command waits for the device: each takes effect at once (the output falls silent, the state
// and position are those asked for) and the producer carries it out when the device answers,
// however slow it is. The medium fails only when the device reports an error or one call has not
// returned within the stuck limit: the transport then stops, emits failed() and, when a play was
// cut short, done(). Closing leaves a producer still in a device call to free the device once the
// call returns.
class Transport : public QObject {
    Q_OBJECT
public:
    enum class State { NotOpen, Stopped, Playing, Paused };

    // `outputs` makes the sink at each open: SDL by default, the manual clock in tests.
    explicit Transport(AudioOutputFactory outputs = {}, QObject* parent = nullptr);
    ~Transport() override; // closes: stops the output, joins the producer, frees the device

    // Closes whatever is open, then opens `device` on `path`. Returns with the medium ready
    // (length known, stopped at 0) or an error number, in which case nothing is open: the
    // device's own, UnknownDeviceType for no device, NoAudioOutput when the factory gives no
    // sink, the sink cannot open or the device reports a format without samples.
    int open(std::unique_ptr<Device> device, const std::string& path);
    // From the current position. At the end of the data it plays nothing and reports the end
    // again (done). After a read error the medium is read again from where it failed.
    int play();
    int stop();  // stops where it is
    int pause(); // pauses where it is (while playing; otherwise nothing changes)
    // To the device's previous / next point (the beginning or end; a CD's tracks). Playing
    // goes on from there; stopped or paused, the next play starts there.
    int prev();
    int next();
    void close(); // nothing open afterwards; no signal of the closed medium arrives later

    State state() const;
    // ms; 0 when nothing is open. A length the file did not state exactly follows reading and
    // the device's own measuring; once playing finds the end of the data, it is that.
    std::int64_t lengthMs() const;
    std::int64_t positionMs() const;   // ms; equals lengthMs() once playing reached the end
    std::int64_t playedFrames() const; // frames; any thread
    const Device* device() const;
    // The sink the factory made for the open medium (tests reach their manual clock through
    // it); null when nothing is open. Owned by the transport.
    AudioOutput* output() const;

    // Played time between statusUpdate signals, ms, counted from each play; 0 turns them
    // off, the one on stopping included.
    void setUpdateInterval(int ms);
    int updateInterval() const;
    // ms one device call may take before the medium fails (PlayFeed::kStuckMs); tests shorten it.
    void setStuckLimit(int ms);

signals:
    // Playing reached the end (position == length; the state is then Stopped), once per play;
    // also when a play fails mid-medium (then failed() comes first).
    void done();
    // Once for every update interval of played time while playing, and once when playing
    // stops, pauses or ends.
    void statusUpdate();
    // The medium failed (read error, disc gone, a device call stuck); playing has stopped. Never
    // dropped by a later command.
    void failed(int error);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace media
