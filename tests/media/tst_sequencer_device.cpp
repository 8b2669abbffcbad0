#include "media/errors.h"
#include "media/manual_clock_output.h"
#include "media/midi_errors.h"
#include "media/sequencer_device.h"
#include "media/transport.h"
#include "support/midi_writer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace media;
using support::Bytes;
using support::MidiTrack;

namespace {

const char* const kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// 480 ticks to the quarter: a beat at 500 ms, then the tempo doubles; the last end-of-track
// is at tick 1000: 500 + 250 + 40 * 250000 / 480 µs = 770.83 ms, so 771 ms.
// The second note still sounds at the end.
Bytes twoTracksWithTempoChange() {
    return support::midiFile(
        1, 480,
        {MidiTrack().tempo(0, 500000).tempo(480, 250000).end(480), MidiTrack()
                                                                       .program(0, 0, 0)
                                                                       .noteOn(0, 0, 60, 110)
                                                                       .noteOff(480, 0, 60)
                                                                       .noteOn(0, 0, 67, 110)
                                                                       .end(520)});
}

std::vector<std::int16_t> readAll(Device& device, int chunk = 1000) {
    std::vector<std::int16_t> samples;
    std::vector<std::int16_t> buffer(std::size_t(chunk) * 2);
    for (;;) {
        const int got = device.read(buffer.data(), chunk);
        if (got <= 0)
            break;
        samples.insert(samples.end(), buffer.begin(), buffer.begin() + got * 2);
    }
    return samples;
}

int peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int most = 0;
    for (std::size_t i = from; i < to && i < samples.size(); ++i)
        most = std::max(most, std::abs(int(samples[i])));
    return most;
}

} // namespace

class TestSequencerDevice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lengthComesFromTheTempoMap();
    void playsToTheLastEventAndFadesOut();
    void opensFilesOfEveryShape_data();
    void opensFilesOfEveryShape();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void refusesMissingSoundFonts_data();
    void refusesMissingSoundFonts();
    void seekStrikesTheNextNoteAndKeepsPrograms();
    void reusesTheLoadedSoundFont();
    void transportEndsAtTheLengthWithOneDone();

private:
    std::string write(const char* name, const Bytes& bytes);
    QTemporaryDir dir_;
};

void TestSequencerDevice::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(std::filesystem::exists(kSoundFont));
}

std::string TestSequencerDevice::write(const char* name, const Bytes& bytes) {
    const std::string path = dir_.filePath(name).toStdString();
    if (!support::writeBytes(path, bytes))
        qFatal("cannot write %s", path.c_str());
    return path;
}

void TestSequencerDevice::lengthComesFromTheTempoMap() {
    SequencerDevice device(kSoundFont);
    QCOMPARE(device.open(write("tempo.mid", twoTracksWithTempoChange())), 0);
    QCOMPARE(device.format(), (AudioFormat{44100, 2}));
    QCOMPARE(device.lengthMs(), 771);
    QCOMPARE(device.lengthFrames(), msToFrames(771, 44100));
    QCOMPARE(framesToMs(device.lengthFrames(), 44100), 771);
}

void TestSequencerDevice::playsToTheLastEventAndFadesOut() {
    SequencerDevice device(kSoundFont);
    QCOMPARE(device.open(write("tempo.mid", twoTracksWithTempoChange())), 0);
    const std::vector<std::int16_t> samples = readAll(device, 997);
    QCOMPARE(std::int64_t(samples.size()), device.lengthFrames() * 2);
    std::int16_t buffer[64];
    QCOMPARE(device.read(buffer, 32), 0);

    // Both notes are heard; the held one fades to silence over the last frames.
    const std::size_t end = samples.size();
    QVERIFY(peak(samples, 2 * 4410, 2 * 17640) > 300);
    QVERIFY(peak(samples, 2 * 22050 + 2 * 4410, end - 2 * 2205) > 300);
    QVERIFY(peak(samples, end - 2 * 40, end) < 100);
    QCOMPARE(samples[end - 1], std::int16_t(0));
    QCOMPARE(samples[end - 2], std::int16_t(0));
}

void TestSequencerDevice::opensFilesOfEveryShape_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<std::int64_t>("lengthMs");
    QTest::newRow("rmid") << support::rmidFile(twoTracksWithTempoChange()) << std::int64_t(771);
    // 96 ticks at 250000 µs, then 96 at the default 500000 µs again.
    QTest::newRow("format 2")
        << support::midiFile(
               2, 96,
               {MidiTrack().tempo(0, 250000).noteOn(0, 0, 60, 90).noteOff(96, 0, 60).end(),
                MidiTrack().noteOn(0, 0, 62, 90).noteOff(96, 0, 62).end()})
        << std::int64_t(750);
    // Damaged files as other players take them: 96 ticks at the default tempo.
    const MidiTrack unended = MidiTrack().noteOn(0, 0, 60, 90).noteOff(96, 0, 60);
    QTest::newRow("no end of track") << support::midiFile(0, 96, {unended}) << std::int64_t(500);
    QTest::newRow("tempo 0")
        << support::midiFile(
               0, 96, {MidiTrack().tempo(0, 0).noteOn(0, 0, 60, 90).noteOff(96, 0, 60).end()})
        << std::int64_t(500);
    Bytes cut = support::midiFile(1, 96, {MidiTrack(unended).end(), MidiTrack(unended).end()});
    cut.resize(cut.size() - 6);
    QTest::newRow("download cut inside its second track") << cut << std::int64_t(500);
}

void TestSequencerDevice::opensFilesOfEveryShape() {
    QFETCH(Bytes, file);
    QFETCH(std::int64_t, lengthMs);
    SequencerDevice device(kSoundFont);
    QCOMPARE(device.open(write("file.rmi", file)), 0);
    QCOMPARE(device.lengthMs(), lengthMs);
    QCOMPARE(std::int64_t(readAll(device).size()), device.lengthFrames() * 2);
}

void TestSequencerDevice::refusesBadFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << "missing.mid" << int(FileNotFound);
    QTest::newRow("directory") << "folder" << int(NotAFile);
    QTest::newRow("empty") << "empty.mid" << int(EmptyFile);
    QTest::newRow("huge") << "huge.mid" << int(MidiFileTooLarge);
    QTest::newRow("wave file") << "sound.wav" << int(NotMidiFile);
    QTest::newRow("broken track") << "broken.mid" << int(TruncatedEvent);
    // 2^28 - 1 ticks at 16.7 s a tick: longer than 2^31 ms.
    QTest::newRow("forever") << "forever.mid" << int(MidiTooLong);
}

void TestSequencerDevice::refusesBadFiles() {
    QFETCH(QString, name);
    QFETCH(int, error);
    QDir(dir_.path()).mkdir("folder");
    write("empty.mid", {});
    write("sound.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    write("broken.mid", support::midiFile(0, 96, {MidiTrack().event(0, {0x90, 60})}));
    write("forever.mid", support::midiFile(0, 1, {MidiTrack().tempo(0, 0xFFFFFF).end(0x0FFFFFFF)}));
    std::filesystem::resize_file(write("huge.mid", {'M'}), kMaxMidiFileBytes + 1);

    SequencerDevice device(kSoundFont);
    QCOMPARE(device.open(dir_.filePath(name).toStdString()), error);
}

void TestSequencerDevice::refusesMissingSoundFonts_data() {
    QTest::addColumn<QString>("soundFont");
    QTest::addColumn<int>("error");
    QTest::newRow("no such file") << "none.sf2" << int(NoSoundFont);
    QTest::newRow("not a soundfont") << "text.sf2" << int(SoundFontUnreadable);
}

void TestSequencerDevice::refusesMissingSoundFonts() {
    QFETCH(QString, soundFont);
    QFETCH(int, error);
    write("text.sf2", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    SequencerDevice device(dir_.filePath(soundFont).toStdString());
    QCOMPARE(device.open(write("tempo.mid", twoTracksWithTempoChange())), error);
}

// A seek sends the programs chosen before the new position, and the notes at it, so playing
// from there sounds as a file would that starts with that program and that note.
void TestSequencerDevice::seekStrikesTheNextNoteAndKeepsPrograms() {
    // 96 ticks to 500 ms: a piano note, silence, then an organ note at 1000 ms.
    const Bytes seeking = support::midiFile(0, 96,
                                            {MidiTrack()
                                                 .noteOn(0, 0, 60, 110)
                                                 .noteOff(24, 0, 60)
                                                 .program(0, 0, 19)
                                                 .noteOn(168, 0, 64, 110)
                                                 .end(96)});
    const Bytes fresh =
        support::midiFile(0, 96, {MidiTrack().program(0, 0, 19).noteOn(0, 0, 64, 110).end(96)});

    SequencerDevice device(kSoundFont);
    QCOMPARE(device.open(write("seeking.mid", seeking)), 0);
    readAll(device); // leaves the synthesiser with state a seek must clear
    device.seek(44100);
    const std::vector<std::int16_t> afterSeek = readAll(device);

    SequencerDevice reference(kSoundFont);
    QCOMPARE(reference.open(write("fresh.mid", fresh)), 0);
    const std::vector<std::int16_t> expected = readAll(reference);

    QCOMPARE(afterSeek.size(), expected.size());
    const int loudest = peak(expected, 0, expected.size());
    QVERIFY(loudest > 300);
    int worst = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        worst = std::max(worst, std::abs(afterSeek[i] - expected[i]));
    // Not to the sample: the chorus keeps its own phase. The piano instead of the organ, or
    // the first note still ringing, would differ by more than the whole peak.
    QVERIFY2(worst < loudest / 4,
             qPrintable(QString("differs by %1 of %2").arg(worst).arg(loudest)));
}

// A second open of the same SoundFont gets the synthesiser the first one loaded; two open at
// once get one each.
void TestSequencerDevice::reusesTheLoadedSoundFont() {
    SynthLease first;
    QCOMPARE(SynthLease::take(kSoundFont, first), 0);
    SynthLease second;
    QCOMPARE(SynthLease::take(kSoundFont, second), 0);
    QVERIFY(first.synth() != second.synth());
    fluid_synth_t* loaded = first.synth();
    first = SynthLease();
    SynthLease third;
    QCOMPARE(SynthLease::take(kSoundFont, third), 0);
    QCOMPARE(third.synth(), loaded);
}

// Played through the transport, the position at the end is the tempo map's length to the ms,
// and the end is reported once, at once: the synthesiser's ringing on is not waited for.
void TestSequencerDevice::transportEndsAtTheLengthWithOneDone() {
    ManualClockOutput* clock = nullptr;
    Transport transport([&clock] {
        auto output = std::make_unique<ManualClockOutput>();
        clock = output.get();
        return output;
    });
    QSignalSpy done(&transport, &Transport::done);
    auto device = std::make_unique<SequencerDevice>(kSoundFont);
    const std::int64_t frames = msToFrames(771, 44100);
    QCOMPARE(transport.open(std::move(device), write("tempo.mid", twoTracksWithTempoChange())), 0);
    QCOMPARE(transport.lengthMs(), 771);
    QCOMPARE(transport.play(), 0);
    clock->advance(frames - 1);
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 0);
    clock->advance(1);
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
    QCOMPARE(transport.positionMs(), 771);
    QCOMPARE(transport.playedFrames(), frames);
    clock->advance(44100);
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
}

QTEST_GUILESS_MAIN(TestSequencerDevice)
#include "tst_sequencer_device.moc"
