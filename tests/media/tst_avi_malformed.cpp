// Files that are not AVI movies, or are broken ones: each is refused at open with its own error
// number, or plays as far as it can, and never crashes or hangs.
#include "media/avi_device.h"
#include "media/avi_errors.h"
#include "media/errors.h"
#include "media/manual_clock_output.h"
#include "media/transport.h"
#include "support/avi_edit.h"
#include "support/avi_writer.h"
#include "support/played.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <vector>

using media::AviDevice;

namespace {

// PlaysWhatIsThere: a file cut short plays as far as its data goes, which becomes its length.
enum class Outcome { Refused, PlaysToEnd, PlaysWhatIsThere };

// Writes `value` at `offset` bytes past the `occurrence`-th `tag` in `bytes`.
QByteArray patched(QByteArray bytes, const char* tag, int occurrence, int offset, quint32 value) {
    // Starting at -1 makes the first search begin at byte 0, and each later search starts one past
    // the last hit, so occurrence 0 is the first tag and 1 the second.
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = bytes.indexOf(tag, at + 1);
    Q_ASSERT(at >= 0);
    // RIFF fields are little-endian, and a quint32 overwrites exactly one 4-byte field; offset 4
    // from a chunk tag is that chunk's size.
    qToLittleEndian(value, bytes.data() + at + offset);
    return bytes;
}

// Writes `value` at `offset` bytes past the first `tag` inside the movi list.
QByteArray patchedMovie(QByteArray bytes, const char* tag, int offset, quint32 value) {
    // The search starts at "movi", so only a chunk inside the movie data matches, not the same
    // bytes earlier in the headers.
    const qsizetype at = bytes.indexOf(tag, bytes.indexOf("movi"));
    Q_ASSERT(at >= 0);
    qToLittleEndian(value, bytes.data() + at + offset);
    return bytes;
}

// Every JPEG picture claims to be 60000 x 60000 pixels (its SOF0 marker's height and width).
QByteArray hugePictures(QByteArray bytes) {
    // Each FF C0 marker after "movi" is visited in turn; height sits 5 bytes past the marker and
    // width 7, after the segment length and precision, both big-endian as JPEG stores them.
    for (qsizetype at = bytes.indexOf("\xff\xc0", bytes.indexOf("movi")); at >= 0;
         at = bytes.indexOf("\xff\xc0", at + 1)) {
        qToBigEndian(quint16(60000), bytes.data() + at + 5);
        qToBigEndian(quint16(60000), bytes.data() + at + 7);
    }
    return bytes;
}

// QByteArray::replace changes every occurrence, not only the first, so one call renames a tag
// wherever it appears.
QByteArray renamed(QByteArray bytes, const char* from, const char* to) {
    return bytes.replace(from, to);
}

// The 8 bytes of tag and size are skipped, so idx1 keeps its size and only its entries, up to the
// end of the file, become a position-derived pattern that is the same on every run.
QByteArray scrambledIndex(QByteArray bytes) {
    const qsizetype at = bytes.indexOf("idx1") + 8;
    for (qsizetype i = at; i < bytes.size(); ++i)
        bytes[i] = char(i * 37 + 11);
    return bytes;
}

// The overwritten stretch begins a third of the file's size past "movi" and is a tenth of the file
// long; for a 30000-byte file with "movi" at 2000 it covers bytes 12000 to 14999.
QByteArray scrambledMovie(QByteArray bytes) {
    const qsizetype from = bytes.indexOf("movi") + bytes.size() / 3;
    for (qsizetype i = from; i < from + bytes.size() / 10; ++i)
        bytes[i] = char(i * 131 + 7);
    return bytes;
}

// One row of kCases: `make` builds the file from the good movie, `error` is what open must return,
// and `outcome` says what reading must show after that.
struct Case {
    const char* name;
    QByteArray (*make)(const QByteArray& movie);
    int error;
    Outcome outcome;
};

// Rows marked Refused stop after open; the rest must report the header's 2000 ms at open. The cut
// rows keep 3/10 and 6/10 of the file, the second with the low bit set, so a 50001-byte movie is
// cut to 30001 bytes and ends on an odd byte.
const Case kCases[] = {
    {"empty", [](const QByteArray&) { return QByteArray(); }, media::EmptyFile, Outcome::Refused},
    {"a wave file",
     [](const QByteArray&) { return QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20); },
     media::NotAnAvi, Outcome::Refused},
    {"an MP4 file",
     [](const QByteArray&) {
         // The length is passed explicitly here and for the wave file, since the embedded zero
         // bytes would otherwise end the string early.
         return QByteArray("\0\0\0\x18"
                           "ftypisom\0\0\0\0isommp41",
                           24);
     },
     media::NotAnAvi, Outcome::Refused},
    {"text", [](const QByteArray&) { return QByteArray("hello, movie\n"); }, media::NotAnAvi,
     Outcome::Refused},
    {"cut inside the header", [](const QByteArray& m) { return m.left(200); },
     media::AviHeaderBroken, Outcome::Refused},
    {"header list claims 2 GB",
     [](const QByteArray& m) { return patched(m, "LIST", 0, 4, 0x7ffffff0); },
     media::AviHeaderBroken, Outcome::Refused},
    {"stream header claims more than its list",
     [](const QByteArray& m) { return patched(m, "strh", 0, 4, 0xfffffff0); },
     media::AviHeaderBroken, Outcome::Refused},
    {"no streams",
     [](const QByteArray& m) { return renamed(renamed(m, "vids", "txts"), "auds", "txts"); },
     media::AviNoStreams, Outcome::Refused},
    {"sample rate 0", [](const QByteArray& m) { return patched(m, "strf", 1, 12, 0); },
     media::AviBadRate, Outcome::Refused},
    {"0 x 0 picture",
     [](const QByteArray& m) { return patched(patched(m, "strf", 0, 12, 0), "strf", 0, 16, 0); },
     media::AviBadFrameSize, Outcome::Refused},
    {"100000 x 100000 picture",
     [](const QByteArray& m) {
         // In the first strf, a video format block, offset 12 is the width and 16 the height.
         return patched(patched(m, "strf", 0, 12, 100000), "strf", 0, 16, 100000);
     },
     media::AviBadFrameSize, Outcome::Refused},
    {"4096 x 4096 picture",
     [](const QByteArray& m) {
         // Even 4096 on each side is refused, so the accepted size lies below this.
         return patched(patched(m, "strf", 0, 12, 4096), "strf", 0, 16, 4096);
     },
     media::AviBadFrameSize, Outcome::Refused},
    {"no movi list", [](const QByteArray& m) { return renamed(m, "movi", "junk"); },
     media::AviNoMovieData, Outcome::Refused},
    {"a codec nobody decodes",
     [](const QByteArray& m) { return renamed(renamed(m, "MJPG", "QQQQ"), "mjpg", "QQQQ"); },
     media::NoDecoder, Outcome::Refused},
    {"no index", [](const QByteArray& m) { return support::aviWithoutIndex(m); }, media::NoError,
     Outcome::PlaysToEnd},
    {"index of garbage", [](const QByteArray& m) { return scrambledIndex(m); }, media::NoError,
     Outcome::PlaysToEnd},
    {"garbage inside the movi list", [](const QByteArray& m) { return scrambledMovie(m); },
     media::NoError, Outcome::PlaysToEnd},
    {"a picture chunk claiming 2 GB",
     [](const QByteArray& m) { return patchedMovie(m, "00dc", 4, 0x7ffffff0); }, media::NoError,
     Outcome::PlaysToEnd},
    {"a sound chunk claiming 2 GB",
     [](const QByteArray& m) { return patchedMovie(m, "01wb", 4, 0x7ffffff0); }, media::NoError,
     Outcome::PlaysToEnd},
    {"no index, and a picture chunk claiming 2 GB",
     [](const QByteArray& m) {
         // The chunk is patched before the index is taken out, so the device has neither an index
         // nor a true size for that picture chunk.
         return support::aviWithoutIndex(patchedMovie(m, "00dc", 4, 0x7ffffff0));
     },
     media::NoError, Outcome::PlaysToEnd},
    {"pictures claiming 60000 x 60000", [](const QByteArray& m) { return hugePictures(m); },
     media::NoError, Outcome::PlaysToEnd},
    {"index claiming 2 GB",
     [](const QByteArray& m) { return patched(m, "idx1", 0, 4, 0x7ffffff0); }, media::NoError,
     Outcome::PlaysToEnd},
    {"picture scale 0", [](const QByteArray& m) { return patched(m, "vids", 0, 20, 0); },
     media::NoError, Outcome::PlaysToEnd},
    {"picture rate 0", [](const QByteArray& m) { return patched(m, "vids", 0, 24, 0); },
     media::NoError, Outcome::PlaysToEnd},
    {"sound scale 0", [](const QByteArray& m) { return patched(m, "auds", 0, 20, 0); },
     media::NoError, Outcome::PlaysToEnd},
    {"sound rate 0", [](const QByteArray& m) { return patched(m, "auds", 0, 24, 0); },
     media::NoError, Outcome::PlaysToEnd},
    {"RIFF size past the end",
     [](const QByteArray& m) { return patched(m, "RIFF", 0, 4, 0x7ffffff0); }, media::NoError,
     Outcome::PlaysToEnd},
    {"movi list size past the end",
     [](const QByteArray& m) { return patched(m, "movi", 0, -4, 0x7ffffff0); }, media::NoError,
     Outcome::PlaysToEnd},
    {"movi list cut short", [](const QByteArray& m) { return m.left(m.size() * 3 / 10); },
     media::NoError, Outcome::PlaysWhatIsThere},
    {"movi list cut at an odd byte",
     [](const QByteArray& m) { return m.left(m.size() * 6 / 10 | 1); }, media::NoError,
     Outcome::PlaysWhatIsThere},
};

// Accepts every picture call and does nothing, so a movie with a picture stream opens without
// anything to show it on.
struct NullSink : media::VideoSink {
    void attach(media::VideoFeed*, const std::string&, int, int) override {}
    void started() override {}
    void halted() override {}
    void seeked() override {}
    void detach() override {}
};

// Always reports 0 frames played. It is attached before any read so the device has a clock.
struct StillClock : media::Clock {
    std::int64_t playedFrames() const override { return 0; }
};

// Reads from `frame` until the device stops giving; returns the frames read and the last result.
// `lengthFellBehind`, if given, tells whether lengthFrames() was ever below the frame read to.
std::pair<std::int64_t, int> readOn(AviDevice& device, std::int64_t frame,
                                    bool* lengthFellBehind = nullptr) {
    // Seeking first makes every call start at `frame`, whatever earlier calls read. Reading stops
    // at the first result of 0 or below, and that result is returned so callers can tell the end
    // (0) from an error. With `frame` 44100 and 4096 frames read, the length must be at least
    // 48196.
    device.seek(frame);
    // read counts frames, so the buffer holds 4096 frames of interleaved samples, one per channel.
    std::vector<std::int16_t> buffer(4096 * std::size_t(device.format().channels));
    std::int64_t total = 0;
    for (;;) {
        const int got = device.read(buffer.data(), 4096);
        if (got <= 0)
            return {total, got};
        total += got;
        if (lengthFellBehind && device.lengthFrames() < frame + total)
            *lengthFellBehind = true;
    }
}

// What playing a movie to its end through the transport showed.
constexpr int kLongRate = 22050;       // Hz
constexpr std::int64_t kLongMs = 6000; // ms
// 22050 × 6000 / 1000 = 132300 frames; multiplying before dividing keeps it exact. The tests
// compare the frames read from longMovie_ with this value.
constexpr std::int64_t kLongFrames = kLongRate * kLongMs / 1000;

} // namespace

// The movies are made once in initTestCase and kept as bytes; each test writes a patched copy into
// dir_, which QTemporaryDir removes when the test object goes away.
class TestAviMalformed : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void brokenFile_data();
    void brokenFile();
    void notAFile_data();
    void notAFile();
    void framesPastTheCountsPlay_data();
    void framesPastTheCountsPlay();
    void lengthIsMeasuredWithoutAnIndex_data();
    void lengthIsMeasuredWithoutAnIndex();
    void closingStopsTheMeasuring();
    void absurdLengthsAreBounded_data();
    void absurdLengthsAreBounded();

private:
    QString writeMiscounted(int num, int den);
    void addShortCountRows();
    QTemporaryDir dir_;
    QByteArray movie_;
    QByteArray longMovie_; // 6 s of MJPEG and PCM
};

// Both movies are read back into memory, so tests patch copies without touching the files, and a
// later test may reuse a file name.
void TestAviMalformed::initTestCase() {
    QVERIFY(dir_.isValid());
    support::quietFfmpegLog();
    const QString path = dir_.filePath("good.avi");
    QCOMPARE(support::writeAvi(path.toStdString(), {}), std::string());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    movie_ = file.readAll();
    support::AviMovie movie;
    movie.frames = 120;
    const QString longPath = dir_.filePath("long.avi");
    QCOMPARE(support::writeAvi(longPath.toStdString(), movie), std::string());
    QFile longFile(longPath);
    QVERIFY(longFile.open(QIODevice::ReadOnly));
    longMovie_ = longFile.readAll();
}

// Only the row index goes into the table; the test looks the row up in kCases.
void TestAviMalformed::brokenFile_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kCases)); ++i)
        QTest::newRow(kCases[i].name) << i;
}

void TestAviMalformed::brokenFile() {
    QFETCH(int, row);
    const Case& c = kCases[row];
    // Each row writes its own file, so no row reads another's bytes.
    const QString path = dir_.filePath(QString("case%1.avi").arg(row));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(c.make(movie_));
    file.close();

    NullSink sink;
    StillClock clock;
    AviDevice device(&sink);
    QCOMPARE(device.open(path.toStdString()), c.error);
    if (c.outcome == Outcome::Refused)
        return;
    device.attachClock(&clock);
    // The header's 2000 ms is reported right after open, even for a file that was cut.
    QCOMPARE(device.lengthMs(), 2000);
    const auto [frames, last] = readOn(device, 0);
    // The frames read must equal the length afterwards, so a cut file's length comes down to what
    // its data holds.
    QCOMPARE(frames, device.lengthFrames());
    QCOMPARE(last, 0);
    // The length ends up below 2000 ms exactly for the PlaysWhatIsThere rows.
    QCOMPARE(device.lengthMs() < 2000, c.outcome == Outcome::PlaysWhatIsThere);
    QVERIFY(frames > 0);
    // Seeking into the middle works as well, and plays on to the same end.
    const auto [rest, end] = readOn(device, device.lengthFrames() / 2);
    // With a length of 88201 frames, the seek goes to 44100 and 44101 frames remain.
    QCOMPARE(rest, device.lengthFrames() - device.lengthFrames() / 2);
    QCOMPARE(end, 0);

    // Through the transport: the position equals the length at the end, and the end comes once.
    const support::Played played =
        support::playToEnd(std::make_unique<AviDevice>(), path.toStdString());
    QCOMPARE(played.done, 1);
    QCOMPARE(played.position, played.length);
    QCOMPARE(played.length, device.lengthMs());
}

void TestAviMalformed::notAFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << "missing.avi" << int(media::FileNotFound);
    QTest::newRow("a folder") << "folder.avi" << int(media::NotAFile);
}

void TestAviMalformed::notAFile() {
    QFETCH(QString, name);
    QFETCH(int, error);
    // The folder is made for every row; on the second row it already exists and mkdir fails, which
    // is ignored.
    QDir(dir_.path()).mkdir("folder.avi");
    AviDevice device;
    QCOMPARE(device.open(dir_.filePath(name).toStdString()), error);
}

// The file name carries num and den so rows do not overwrite each other; an empty QString means
// opening or writing failed, and callers check for it.
QString TestAviMalformed::writeMiscounted(int num, int den) {
    const QString path = dir_.filePath(QString("counted-%1-%2.avi").arg(num).arg(den));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(support::aviMiscounted(longMovie_, num, den)) < 0)
        return {};
    return path;
}

// Movies without an index whose headers count too few frames; the counts are scaled by
// num / den.
void TestAviMalformed::addShortCountRows() {
    // This adds the columns as well, so each _data function must call it before adding its own
    // rows.
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::newRow("counting a third of its frames") << 1 << 3;
    QTest::newRow("counting none, as a capture leaves them") << 0 << 1;
}

void TestAviMalformed::framesPastTheCountsPlay_data() {
    addShortCountRows();
    // Only this test counts too many frames; the playback must still stop at the frames that are
    // there.
    QTest::newRow("counting three times its frames") << 3 << 1;
}

// Without an index, every frame the movie holds plays, whatever its headers count; the length
// becomes the movie's, and the end comes once with the position there.
void TestAviMalformed::framesPastTheCountsPlay() {
    QFETCH(int, num);
    QFETCH(int, den);
    const QString path = writeMiscounted(num, den);
    QVERIFY(!path.isEmpty());
    NullSink sink;
    StillClock clock;
    AviDevice device(&sink);
    QCOMPARE(device.open(path.toStdString()), 0);
    device.attachClock(&clock);
    bool lengthFellBehind = false;
    const auto [frames, last] = readOn(device, 0, &lengthFellBehind);
    // Whether the headers count a third, none or three times the frames, exactly the 132300 real
    // ones are read.
    QCOMPARE(frames, kLongFrames);
    QCOMPARE(last, 0);
    // The length must keep up with reading, so it is never below the frame just read to.
    QVERIFY(!lengthFellBehind);
    QCOMPARE(device.lengthFrames(), kLongFrames);
    // From the middle, on to the same end.
    const auto [rest, end] = readOn(device, kLongFrames / 2);
    // 132300 / 2 = 66150, so 66150 frames remain.
    QCOMPARE(rest, kLongFrames - kLongFrames / 2);
    QCOMPARE(end, 0);

    const support::Played played =
        support::playToEnd(std::make_unique<AviDevice>(), path.toStdString());
    QCOMPARE(played.done, 1);
    QCOMPARE(played.length, kLongMs);
    QCOMPARE(played.position, kLongMs);
    QCOMPARE(played.frames(), kLongFrames);
    QVERIFY(!played.positionPastLength);
}

void TestAviMalformed::lengthIsMeasuredWithoutAnIndex_data() {
    addShortCountRows();
    QTest::newRow("counting them right") << 1 << 1;
}

// Counts that fall short are put right soon after open, before anything is read.
void TestAviMalformed::lengthIsMeasuredWithoutAnIndex() {
    QFETCH(int, num);
    QFETCH(int, den);
    const QString path = writeMiscounted(num, den);
    QVERIFY(!path.isEmpty());
    AviDevice device;
    QCOMPARE(device.open(path.toStdString()), 0);
    // QTRY_COMPARE_WITH_TIMEOUT polls and handles events for up to 20 s, so the length can be put
    // right in the background while nothing is read.
    QTRY_COMPARE_WITH_TIMEOUT(device.lengthFrames(), kLongFrames, 20000);
}

// A movie closed while its length is being measured stops the measuring and frees everything.
void TestAviMalformed::closingStopsTheMeasuring() {
    const QString path = writeMiscounted(0, 1);
    QVERIFY(!path.isEmpty());
    // Counts of 0 leave the most to measure. Each device is destroyed at the end of its pass, soon
    // after open, and the test passes if all 20 passes return.
    for (int i = 0; i < 20; ++i) {
        NullSink sink;
        AviDevice device(&sink);
        QCOMPARE(device.open(path.toStdString()), 0);
    }
}

void TestAviMalformed::absurdLengthsAreBounded_data() {
    // The first tag with these four bytes starts the stream header that gets patched.
    QTest::addColumn<QByteArray>("header"); // the stream header's type
    QTest::newRow("picture: 100,000,000 frames of 1,000,000 s") << QByteArray("vids");
    QTest::newRow("sound: 100,000,000 blocks of 1,000,000 s") << QByteArray("auds");
}

// A stream header claiming 10^14 s (frames at the sound's rate whose ms overflow a 64-bit
// number) gives the longest length a movie may have, and the movie still opens, plays and
// goes to its end.
void TestAviMalformed::absurdLengthsAreBounded() {
    QFETCH(QByteArray, header);
    // At offset 20 sits the scale, at 24 the rate and at 32 the length, so each unit lasts
    // 1,000,000 / 1 s and 100,000,000 units make 10^14 s.
    QByteArray bytes = patched(movie_, header.constData(), 0, 20, 1000000); // scale
    bytes = patched(bytes, header.constData(), 0, 24, 1);                   // rate
    bytes = patched(bytes, header.constData(), 0, 32, 100000000);           // length
    // longMovie_ is already in memory, so overwriting long.avi does not change what
    // writeMiscounted writes.
    const QString path = dir_.filePath("long.avi");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    // 10^11 ms, well below the 10^17 ms the header claims.
    const std::int64_t bound = 100'000'000'000; // ms, some three years
    NullSink sink;
    StillClock clock;
    AviDevice device(&sink);
    QCOMPARE(device.open(path.toStdString()), media::NoError);
    device.attachClock(&clock);
    QCOMPARE(device.lengthMs(), bound);
    std::vector<std::int16_t> buffer(4096 * std::size_t(device.format().channels));
    // One read that gives frames shows the movie still plays despite its claimed length.
    QVERIFY(device.read(buffer.data(), 4096) > 0);

    // `output` starts null and is dereferenced only after play().
    media::ManualClockOutput* output = nullptr;
    media::Transport transport(media::ManualClockOutput::factory(output));
    QCOMPARE(transport.open(std::make_unique<AviDevice>(), path.toStdString()), 0);
    QCOMPARE(transport.lengthMs(), bound);
    QCOMPARE(transport.play(), 0);
    // Moving the manual clock on by 44100 frames must move the position past 0.
    QVERIFY(output->advance(44100) > 0);
    QVERIFY(transport.positionMs() > 0);
    // next from inside the only stretch goes to the end, which must equal the bounded length.
    QCOMPARE(transport.next(), 0);
    QCOMPARE(transport.positionMs(), transport.lengthMs());
}

QTEST_GUILESS_MAIN(TestAviMalformed)
#include "tst_avi_malformed.moc"
