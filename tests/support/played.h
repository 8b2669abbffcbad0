#pragma once

// Playing a medium through the transport, for the tests of the media library (header only:
// the support library itself does not link it).

#include "media/manual_clock_output.h"
#include "media/transport.h"
#include "support/mp3_writer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QString>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace support {

// What playing a medium to its end through the transport showed and sounded.
struct Played {
    std::int64_t lengthAtOpen = -1; // ms
    std::int64_t length = -1;       // ms, at the end
    std::int64_t position = -1;     // ms, at the end
    int done = 0;
    bool positionPastLength = false; // at any update on the way
    media::AudioFormat format;
    std::vector<std::int16_t> heard; // the frames played, without the silence after the end

    std::int64_t frames() const { return std::int64_t(heard.size()) / format.channels; }
};

// Opens `path` on `device` and plays it to its end through the transport, on a manual clock.
inline Played playToEnd(std::unique_ptr<media::Device> device, const std::string& path) {
    Played played;
    media::ManualClockOutput* clock = nullptr;
    media::Transport transport(media::ManualClockOutput::factory(clock));
    QSignalSpy done(&transport, &media::Transport::done);
    QObject::connect(&transport, &media::Transport::statusUpdate, [&] {
        played.positionPastLength |= transport.positionMs() > transport.lengthMs();
    });
    transport.setUpdateInterval(100);
    if (transport.open(std::move(device), path) != 0)
        return played;
    played.lengthAtOpen = transport.lengthMs();
    played.format = clock->format();
    clock->setCapture(true);
    transport.play();
    const int rate = played.format.sampleRate;
    while (transport.state() == media::Transport::State::Playing && clock->advance(rate) > 0)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    played.done = int(done.count());
    played.length = transport.lengthMs();
    played.position = transport.positionMs();
    played.heard = clock->captured();
    played.heard.resize(std::size_t(transport.playedFrames() * played.format.channels));
    return played;
}

// What a listener makes of a tone: how long every channel sounds (10 ms stretches whose every
// channel has a root mean square above 1000), and its pitch in each channel of each 50 ms
// that sounds all through, by its swings from above +2000 to below -2000 and back.
struct Listened {
    int soundingMs = 0;
    std::vector<double> pitches; // Hz
};

inline Listened listen(const std::vector<std::int16_t>& samples, media::AudioFormat format) {
    const auto channels = std::size_t(format.channels);
    const auto stretch = std::size_t(format.sampleRate / 100);
    const std::size_t frames = samples.size() / channels;
    auto at = [&](std::size_t frame, std::size_t c) {
        return double(samples[frame * channels + c]);
    };
    Listened heard;
    int run = 0; // stretches in a row that sound
    for (std::size_t from = 0; from + stretch <= frames; from += stretch) {
        bool all = true;
        for (std::size_t c = 0; c < channels; ++c) {
            double power = 0;
            for (std::size_t i = from; i < from + stretch; ++i)
                power += at(i, c) * at(i, c);
            all = all && std::sqrt(power / double(stretch)) > 1000;
        }
        heard.soundingMs += all ? 10 : 0;
        run = all ? run + 1 : 0;
        if (run < 5)
            continue;
        run = 0;
        const std::size_t start = from + stretch - 5 * stretch;
        for (std::size_t c = 0; c < channels; ++c) {
            // Timed from the first swing to the last, so a window reaching into silence counts.
            int swings = 0;
            std::size_t first = 0, last = 0;
            int side = 0; // +1 above +2000, -1 below -2000
            for (std::size_t i = start; i < from + stretch; ++i) {
                const int now = at(i, c) > 2000 ? 1 : at(i, c) < -2000 ? -1 : side;
                if (now != side && side != 0) {
                    first = swings++ == 0 ? i : first;
                    last = i;
                }
                side = now;
            }
            if (swings > 2)
                heard.pitches.push_back((swings - 1) / 2.0 * format.sampleRate /
                                        double(last - first));
        }
    }
    return heard;
}

// "" when `played` is the whole of `mp3` in the format of its first part, else what differs:
// one done, the position at the length at the end, all the frames heard, each at its own rate
// (give or take a rounded frame), and the tone in every channel all through each part (less
// the encoder's silent start and end) at its pitch.
inline QString playedWhole(const Played& played, const JoinedMp3& mp3) {
    if (played.done != 1)
        return QString("done %1 times").arg(played.done);
    if (played.position != played.length)
        return QString("at %1 ms of %2 at the end").arg(played.position).arg(played.length);
    const Mp3Part& first = mp3.parts().front();
    if (played.format != media::AudioFormat{first.rate, first.channels})
        return QString("played at %1 Hz in %2 channels")
            .arg(played.format.sampleRate)
            .arg(played.format.channels);
    const auto frames = double(played.heard.size() / std::size_t(first.channels));
    if (std::abs(frames - mp3.framesAt(first.rate)) > 1)
        return QString("%1 frames heard of %2").arg(frames).arg(mp3.framesAt(first.rate));
    int toneMs = 0;
    for (const Mp3Part& part : mp3.parts())
        toneMs += part.ms;
    const Listened heard = listen(played.heard, played.format);
    if (std::abs(heard.soundingMs - toneMs) > 20 * int(mp3.parts().size()))
        return QString("the tone sounds %1 ms of %2").arg(heard.soundingMs).arg(toneMs);
    for (double hz : heard.pitches)
        if (std::abs(hz - 440) > 30)
            return QString("the tone sounds at %1 Hz").arg(hz);
    return {};
}

} // namespace support
