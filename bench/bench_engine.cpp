// How fast the engine gets through media without a sound card: a ten-minute medium played to
// its end on the manual clock, and the open of long files, which should stay within 50 ms also
// where the length has to be measured (an MP3 wave from a pipe, an AVI without an index).
#include "media/avi_device.h"
#include "media/manual_clock_output.h"
#include "media/transport.h"
#include "media/wave_device.h"
#include "support/avi_edit.h"
#include "support/avi_writer.h"
#include "support/wav_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace media;

namespace {

// Silence, as fast as the producer can be asked for it.
class SilentDevice : public Device {
public:
    explicit SilentDevice(std::int64_t frames) : frames_(frames) {}
    int open(const std::string&) override { return 0; }
    AudioFormat format() const override { return {44100, 2}; }
    std::int64_t lengthFrames() const override { return frames_; }
    void seek(std::int64_t frame) override { at_ = frame; }
    int read(std::int16_t* out, int frames) override {
        const int n = int(std::min<std::int64_t>(frames, frames_ - at_));
        std::fill(out, out + 2 * n, std::int16_t(0));
        at_ += n;
        return n;
    }

private:
    std::int64_t frames_;
    std::int64_t at_ = 0;
};

void tenMinutesOnTheManualClock(benchmark::State& state) {
    const std::int64_t frames = 44100LL * 600;
    for (auto _ : state) {
        ManualClockOutput* clock = nullptr;
        Transport transport(ManualClockOutput::factory(clock));
        transport.open(std::make_unique<SilentDevice>(frames), "");
        transport.play();
        clock->advance(frames);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(transport.positionMs());
    }
}
BENCHMARK(tenMinutesOnTheManualClock)->Unit(benchmark::kMillisecond);

// Opens and closes `path` with a new device each time round.
template <typename OpenedDevice>
void openRepeatedly(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        OpenedDevice device;
        benchmark::DoNotOptimize(device.open(path));
    }
}

void openTenMinuteWave(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("long.wav").toStdString();
    support::writeToneWav(path, 44100, 2, 44100LL * 600);
    openRepeatedly<WaveDevice>(state, path);
}
BENCHMARK(openTenMinuteWave)->Unit(benchmark::kMillisecond);

// Open and close: closing stops the measuring of the length that open started.
void openTenMinutePipedVbrMp3Wave(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("piped.wav").toStdString();
    const auto tone = support::toneSamples(22050, 2, 22050LL * 600);
    if (const std::string error = support::encodeWav(path, "libmp3lame", 22050, 2, tone, true, 2);
        !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    openRepeatedly<WaveDevice>(state, path);
}
BENCHMARK(openTenMinutePipedVbrMp3Wave)->Unit(benchmark::kMillisecond);

void openTenMinuteAviWithoutIndexOrCounts(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("capture.avi");
    support::AviMovie movie;
    movie.frames = 20 * 600;
    if (const std::string error = support::writeAvi(path.toStdString(), movie); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        state.SkipWithError("cannot rewrite the movie");
        return;
    }
    const QByteArray capture = support::aviMiscounted(file.readAll(), 0, 1);
    file.resize(0);
    file.seek(0);
    file.write(capture);
    file.close();
    openRepeatedly<AviDevice>(state, path.toStdString());
}
BENCHMARK(openTenMinuteAviWithoutIndexOrCounts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
