// Real playback, one medium per process so that getrusage sees nothing else: the medium is
// opened through the engine with its SDL output (SDL_AUDIODRIVER=dummy pulls in real time),
// played for a number of seconds, movies into the movie window, and the cost printed as one
// line of key=value pairs. bench/compare-playback drives it for two builds side by side.
//
//   bench_playback play wave|midi|avi FILE SECONDS [FPS [LEAD]]   play it; FPS for movies'
//                                          drops; costs counted after LEAD s of playing
//   bench_playback fluid FILE SECONDS [LEAD]   a MIDI file through FluidSynth's own player
//   bench_playback open wave|midi|avi FILE [COUNT]      how long Open takes
//   bench_playback write-midi FILE SECONDS     writes the busy MIDI file it plays
#include "playback_fluid.h"
#include "playback_midi.h"
#include "playback_usage.h"

#include "media/avi_device.h"
#include "media/sequencer_device.h"
#include "media/transport.h"
#include "media/video/video_window.h"
#include "media/wave_device.h"
#include "support/avi_writer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

enum class Kind { Wave, Midi, Avi, Unknown };

Kind kindOf(const char* name) {
    if (std::strcmp(name, "wave") == 0)
        return Kind::Wave;
    if (std::strcmp(name, "midi") == 0)
        return Kind::Midi;
    if (std::strcmp(name, "avi") == 0)
        return Kind::Avi;
    return Kind::Unknown;
}

std::unique_ptr<media::Device> makeDevice(Kind kind, media::VideoSink* sink) {
    switch (kind) {
    case Kind::Wave:
        return std::make_unique<media::WaveDevice>();
    case Kind::Midi:
        return std::make_unique<media::SequencerDevice>(media::defaultSoundFont());
    case Kind::Avi:
        return std::make_unique<media::AviDevice>(sink);
    case Kind::Unknown:
        break;
    }
    return nullptr;
}

// Movies need widgets; sound alone is measured without them, as the engine runs.
std::unique_ptr<QCoreApplication> makeApplication(Kind kind, int& argc, char** argv) {
    if (kind == Kind::Avi)
        return std::make_unique<QApplication>(argc, argv);
    return std::make_unique<QCoreApplication>(argc, argv);
}

void printCost(const bench::Usage& cost) {
    std::printf("cpu_s=%.3f user_s=%.3f sys_s=%.3f wakeups=%lld preemptions=%lld", cost.cpuS(),
                cost.userS, cost.systemS, static_cast<long long>(cost.wakeups),
                static_cast<long long>(cost.preemptions));
}

// Frames of a movie skipped on the way: every frame due up to the last one shown that never
// went on show. What is due after the last one shown is still on its way, since the picture
// follows the sound as it is heard, some way behind what has been handed to the output.
struct FrameCount {
    std::set<qint64> presented; // ms of every frame shown
    int fps = 0;

    void report() const {
        if (fps <= 0)
            return;
        const std::int64_t last = presented.empty() ? -1 : *presented.rbegin(); // ms
        const std::int64_t due = last < 0 ? 0 : (last * fps + 500) / 1000 + 1;  // frame times round
        const auto shown = std::int64_t(presented.size());
        std::printf(" frames_due=%lld frames_shown=%lld dropped=%lld", static_cast<long long>(due),
                    static_cast<long long>(shown),
                    static_cast<long long>(std::max<std::int64_t>(0, due - shown)));
    }
};

// Runs the event loop for `seconds` s.
void runFor(int seconds) {
    if (seconds <= 0)
        return;
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    qApp->exec();
}

int play(Kind kind, const std::string& path, int seconds, int fps, int leadS) {
    std::unique_ptr<media::VideoWindow> window;
    FrameCount frames;
    frames.fps = fps;
    if (kind == Kind::Avi) {
        window = std::make_unique<media::VideoWindow>(nullptr);
        QObject::connect(window.get(), &media::VideoWindow::framePresented, window.get(),
                         [&frames](qint64 ms) { frames.presented.insert(ms); });
    }
    media::Transport transport; // SDL's output
    int failure = 0;
    QObject::connect(&transport, &media::Transport::failed, &transport,
                     [&failure](int error) { failure = error; });
    // As the wave and MIDI players set it; the movie player leaves it off.
    if (kind != Kind::Avi)
        transport.setUpdateInterval(250);
    QElapsedTimer opening;
    opening.start();
    if (int error = transport.open(makeDevice(kind, window.get()), path)) {
        std::fprintf(stderr, "cannot open %s: error %d\n", path.c_str(), error);
        return 1;
    }
    const double openMs = double(opening.nsecsElapsed()) / 1e6;

    transport.play();
    runFor(leadS);
    const bench::Usage before = bench::Usage::now();
    const std::int64_t startMs = transport.positionMs();
    runFor(seconds);
    const bench::Usage cost = bench::Usage::now() - before;
    const std::int64_t positionMs = transport.positionMs();
    transport.stop();
    transport.close();

    printCost(cost);
    std::printf(" position_ms=%lld window_ms=%lld open_ms=%.1f failed=%d",
                static_cast<long long>(positionMs), static_cast<long long>(positionMs - startMs),
                openMs, failure);
    frames.report();
    std::printf("\n");
    return failure == 0 ? 0 : 1;
}

int timeOpen(Kind kind, const std::string& path, int count) {
    std::unique_ptr<media::VideoWindow> window;
    if (kind == Kind::Avi)
        window = std::make_unique<media::VideoWindow>(nullptr);
    media::Transport transport;
    std::vector<double> times; // ms
    for (int i = 0; i < count; ++i) {
        auto device = makeDevice(kind, window.get());
        QElapsedTimer opening;
        opening.start();
        const int error = transport.open(std::move(device), path);
        times.push_back(double(opening.nsecsElapsed()) / 1e6);
        transport.close();
        if (error) {
            std::fprintf(stderr, "cannot open %s: error %d\n", path.c_str(), error);
            return 1;
        }
    }
    // The first open of a process also starts SDL (and for MIDI loads the SoundFont).
    const double first = times.front();
    std::sort(times.begin(), times.end());
    std::printf("open_first_ms=%.1f open_median_ms=%.1f\n", first, times[times.size() / 2]);
    return 0;
}

int playFluid(const std::string& path, int seconds, int leadS) {
    bench::Usage cost;
    double windowMs = 0;
    std::string error;
    if (bench::playWithFluidSynth(path, seconds, leadS, cost, windowMs, error) != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    printCost(cost);
    std::printf(" window_ms=%.0f\n", windowMs);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: bench_playback play wave|midi|avi FILE SECONDS [FPS [LEAD]]\n"
                         "       bench_playback fluid FILE SECONDS [LEAD]\n"
                         "       bench_playback open wave|midi|avi FILE [COUNT]\n"
                         "       bench_playback write-midi FILE SECONDS\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    support::quietFfmpegLog(); // FFmpeg's warnings about the generated files are no news
    if (args.size() >= 3 && args[0] == "write-midi")
        return bench::writeBusyMidi(args[1], std::stoi(args[2])) ? 0 : 1;
    if (args.size() >= 3 && args[0] == "fluid")
        return playFluid(args[1], std::stoi(args[2]), args.size() >= 4 ? std::stoi(args[3]) : 0);
    if (args.size() < 3)
        return usage();
    const Kind kind = kindOf(args[1].c_str());
    if (kind == Kind::Unknown)
        return usage();
    auto app = makeApplication(kind, argc, argv);
    if (args[0] == "play" && args.size() >= 4)
        return play(kind, args[2], std::stoi(args[3]), args.size() >= 5 ? std::stoi(args[4]) : 0,
                    args.size() >= 6 ? std::stoi(args[5]) : 0);
    if (args[0] == "open")
        return timeOpen(kind, args[2], args.size() >= 4 ? std::stoi(args[3]) : 5);
    return usage();
}
