// How fast the engine gets through media without a sound card: a ten-minute medium played to
// its end on the manual clock, and the open of a long wave file.
#include "media/manual_clock_output.h"
#include "media/transport.h"
#include "media/wave_device.h"
#include "support/wav_writer.h"

#include <QCoreApplication>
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

void openTenMinuteWave(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("long.wav").toStdString();
    support::writeToneWav(path, 44100, 2, 44100LL * 600);
    for (auto _ : state) {
        WaveDevice device;
        benchmark::DoNotOptimize(device.open(path));
    }
}
BENCHMARK(openTenMinuteWave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
