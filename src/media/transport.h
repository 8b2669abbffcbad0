#pragma once

#include "audio_output.h"
#include "device.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

namespace media {

// The one transport state machine every device shares: not open, stopped, playing, paused.
// Owns the device, a producer thread that reads ahead into a lock-free ring buffer, and the
// audio output whose callback copies from that buffer and counts the frames that reached it.
//
// Threads: every member is called on the owner's thread (the thread the Transport lives in);
// signals are delivered there as queued signals. playedFrames() may be read from any thread.
// Every command is synchronous from the caller's view and returns 0 or an error number;
// nothing is thrown. Commands with nothing open return NotOpen. A signal handler may issue any
// command, close the transport or delete it.
//
// No command waits on the device for much more than PlayFeed::kStuckMs: one that finds the
// producer stuck in a device call returns ReadFailed, and the medium fails as on a read error
// (stopped; failed(), then done() if a play was cut short). Closing then leaves the producer to
// free the device once the call returns.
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
    // From the current position. At the end it plays nothing and reports the end again
    // (done). After a failure the medium is read again from where it failed.
    int play();
    int stop();  // stops where it is
    int pause(); // pauses where it is (while playing; otherwise nothing changes)
    // To the device's previous / next point (the beginning or end; a CD's tracks). Playing
    // goes on from there; stopped or paused, the next play starts there.
    int prev();
    int next();
    void close(); // nothing open afterwards; no signal of the closed medium arrives later

    State state() const;
    std::int64_t lengthMs() const;     // ms; 0 when nothing is open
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

signals:
    // Playing reached the end (position == length; the state is then Stopped), once per play;
    // also when a play fails mid-medium (then failed() comes first).
    void done();
    // Once for every update interval of played time while playing, and once when playing
    // stops, pauses or ends.
    void statusUpdate();
    // The medium failed (read error, disc gone, a device call stuck); playing has stopped.
    void failed(int error);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace media
