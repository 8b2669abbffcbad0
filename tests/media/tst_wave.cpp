#include "media/errors.h"
#include "media/manual_clock_output.h"
#include "media/transport.h"
#include "media/wave_device.h"
#include "support/mp3_writer.h"
#include "support/played.h"
#include "support/wav_writer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include <sys/stat.h>

using namespace media;
using support::Bytes;

Q_DECLARE_METATYPE(Bytes)

namespace {

const std::vector<std::int16_t> kTone = support::toneSamples(8000, 1, 800);

Bytes toneData() {
    const Bytes file = support::pcm16Wave(8000, 1, kTone);
    return support::riffChunk("data", Bytes(file.begin() + 44, file.end()));
}

// `file` with the 32-bit field at byte `at` set to `value`.
Bytes withLe32(Bytes file, std::size_t at, std::uint32_t value) {
    const Bytes field = support::le32(value);
    std::copy(field.begin(), field.end(), file.begin() + std::ptrdiff_t(at));
    return file;
}

// A file whose RIFF size is right but whose data chunk claims `claimed` bytes.
Bytes claimingData(std::uint32_t claimed) {
    return withLe32(support::riffWave({support::fmtChunk(1, 1, 8000, 2, 16), toneData()}), 40,
                    claimed);
}

Bytes readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

support::Played playToEnd(const std::string& path) {
    return support::playToEnd(std::make_unique<WaveDevice>(), path);
}

Bytes withFormat(int tag, int channels, int rate, int blockAlign, int bits) {
    return support::riffWave(
        {support::fmtChunk(tag, channels, rate, blockAlign, bits), toneData()});
}

// Every sample `device` yields from where it stands to its end, read in uneven pieces.
// `lengthFellBehind`, if given, tells whether lengthFrames() was ever below the frames read.
std::vector<std::int16_t> readAll(Device& device, bool* lengthFellBehind = nullptr) {
    const int channels = device.format().channels;
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> piece(std::size_t(1024) * channels); // pieces reach 873 frames
    for (int size = 1;; size = size % 777 + 97) {
        const int n = device.read(piece.data(), size);
        if (n <= 0)
            return all;
        all.insert(all.end(), piece.begin(), piece.begin() + std::ptrdiff_t(n) * channels);
        if (lengthFellBehind && device.lengthFrames() < std::int64_t(all.size()) / channels)
            *lengthFellBehind = true;
    }
}

// How the loudness of the sound an MP3 is made of runs, which sets its bit rate under VBR.
enum class Loudness {
    Even,       // a tone throughout
    LoudStart,  // a second of noise, then a faint tone: the first frame's rate is far above average
    QuietStart, // a silent second, then noise: the first frame's rate is far below average
};

constexpr int kMp3Rate = 22050; // Hz: MPEG-2 layer III, 576 frames a packet
constexpr int kMp3Packet = 576; // frames

std::vector<std::int16_t> soundOf(Loudness loudness, std::int64_t frames) {
    std::vector<std::int16_t> samples = support::toneSamples(kMp3Rate, 2, frames);
    if (loudness == Loudness::Even)
        return samples;
    const bool loudFirst = loudness == Loudness::LoudStart;
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if ((std::int64_t(i) / 2 < kMp3Rate) == loudFirst) {
            noise = noise * 1664525 + 1013904223;
            samples[i] = std::int16_t(std::int32_t(noise >> 16) - 32768);
        } else {
            samples[i] = loudFirst ? std::int16_t(samples[i] / 64) : 0;
        }
    }
    return samples;
}

// `file` with the byte rate of its "fmt " chunk (the first chunk) set to `scale` times what its
// data takes over `seconds`, or 1/-`scale` of it; 0 keeps it.
Bytes withByteRate(Bytes file, int scale, int seconds) {
    if (scale == 0)
        return file;
    const auto data = std::search(file.begin(), file.end(), "data", "data" + 4);
    const std::int64_t perSecond = (file.end() - data - 8) / seconds;
    const std::int64_t stated = scale > 0 ? perSecond * scale : perSecond / -scale;
    return withLe32(std::move(file), 28, std::uint32_t(stated));
}

} // namespace

Q_DECLARE_METATYPE(Loudness)

// Skips the test where FFmpeg has no MP3 encoder; fails it where the file was not written.
#define WRITTEN_OR_SKIP(made)                                                                      \
    do {                                                                                           \
        const std::string written = (made);                                                        \
        if (written.rfind("no encoder", 0) == 0)                                                   \
            QSKIP(written.c_str());                                                                \
        QCOMPARE(written, std::string());                                                          \
    } while (false)

class TestWave : public QObject {
    Q_OBJECT
private slots:
    void malformedFilesAreRefused_data();
    void malformedFilesAreRefused();
    void damagedFilesPlayAsFarAsTheyGo_data();
    void damagedFilesPlayAsFarAsTheyGo();
    void theLengthIsTheFilesOwnUntilPlayingFindsTheEnd_data();
    void theLengthIsTheFilesOwnUntilPlayingFindsTheEnd();
    void pathsThatAreNoFile_data();
    void pathsThatAreNoFile();
    void codecsDecodeToTheirSamples_data();
    void codecsDecodeToTheirSamples();
    void playsThroughTheTransportToItsEnd();
    void pipedMp3PlaysAllItsData_data();
    void pipedMp3PlaysAllItsData();
    void pipedMp3LengthIsMeasuredAfterOpen_data();
    void pipedMp3LengthIsMeasuredAfterOpen();
    void reopeningMeasuresTheNewFile();
    void closingStopsTheMeasuring();
    void mp3ChangingChannelsOrRatePlaysWhole_data();
    void mp3ChangingChannelsOrRatePlaysWhole();

private:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    // Writes an MP3 wave of `seconds` as FFmpeg writes one to a pipe (sizes 0xFFFFFFFF, no fact
    // chunk), at `vbrQuality` (-1: constant bit rate), its byte rate rewritten by `scale`.
    // Returns "" or what went wrong.
    std::string writePipedMp3(const char* name, Loudness loudness, int vbrQuality, int scale = 0,
                              int seconds = 6);
    void addPipedMp3Rows(bool headersThatOverstate);
    std::string writeRowsPipedMp3(const char* name); // as the current row of those says
    QTemporaryDir dir;
};

void TestWave::malformedFilesAreRefused_data() {
    using support::fmtChunk;
    using support::riffChunk;
    using support::riffWave;
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("error");
    const Bytes good = support::pcm16Wave(8000, 1, kTone);
    const std::string text = "These are the liner notes, not a wave.\n";
    Bytes junk;
    for (int i = 0; i < 5000; ++i)
        junk.insert(junk.end(), {'j', 'u', 'n', 'k', 0, 0, 0, 0});
    Bytes riffOfAll = riffWave({junk, fmtChunk(1, 1, 8000, 2, 16), toneData()});

    QTest::newRow("text named .wav") << Bytes(text.begin(), text.end()) << int(NotWave);
    Bytes otherForm = riffWave({fmtChunk(1, 1, 8000, 2, 16), toneData()});
    std::copy_n("AVI ", 4, otherForm.begin() + 8);
    QTest::newRow("RIFF of another form") << otherForm << int(NotWave);
    QTest::newRow("four bytes") << Bytes{'R', 'I', 'F', 'F'} << int(WaveTruncated);
    QTest::newRow("cut inside the header")
        << Bytes(good.begin(), good.begin() + 30) << int(WaveTruncated);
    QTest::newRow("a chunk before the sound larger than RIFF")
        << withLe32(
               riffWave({riffChunk("LIST", Bytes(64, 0)), fmtChunk(1, 1, 8000, 2, 16), toneData()}),
               16, 0x10000)
        << int(WaveChunkTooBig);
    QTest::newRow("thousands of chunks") << riffOfAll << int(WaveTooManyChunks);
    QTest::newRow("no fmt chunk") << riffWave({toneData()}) << int(WaveNoFormat);
    QTest::newRow("no data chunk") << riffWave({fmtChunk(1, 1, 8000, 2, 16)}) << int(WaveNoData);
    QTest::newRow("short fmt chunk")
        << riffWave({riffChunk("fmt ", Bytes(8, 1)), toneData()}) << int(WaveBadFormat);
    QTest::newRow("zero channels") << withFormat(1, 0, 8000, 2, 16) << int(WaveNoChannels);
    QTest::newRow("200 channels") << withFormat(1, 200, 8000, 400, 16) << int(WaveTooManyChannels);
    QTest::newRow("65535 channels")
        << withFormat(1, 65535, 8000, 2, 16) << int(WaveTooManyChannels);
    QTest::newRow("zero sample rate") << withFormat(1, 1, 0, 2, 16) << int(WaveNoSampleRate);
    QTest::newRow("4 GHz sample rate") << withFormat(1, 1, -2, 2, 16) << int(WaveBadSampleRate);
    QTest::newRow("zero block size") << withFormat(1, 1, 8000, 0, 16) << int(WaveBadBlockAlign);
    QTest::newRow("block unlike PCM") << withFormat(1, 2, 8000, 3, 16) << int(WaveBadBlockAlign);
    QTest::newRow("empty data chunk")
        << riffWave({fmtChunk(1, 1, 8000, 2, 16), riffChunk("data", {})}) << int(WaveNoSamples);
    QTest::newRow("half a frame of data")
        << riffWave({fmtChunk(1, 2, 8000, 4, 16), riffChunk("data", Bytes(2, 1))})
        << int(WaveNoSamples);
    QTest::newRow("codec nobody knows") << withFormat(0x7E57, 1, 8000, 2, 16) << int(NoDecoder);
}

void TestWave::malformedFilesAreRefused() {
    QFETCH(Bytes, bytes);
    QFETCH(int, error);
    QVERIFY(support::writeBytes(path("bad.wav"), bytes));
    WaveDevice device;
    QCOMPARE(device.open(path("bad.wav")), error);
    Transport transport([] { return std::make_unique<ManualClockOutput>(); });
    QCOMPARE(transport.open(std::make_unique<WaveDevice>(), path("bad.wav")), error);
    QCOMPARE(transport.state(), Transport::State::NotOpen);
}

void TestWave::damagedFilesPlayAsFarAsTheyGo_data() {
    using support::fmtChunk;
    using support::riffChunk;
    using support::riffWave;
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<int>("frames"); // the whole frames the file holds
    const Bytes good = support::pcm16Wave(8000, 1, kTone);
    const QString piped = dir.filePath("piped.wav");
    const auto longer = support::toneSamples(8000, 1, 1024); // FFmpeg's PCM frames: 1024 each
    QCOMPARE(support::encodeWav(piped.toStdString(), "pcm_s16le", 8000, 1, longer, true), "");
    const Bytes pipe = readBytes(piped);
    QCOMPARE(Bytes(pipe.begin() + 4, pipe.begin() + 8), support::le32(0xFFFFFFFF));

    QTest::newRow("written to a pipe by FFmpeg") << pipe << 1024;
    QTest::newRow("cut inside the data") << Bytes(good.begin(), good.end() - 100) << 750;
    QTest::newRow("cut at an odd byte") << Bytes(good.begin(), good.end() - 101) << 749;
    QTest::newRow("RIFF size 0xFFFFFFFF") << withLe32(good, 4, 0xFFFFFFFF) << 800;
    QTest::newRow("RIFF size 0") << withLe32(good, 4, 0) << 800;
    QTest::newRow("data larger than the file") << claimingData(1u << 30) << 800;
    QTest::newRow("data size 0xFFFFFFFF") << claimingData(0xFFFFFFFF) << 800;
    QTest::newRow("data size 0") << claimingData(0) << 800;
    const Bytes tagged =
        riffWave({fmtChunk(1, 1, 8000, 2, 16), toneData(), riffChunk("LIST", Bytes(100, 'x'))});
    QTest::newRow("cut inside a chunk after the sound")
        << Bytes(tagged.begin(), tagged.end() - 50) << 800;
}

// The whole frames present play, the length is theirs, and the end comes once.
void TestWave::damagedFilesPlayAsFarAsTheyGo() {
    QFETCH(Bytes, bytes);
    QFETCH(int, frames);
    QVERIFY(support::writeBytes(path("damaged.wav"), bytes));
    const support::Played played = playToEnd(path("damaged.wav"));
    QCOMPARE(played.lengthAtOpen, frames / 8);
    QCOMPARE(played.done, 1);
    QCOMPARE(played.position, played.length);
    QCOMPARE(played.length, frames / 8);
    QCOMPARE(played.heard.size(), std::size_t(frames));
    QVERIFY(played.heard == support::toneSamples(8000, 1, frames));
}

void TestWave::theLengthIsTheFilesOwnUntilPlayingFindsTheEnd_data() {
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("cutBytes"); // taken off the end of the file
    // Written over the stated byte rate; 0 keeps it, -1 states none and hides the fact chunk.
    QTest::addColumn<int>("bytesPerSecond");
    QTest::newRow("IMA ADPCM, whole blocks") << "adpcm_ima_wav" << 0 << 0;
    QTest::newRow("IMA ADPCM, cut inside a block") << "adpcm_ima_wav" << 301 << 0;
    QTest::newRow("MS ADPCM, cut inside a block") << "adpcm_ms" << 77 << 0;
    QTest::newRow("MP3, as stated") << "libmp3lame" << 0 << 0;
    QTest::newRow("MP3, byte rate stated too low") << "libmp3lame" << 0 << 4000;
    QTest::newRow("MP3, cut short") << "libmp3lame" << 3001 << 0;
    QTest::newRow("MP3, stating no length at all") << "libmp3lame" << 0 << -1;
}

// A compressed file's length is what it states, found without decoding it; where the sound ends
// before that, the length becomes what played, so the position equals it at the end.
void TestWave::theLengthIsTheFilesOwnUntilPlayingFindsTheEnd() {
    QFETCH(QString, codec);
    QFETCH(int, cutBytes);
    QFETCH(int, bytesPerSecond);
    const int rate = 22050;
    const auto tone = support::toneSamples(rate, 2, rate * 2);
    const std::string made =
        support::encodeWav(path("coded.wav"), qPrintable(codec), rate, 2, tone);
    if (made.rfind("no encoder", 0) == 0)
        QSKIP(made.c_str());
    QCOMPARE(made, "");
    Bytes bytes = readBytes(dir.filePath("coded.wav"));
    bytes.resize(bytes.size() - std::size_t(cutBytes));
    if (bytesPerSecond != 0)
        bytes = withLe32(bytes, 28, std::uint32_t(std::max(bytesPerSecond, 0)));
    if (bytesPerSecond < 0) {
        const auto fact = std::search(bytes.begin(), bytes.end(), "fact", "fact" + 4);
        QVERIFY(fact != bytes.end());
        std::copy_n("junk", 4, fact);
    }
    QVERIFY(support::writeBytes(path("coded.wav"), bytes));

    WaveDevice decoded;
    QCOMPARE(decoded.open(path("coded.wav")), 0);
    const std::vector<std::int16_t> all = readAll(decoded);
    const std::int64_t frames = std::int64_t(all.size()) / 2;
    const support::Played played = playToEnd(path("coded.wav"));
    QVERIFY(played.lengthAtOpen >= framesToMs(frames, rate));
    QCOMPARE(played.done, 1);
    QCOMPARE(played.length, framesToMs(frames, rate));
    QCOMPARE(played.position, played.length);
    QVERIFY(played.heard == all);
}

void TestWave::pathsThatAreNoFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << "nowhere.wav" << int(FileNotFound);
    QTest::newRow("empty path") << "" << int(FileNotFound);
    QTest::newRow("a directory") << "folder.wav" << int(NotAFile);
    QTest::newRow("0 bytes") << "empty.wav" << int(EmptyFile);
    QTest::newRow("a pipe, which would block a read") << "pipe.wav" << int(NotAFile);
}

void TestWave::pathsThatAreNoFile() {
    QFETCH(QString, name);
    QFETCH(int, error);
    QDir(dir.path()).mkdir("folder.wav");
    QVERIFY(support::writeBytes(path("empty.wav"), {}));
    ::mkfifo(path("pipe.wav").c_str(), 0600);
    WaveDevice device;
    QCOMPARE(device.open(name.isEmpty() ? std::string() : path(qPrintable(name))), error);
}

void TestWave::codecsDecodeToTheirSamples_data() {
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("tolerance"); // largest difference per sample; -1: lossy, unchecked
    QTest::newRow("16-bit PCM") << "pcm_s16le" << 2 << 0;
    QTest::newRow("6-channel PCM, extensible header") << "pcm_s16le" << 6 << 0;
    QTest::newRow("24-bit PCM") << "pcm_s24le" << 2 << 0;
    QTest::newRow("32-bit PCM") << "pcm_s32le" << 1 << 0;
    QTest::newRow("float") << "pcm_f32le" << 2 << 0;
    QTest::newRow("8-bit PCM") << "pcm_u8" << 1 << 255;
    QTest::newRow("mu-law") << "pcm_mulaw" << 1 << -1;
    QTest::newRow("A-law") << "pcm_alaw" << 2 << -1;
    QTest::newRow("MS ADPCM") << "adpcm_ms" << 2 << -1;
    QTest::newRow("IMA ADPCM") << "adpcm_ima_wav" << 1 << -1;
}

void TestWave::codecsDecodeToTheirSamples() {
    QFETCH(QString, codec);
    QFETCH(int, channels);
    QFETCH(int, tolerance);
    const std::int64_t frames = 6000;
    const auto tone = support::toneSamples(22050, channels, frames);
    QCOMPARE(support::encodeWav(path("coded.wav"), qPrintable(codec), 22050, channels, tone), "");
    WaveDevice device;
    QCOMPARE(device.open(path("coded.wav")), 0);
    QCOMPARE(device.format(), (AudioFormat{22050, channels}));
    QVERIFY(device.lengthFrames() >= frames);
    const std::vector<std::int16_t> first = readAll(device);
    QCOMPARE(std::int64_t(first.size()), device.lengthFrames() * channels);
    if (tolerance >= 0) {
        for (std::size_t i = 0; i < tone.size(); ++i)
            QVERIFY2(std::abs(first[i] - tone[i]) <= tolerance, qPrintable(QString::number(i)));
    }
    device.seek(0);
    QCOMPARE(readAll(device), first); // the same again from the start
    device.seek(device.lengthFrames() / 3);
    const std::vector<std::int16_t> rest = readAll(device);
    QVERIFY(std::equal(rest.begin(), rest.end(), first.end() - std::ptrdiff_t(rest.size())));
}

void TestWave::playsThroughTheTransportToItsEnd() {
    const int rate = 44100;
    const auto tone = support::toneSamples(rate, 2, rate * 3);
    QVERIFY(support::writeBytes(path("tone.wav"), support::pcm16Wave(rate, 2, tone)));
    ManualClockOutput* clock = nullptr;
    Transport transport(ManualClockOutput::factory(clock));
    QSignalSpy done(&transport, &Transport::done);
    QCOMPARE(transport.open(std::make_unique<WaveDevice>(), path("tone.wav")), 0);
    QCOMPARE(transport.lengthMs(), 3000);
    clock->setCapture(true);
    transport.play();
    clock->advance(rate * 3 + 100);
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
    QCOMPARE(transport.positionMs(), 3000);
    const auto& heard = clock->captured();
    QVERIFY(std::equal(tone.begin(), tone.end(), heard.begin()));
}

std::string TestWave::writePipedMp3(const char* name, Loudness loudness, int vbrQuality, int scale,
                                    int seconds) {
    const auto sound = soundOf(loudness, std::int64_t(kMp3Rate) * seconds);
    const std::string made =
        support::encodeWav(path(name), "libmp3lame", kMp3Rate, 2, sound, true, vbrQuality);
    if (!made.empty())
        return made;
    const Bytes file = readBytes(dir.filePath(name));
    if (Bytes(file.begin() + 4, file.begin() + 8) != support::le32(0xFFFFFFFF) ||
        std::search(file.begin(), file.end(), "fact", "fact" + 4) != file.end())
        return "not as a pipe has it";
    return support::writeBytes(path(name), withByteRate(file, scale, seconds)) ? "" : "unwritten";
}

void TestWave::addPipedMp3Rows(bool headersThatOverstate) {
    QTest::addColumn<Loudness>("loudness");
    QTest::addColumn<int>("vbrQuality"); // -1: constant bit rate
    QTest::addColumn<int>("scale");      // of the stated byte rate; 0 keeps the muxer's
    QTest::newRow("CBR") << Loudness::Even << -1 << 0;
    QTest::newRow("VBR, loud start") << Loudness::LoudStart << 2 << 0;
    QTest::newRow("VBR, quiet start") << Loudness::QuietStart << 2 << 0;
    QTest::newRow("VBR, header stating 4 times its byte rate") << Loudness::Even << 2 << 4;
    QTest::newRow("CBR, header stating 4 times its byte rate") << Loudness::Even << -1 << 4;
    if (!headersThatOverstate)
        return;
    QTest::newRow("VBR, header stating a quarter of its byte rate") << Loudness::Even << 2 << -4;
    QTest::newRow("CBR, header stating a quarter of its byte rate") << Loudness::Even << -1 << -4;
}

std::string TestWave::writeRowsPipedMp3(const char* name) {
    QFETCH(Loudness, loudness);
    QFETCH(int, vbrQuality);
    QFETCH(int, scale);
    return writePipedMp3(name, loudness, vbrQuality, scale);
}

void TestWave::pipedMp3PlaysAllItsData_data() {
    addPipedMp3Rows(true);
}

// Whatever the header lets the length be guessed at, every frame of the sound is read and
// heard, the length becomes what played, and the end comes once with the position there.
void TestWave::pipedMp3PlaysAllItsData() {
    WRITTEN_OR_SKIP(writeRowsPipedMp3("piped.wav"));
    WaveDevice device;
    QCOMPARE(device.open(path("piped.wav")), 0);
    bool lengthFellBehind = false;
    const std::vector<std::int16_t> all = readAll(device, &lengthFellBehind);
    QVERIFY(!lengthFellBehind);
    const std::int64_t frames = std::int64_t(all.size()) / 2;
    // The encoder's delay and its last packet's padding come on top of the 6 s made.
    QVERIFY2(frames >= 6 * kMp3Rate && frames < 6 * kMp3Rate + 4 * kMp3Packet,
             qPrintable(QString::number(frames)));
    QCOMPARE(device.lengthFrames(), frames);

    const support::Played played = playToEnd(path("piped.wav"));
    QCOMPARE(played.done, 1);
    QCOMPARE(played.length, framesToMs(frames, kMp3Rate));
    QCOMPARE(played.position, played.length);
    QVERIFY(played.heard == all);
}

void TestWave::pipedMp3LengthIsMeasuredAfterOpen_data() {
    addPipedMp3Rows(false);
}

// Where the header states no length or too short a one, the length becomes exact soon after
// open without anything being read.
void TestWave::pipedMp3LengthIsMeasuredAfterOpen() {
    WRITTEN_OR_SKIP(writeRowsPipedMp3("piped.wav"));
    WaveDevice reader;
    QCOMPARE(reader.open(path("piped.wav")), 0);
    const std::int64_t frames = std::int64_t(readAll(reader).size()) / 2;
    WaveDevice device;
    QCOMPARE(device.open(path("piped.wav")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(device.lengthFrames(), frames, 20000);
}

void TestWave::reopeningMeasuresTheNewFile() {
    WRITTEN_OR_SKIP(writePipedMp3("long.wav", Loudness::LoudStart, 2, 0, 30));
    WRITTEN_OR_SKIP(writePipedMp3("short.wav", Loudness::QuietStart, 2, 0, 2));
    WaveDevice reader;
    QCOMPARE(reader.open(path("short.wav")), 0);
    const std::int64_t frames = std::int64_t(readAll(reader).size()) / 2;
    WaveDevice device;
    QCOMPARE(device.open(path("long.wav")), 0);
    QCOMPARE(device.open(path("short.wav")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(device.lengthFrames(), frames, 20000);
    QCOMPARE(std::int64_t(readAll(device).size()) / 2, frames);
    QCOMPARE(device.lengthFrames(), frames);
}

// A device closed while it measures stops the measuring and frees everything, at any point.
void TestWave::closingStopsTheMeasuring() {
    WRITTEN_OR_SKIP(writePipedMp3("long.wav", Loudness::LoudStart, 2, 0, 30));
    for (int i = 0; i < 20; ++i) {
        WaveDevice device;
        QCOMPARE(device.open(path("long.wav")), 0);
        std::vector<std::int16_t> some(std::size_t(i) * 100 * 2);
        QCOMPARE(device.read(some.data(), i * 100), i * 100);
    }
}

void TestWave::mp3ChangingChannelsOrRatePlaysWhole_data() {
    support::mp3JoinTable();
}

// MP3 files joined end to end in one wave file: every part plays, at its own speed, through
// the channels the file opened with, and the length becomes what played.
void TestWave::mp3ChangingChannelsOrRatePlaysWhole() {
    QFETCH(std::vector<support::Mp3Part>, parts);
    support::JoinedMp3 mp3;
    QCOMPARE(mp3.encode(parts), "");
    QCOMPARE(mp3.write(path("joined.wav"), "wav"), "");
    const support::Played played = playToEnd(path("joined.wav"));
    QCOMPARE(support::playedWhole(played, mp3), QString());
    QCOMPARE(played.length,
             framesToMs(std::int64_t(played.heard.size()) / parts[0].channels, parts[0].rate));
}

QTEST_GUILESS_MAIN(TestWave)
#include "tst_wave.moc"
