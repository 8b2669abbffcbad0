#pragma once

#include "device_factory.h"

#include "media/audio_output.h"

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

namespace media {
class Transport;
class VideoWindow;
} // namespace media

namespace controls {

class TransportButton;

// The multimedia control: a strip of four transport buttons (previous "<|", play ">", stop, next
// "|>") over one engine device, filling its box. The players drive it through the typed members
// below; Member and Event give each one's dispatch identifier, so that the window definitions map
// onto them.
//
// Commands are synchronous: setCommand() returns with the command carried out and errorNumber()
// set; a failing command raises nothing. Events come from the event loop, never from inside a
// command, and a handler may send a further command (the players send "Prev" from done()). Hidden,
// the control plays and raises its events all the same.
//
// Threads: GUI thread only. Ownership: owns its transport, the open device and the movie window (a
// top-level window of its own, made at the first "AVIVideo" open). Destroying the control stops and
// closes the device first: nothing sounds, and no engine thread outlives it but one still caught
// in a device call, which frees the device as the call returns.
class MultimediaControl : public QWidget {
    Q_OBJECT
public:
    // Dispatch identifiers of the members.
    enum class Member : int {
        DeviceType = 1,      // setDeviceType(), deviceType()
        FileName = 2,        // setFileName(), fileName()
        ErrorNumber = 11,    // errorNumber()
        Command = 12,        // setCommand()
        Length = 20,         // length()
        Position = 23,       // position()
        UpdateInterval = 30, // setUpdateInterval(), updateInterval()
    };
    // Dispatch identifiers of the events.
    enum class Event : int {
        Done = 1,         // done()
        StatusUpdate = 2, // statusUpdate()
    };

    explicit MultimediaControl(QWidget* parent = nullptr);
    ~MultimediaControl() override;

    // Kept as written; "WaveAudio", "Sequencer", "CDAudio" or "AVIVideo" in any letter case chooses
    // the device of the next "Open".
    void setDeviceType(const QString& type) { m_deviceType = type; }
    QString deviceType() const { return m_deviceType; }

    // Kept and read back exactly as written; the next "Open" opens this file ("CDAudio" ignores it
    // and opens the disc in the drive).
    void setFileName(const QString& path) { m_fileName = path; }
    QString fileName() const { return m_fileName; }

    // Carries out "Open", "Play", "Stop", "Pause", "Prev" or "Next", in any letter case. Another
    // word sets media::UnknownCommand. Emits commandReceived(word) first.
    void setCommand(const QString& word);

    // Of the last command: 0 when it succeeded, an engine error number (media/errors.h) when it
    // failed. A medium failing while it plays sets it as well.
    int errorNumber() const { return m_error; }

    qint32 length() const;   // ms; 0 when nothing is open
    qint32 position() const; // ms; equals length() once playing has reached the end

    // Played time between statusUpdate() events, ms; 0 (the start) turns them off.
    void setUpdateInterval(int ms);
    int updateInterval() const;

    // Process-wide engine hooks, for tests of the control and of the windows that create it. Each
    // returns the hook it replaces; an empty function restores the default.
    //
    // Makes the audio output of each open (default: SDL).
    static media::AudioOutputFactory setOutputFactory(media::AudioOutputFactory factory);
    // Makes the device of each "Open" (default: the real devices). Asked with the canonical type
    // name; a null result leaves that type to the real devices.
    static DeviceFactory setDeviceFactory(DeviceFactory factory);

signals:
    // Event 1: playing reached the end (position() == length() by then), once per play; also when a
    // play ends early because the medium failed.
    void done();
    // Event 2: every update interval of played time while a medium plays, and once when playing
    // stops.
    void statusUpdate();
    // Every word written to setCommand(), before it is carried out. The strip's own buttons do not
    // emit it.
    void commandReceived(const QString& word);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int runCommand(const QString& word);
    int openMedium();
    media::VideoWindow* movieWindow();
    void onDone();
    void onStatusUpdate();
    void onFailed(int error);
    void refreshButtons();

    std::unique_ptr<media::Transport> m_transport;
    std::array<TransportButton*, 4> m_buttons{}; // children, in strip order
    media::VideoWindow* m_movieWindow = nullptr; // child top-level window, made on demand
    QString m_deviceType;
    QString m_fileName;
    int m_error = 0;
};

} // namespace controls
