#include "multimedia_control.h"

#include "transport_button.h"

#include "media/errors.h"
#include "media/sdl_audio_output.h"
#include "media/transport.h"
#include "media/video/video_window.h"

#include <QFile>
#include <QResizeEvent>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace controls {

namespace {

media::AudioOutputFactory& outputFactory() {
    static media::AudioOutputFactory factory;
    return factory;
}

DeviceFactory& deviceFactory() {
    static DeviceFactory factory;
    return factory;
}

// The transport commands, by word; "Open" needs the control and is handled apart.
struct TransportCommand {
    const char* word;
    int (media::Transport::*run)();
};
constexpr TransportCommand transportCommands[] = {
    {"Play", &media::Transport::play},   {"Stop", &media::Transport::stop},
    {"Pause", &media::Transport::pause}, {"Prev", &media::Transport::prev},
    {"Next", &media::Transport::next},
};

bool sameWord(const QString& word, const char* command) {
    return word.compare(QLatin1String(command), Qt::CaseInsensitive) == 0;
}

// What the strip's buttons look at to know whether they can act.
struct Status {
    bool open;
    bool playing;
    bool paused;
    std::int64_t positionMs;
    std::int64_t lengthMs;
};

// The strip, left to right: each button's glyph, the command it sends, and when it can act.
struct StripButton {
    TransportButton::Glyph glyph;
    const char* command;
    bool (*canAct)(const Status&);
};
constexpr StripButton strip[] = {
    {TransportButton::Glyph::Previous, "Prev",
     [](const Status& s) { return s.open && (s.playing || s.positionMs > 0); }},
    {TransportButton::Glyph::Play, "Play", [](const Status& s) { return s.open && !s.playing; }},
    {TransportButton::Glyph::Stop, "Stop", [](const Status& s) { return s.playing || s.paused; }},
    {TransportButton::Glyph::Next, "Next",
     [](const Status& s) { return s.open && (s.playing || s.positionMs < s.lengthMs); }},
};

qint32 clampToInt32(std::int64_t value) {
    return static_cast<qint32>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<qint32>::max()));
}

// Asked at each open, so that a hook set after the control was made still applies.
std::unique_ptr<media::AudioOutput> makeOutput() {
    if (outputFactory())
        return outputFactory()();
    return std::make_unique<media::SdlAudioOutput>();
}

} // namespace

MultimediaControl::MultimediaControl(QWidget* parent)
    : QWidget(parent), m_transport(std::make_unique<media::Transport>(&makeOutput)) {
    static_assert(std::size(strip) == std::tuple_size_v<decltype(m_buttons)>);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i] = new TransportButton(strip[i].glyph, this);
        const char* word = strip[i].command;
        connect(m_buttons[i], &QAbstractButton::clicked, this, [this, word] {
            m_error = runCommand(QLatin1String(word));
            refreshButtons();
        });
    }
    connect(m_transport.get(), &media::Transport::done, this, &MultimediaControl::onDone);
    connect(m_transport.get(), &media::Transport::statusUpdate, this,
            &MultimediaControl::onStatusUpdate);
    connect(m_transport.get(), &media::Transport::failed, this, &MultimediaControl::onFailed);
    refreshButtons();
}

MultimediaControl::~MultimediaControl() {
    // No event may reach the window while it is being torn down; then silence the device and join
    // its threads before the movie window (a child) goes.
    m_transport->disconnect(this);
    m_transport->close();
}

void MultimediaControl::setCommand(const QString& word) {
    emit commandReceived(word);
    m_error = runCommand(word);
    refreshButtons();
}

int MultimediaControl::runCommand(const QString& word) {
    if (sameWord(word, "Open"))
        return openMedium();
    for (const TransportCommand& command : transportCommands) {
        if (sameWord(word, command.word))
            return (m_transport.get()->*command.run)();
    }
    return media::UnknownCommand;
}

int MultimediaControl::openMedium() {
    const DeviceType* type = findDeviceType(m_deviceType);
    if (!type) {
        // Like any failed open, it leaves nothing open.
        m_transport->close();
        return media::UnknownDeviceType;
    }
    std::unique_ptr<media::Device> device;
    if (deviceFactory())
        device = deviceFactory()(type->name);
    if (!device)
        device = type->make([this] { return movieWindow(); });
    const std::string path =
        type->playsDisc ? std::string() : QFile::encodeName(m_fileName).toStdString();
    return m_transport->open(std::move(device), path);
}

media::VideoWindow* MultimediaControl::movieWindow() {
    if (!m_movieWindow)
        m_movieWindow = new media::VideoWindow(this);
    return m_movieWindow;
}

qint32 MultimediaControl::length() const {
    return clampToInt32(m_transport->lengthMs());
}

qint32 MultimediaControl::position() const {
    return clampToInt32(m_transport->positionMs());
}

void MultimediaControl::setUpdateInterval(int ms) {
    m_transport->setUpdateInterval(std::max(0, ms));
}

int MultimediaControl::updateInterval() const {
    return m_transport->updateInterval();
}

media::AudioOutputFactory MultimediaControl::setOutputFactory(media::AudioOutputFactory factory) {
    return std::exchange(outputFactory(), std::move(factory));
}

DeviceFactory MultimediaControl::setDeviceFactory(DeviceFactory factory) {
    return std::exchange(deviceFactory(), std::move(factory));
}

// Each event handler settles the control's own state first and emits last: a handler may send a
// command, or even destroy the control.
void MultimediaControl::onDone() {
    refreshButtons();
    emit done();
}

void MultimediaControl::onStatusUpdate() {
    refreshButtons();
    emit statusUpdate();
}

void MultimediaControl::onFailed(int error) {
    m_error = error;
    refreshButtons();
}

void MultimediaControl::refreshButtons() {
    using State = media::Transport::State;
    const State state = m_transport->state();
    const Status status{state != State::NotOpen, state == State::Playing, state == State::Paused,
                        m_transport->positionMs(), m_transport->lengthMs()};
    TransportButton* first = nullptr;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setEnabled(strip[i].canAct(status));
        if (!first && m_buttons[i]->isEnabled())
            first = m_buttons[i];
    }
    // Focus given to the control (a label's access key) goes to its first button that can act;
    // Tab reaches the buttons themselves.
    setFocusProxy(first);
    setFocusPolicy(first ? Qt::ClickFocus : Qt::NoFocus);
}

void MultimediaControl::resizeEvent(QResizeEvent* event) {
    // Four equal buttons fill the box; the last takes what the division leaves.
    const int count = static_cast<int>(m_buttons.size());
    const int width = event->size().width() / count;
    for (int i = 0; i < count; ++i) {
        const int w = i + 1 == count ? event->size().width() - i * width : width;
        m_buttons[i]->setGeometry(i * width, 0, w, event->size().height());
    }
}

} // namespace controls
