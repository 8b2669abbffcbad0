/*
 * Plays one medium on a Transport whose output is a manually stepped clock and aborts through
 * require() as soon as a rule of the transport breaks. playAndCheck opens the medium, connects
 * checks to the transport's signals, starts play, then repeatedly advances the clock and runs the
 * Qt event loop so that queued signals reach those checks. The scratch folder for input files is
 * made on the first scratchPath() call and shared by every run in the process.
 * LLVMFuzzerInitialize must run first: it makes the QCoreApplication that processEvents() needs
 * and mutes the libraries' logging.
 */
#include "play_check.h"

#include "media/device.h"
#include "media/manual_clock_output.h"
#include "media/transport.h"

#include <QCoreApplication>

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <fluidsynth.h>
extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {

namespace {

// Each step asks for at most this many frames, and less when the kMaxFrames budget has less left.
constexpr std::int64_t kStepFrames = 4096; // frames of time per step of the clock
constexpr int kUpdateMs = 25;              // often, so that many updates are checked

// A handler that drops every message, installed so libcdio prints nothing.
void ignoreCdioLog(cdio_log_level_t, const char*) {}

// The folder, made at the first use and removed when the process ends normally.
struct Scratch {
    std::string path;
    Scratch() {
        // mkdtemp replaces the XXXXXX in the string's own buffer, so after the call pattern holds
        // the made folder's path.
        std::string pattern = (std::filesystem::temp_directory_path() / "kavnor-fuzz-XXXXXX");
        require(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch folder");
        path = pattern;
    }
    ~Scratch() {
        // The error_code overload keeps a failed removal from throwing during process exit.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// What the transport reported during one play.
struct Events {
    // Counts of each signal seen, checked after the loop: exactly one done for a medium that ends
    // within the budget.
    int done = 0;
    int failed = 0;
    int updates = 0;
};

// The position is within the length. A length the file understated grows as reading passes it.
void checkTimes(const media::Transport& transport) {
    // Called at every signal and at the end. An empty medium passes with length 0 and position 0.
    const std::int64_t length = transport.lengthMs();
    const std::int64_t position = transport.positionMs();
    require(length >= 0, "the length went below 0");
    require(position >= 0 && position <= length, "the position is past the length");
}

} // namespace

std::string scratchPath(const std::string& name) {
    // A function-local static, so the folder is made once, on first use, and removed at normal
    // exit.
    static Scratch scratch;
    return scratch.path + "/" + name;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    // trunc replaces any earlier input of the same name; the stream state after the write decides
    // whether to abort.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    require(bool(file), "cannot write the input file");
}

void require(bool rule, const char* what) {
    if (rule)
        return;
    std::fprintf(stderr, "rule broken: %s\n", what);
    // abort() skips static destructors, so a broken rule leaves the scratch folder behind.
    std::abort();
}

void playAndCheck(std::unique_ptr<media::Device> device, const std::string& path,
                  const std::function<void()>& eachStep) {
    using State = media::Transport::State;
    // clock is dereferenced only in the play loop and after it, never before play() is called.
    media::ManualClockOutput* clock = nullptr;
    media::Transport transport(media::ManualClockOutput::factory(clock));
    transport.setUpdateInterval(kUpdateMs);
    // A refused open passes as long as nothing is left open; only an accepted medium is played.
    if (transport.open(std::move(device), path) != 0) {
        require(transport.state() == State::NotOpen, "a failed open left something open");
        return;
    }
    require(transport.state() == State::Stopped && transport.positionMs() == 0,
            "an open medium is not stopped at 0");
    checkTimes(transport);

    Events events;
    // Connected only after a successful open, so only signals from play are counted. The lambdas
    // capture events and transport by reference, and both outlive every processEvents() call in
    // this function.
    QObject::connect(&transport, &media::Transport::statusUpdate, [&] {
        ++events.updates;
        checkTimes(transport);
    });
    QObject::connect(&transport, &media::Transport::failed, [&](int error) {
        require(error > 0, "a failure without an error number");
        ++events.failed;
        checkTimes(transport);
    });
    QObject::connect(&transport, &media::Transport::done, [&] {
        ++events.done;
        checkTimes(transport);
        require(transport.state() == State::Stopped, "done while not stopped");
        // Only a failure cuts a play short of the end.
        require(events.failed > 0 || transport.positionMs() == transport.lengthMs(),
                "done before the end without a failure");
    });

    transport.play();
    std::int64_t advanced = 0;
    // With kMaxFrames 262144 and full 4096-frame steps, this runs at most 64 steps.
    while (transport.state() == State::Playing && advanced < kMaxFrames) {
        const std::int64_t pulled = clock->advance(std::min(kStepFrames, kMaxFrames - advanced));
        require(pulled > 0, "the clock stands still while playing");
        advanced += pulled;
        // Queued signals from the transport are delivered here, so the connected checks run
        // between steps.
        QCoreApplication::processEvents();
        require(transport.playedFrames() <= clock->pulledFrames(),
                "more frames played than reached the output");
        if (eachStep)
            eachStep();
    }
    // Delivers signals raised during the last step before the end state is judged.
    QCoreApplication::processEvents();
    if (transport.state() == State::Playing) {
        // Longer than we play: the rules held up to here.
        require(events.done == 0, "done while still playing");
        transport.stop();
        QCoreApplication::processEvents();
        checkTimes(transport);
        return;
    }
    // The medium ended within the budget, so done must have come exactly once.
    require(events.done == 1, "playing stopped without exactly one done");
    // Time passing after the end brings nothing more.
    clock->advance(kStepFrames);
    QCoreApplication::processEvents();
    require(events.done == 1, "a second done after the end");
    checkTimes(transport);
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // A static pointer that is never deleted, so the application lives for the whole process; argc
    // is passed by reference, as QCoreApplication requires.
    static QCoreApplication* app = new QCoreApplication(*argc, *argv);
    (void)app;
    av_log_set_level(AV_LOG_QUIET);
    // A null function for every fluidsynth level removes its log output.
    for (int level = 0; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
    cdio_log_set_handler(fuzz::ignoreCdioLog);
    return 0;
}
