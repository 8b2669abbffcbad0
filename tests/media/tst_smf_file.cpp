/*
 * Checks the standard MIDI file parser and its tempo map. parseSmf turns bytes into an SmfSequence
 * of merged events, tempos, an end tick and sysex bodies, or returns an error code. SmfTempoMap
 * turns ticks into milliseconds and frames. Files are built byte by byte with the support writer,
 * then cut, padded or patched so that each branch of the parser is reached. Refused files must
 * leave the sequence's events empty, and damaged but readable files keep what they hold up to the
 * damage.
 */
#include "media/midi_errors.h"
#include "media/smf_file.h"
#include "media/smf_tempo_map.h"
#include "support/midi_writer.h"

#include <QTest>

using namespace media;
using support::Bytes;
using support::MidiTrack;

// Registers the byte vector with Qt's meta-type system, so that QTest data rows can carry whole
// files as a column.
Q_DECLARE_METATYPE(Bytes)

namespace {

MidiTrack oneNote() {
    return MidiTrack().noteOn(0, 0, 60, 100).noteOff(96, 0, 60).end();
}

// Writes the header with whatever format and track count it is given, but always appends exactly
// one MTrk chunk, so the header's count can disagree on purpose with what the file holds.
Bytes withTrack(int format, int tracks, int division, const Bytes& track) {
    Bytes file = support::midiHeader(format, tracks, division);
    const Bytes chunk = support::midiChunk("MTrk", track);
    file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// Format 0, one track, 96 ticks to the quarter: the shape most rows here start from.
Bytes oneTrack(const MidiTrack& track) {
    return withTrack(0, 1, 96, track.bytes);
}

// Takes the first vector by value, so it appends to its own copy and leaves the caller's bytes as
// they were.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

class TestSmfFile : public QObject {
    Q_OBJECT
private slots:
    void refusesMalformedFiles_data();
    void refusesMalformedFiles();
    void mergesFormat1TracksByTick();
    void playsFormat2TracksOneAfterAnother();
    void playsWhatDamagedFilesHold_data();
    void playsWhatDamagedFilesHold();
    void tempoZeroIsTheDefault();
    void acceptsWhatWritersLeaveAround_data();
    void acceptsWhatWritersLeaveAround();
    void keepsSystemExclusiveBodies();
    void tempoMapTimesTicks_data();
    void tempoMapTimesTicks();
};

void TestSmfFile::refusesMalformedFiles_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<int>("error");

    // Only the raw track bytes with no chunk around them; withTrack wraps them.
    const Bytes good = oneNote().bytes;
    const Bytes shortHeader = support::midiShortHeader();
    const Bytes longHeaderLength = support::midiHeaderPastEnd();
    const Bytes rmidPastEnd = support::rmidDataPastEnd(oneTrack(oneNote()));
    const Bytes rmidNoData = support::rmidWithoutData(oneTrack(oneNote()));

    QTest::newRow("text") << Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w',
                                   'o', 'r', 'l', 'd', '!', '!', '!'}
                          << int(NotMidiFile);
    QTest::newRow("header only 14 bytes short")
        << Bytes{'M', 'T', 'h', 'd', 0, 0} << int(NotMidiFile);
    QTest::newRow("header length 4") << shortHeader << int(BadMidiHeader);
    QTest::newRow("format 3") << withTrack(3, 1, 96, good) << int(BadMidiHeader);
    QTest::newRow("header past end") << longHeaderLength << int(ChunkPastEnd);
    // A header with no track chunk after it is refused whether it counts zero tracks or two.
    QTest::newRow("no tracks") << support::midiHeader(1, 0, 96) << int(TrackCountMismatch);
    QTest::newRow("counts tracks, holds none")
        << support::midiHeader(1, 2, 96) << int(TrackCountMismatch);
    // The unknown chunk declares two body bytes; dropping the last leaves one, so the chunk runs
    // past the end of the file.
    Bytes unknownPastEnd = concat(withTrack(1, 1, 96, good), support::midiChunk("XFIH", {1, 2}));
    unknownPastEnd.back() = 0;
    unknownPastEnd.resize(unknownPastEnd.size() - 1);
    QTest::newRow("other chunk past end") << unknownPastEnd << int(ChunkPastEnd);
    QTest::newRow("more tracks than counted")
        << concat(withTrack(1, 1, 96, good), support::midiChunk("MTrk", good))
        << int(TrackCountMismatch);
    QTest::newRow("format 0 with two tracks")
        << withTrack(0, 2, 96, good) << int(TrackCountMismatch);
    // 0xE728 has the top bit set, which marks the division as SMPTE time rather than ticks to the
    // quarter.
    QTest::newRow("smpte division") << withTrack(0, 1, 0xE728, good) << int(SmpteDivision);
    QTest::newRow("division 0") << withTrack(0, 1, 0, good) << int(ZeroDivision);
    // Four bytes that all carry the continuation bit push the number into a fifth byte, one more
    // than a variable-length quantity may use.
    QTest::newRow("5-byte delta")
        << oneTrack(MidiTrack().raw({0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 60, 1}).end())
        << int(BadVariableLength);
    QTest::newRow("5-byte meta length")
        << oneTrack(MidiTrack().raw({0x00, 0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x00}).end())
        << int(BadVariableLength);
    // A set-tempo meta event must carry exactly three bytes; two and four are both refused.
    QTest::newRow("tempo of 2 bytes")
        << oneTrack(MidiTrack().event(0, {0xFF, 0x51, 0x02, 0x07, 0xA1}).end()) << int(BadTempo);
    QTest::newRow("tempo of 4 bytes")
        << oneTrack(MidiTrack().event(0, {0xFF, 0x51, 0x04, 0, 0x07, 0xA1, 0x20}).end())
        << int(BadTempo);
    // Data bytes with no earlier status byte leave running status nothing to repeat.
    QTest::newRow("running status at start")
        << oneTrack(MidiTrack().event(0, {60, 100}).end()) << int(NoRunningStatus);
    QTest::newRow("note cut short")
        << oneTrack(MidiTrack().event(0, {0x90, 60})) << int(TruncatedEvent);
    QTest::newRow("delta cut short") << oneTrack(MidiTrack().raw({0x81})) << int(TruncatedEvent);
    QTest::newRow("status cut short") << oneTrack(MidiTrack().raw({0x00})) << int(TruncatedEvent);
    QTest::newRow("meta past track")
        << oneTrack(MidiTrack().event(0, {0xFF, 0x01, 0x10, 'a'})) << int(TruncatedEvent);
    QTest::newRow("meta type cut short")
        << oneTrack(MidiTrack().event(0, {0xFF})) << int(TruncatedEvent);
    QTest::newRow("sysex past track")
        << oneTrack(MidiTrack().event(0, {0xF0, 0x7F, 0x7E})) << int(TruncatedEvent);
    QTest::newRow("status 0xF4") << oneTrack(MidiTrack().event(0, {0xF4}).end()) << int(BadStatus);
    QTest::newRow("status 0xF8") << oneTrack(MidiTrack().event(0, {0xF8}).end()) << int(BadStatus);
    QTest::newRow("data byte 0x90")
        << oneTrack(MidiTrack().event(0, {0x90, 60, 0x90}).end()) << int(BadDataByte);
    QTest::newRow("rmid data past end") << rmidPastEnd << int(ChunkPastEnd);
    QTest::newRow("rmid without data") << rmidNoData << int(NotMidiFile);
    // A file of zeros would otherwise fail as not MIDI, so this row shows that the size limit is
    // what refuses it.
    QTest::newRow("too large") << Bytes(kMaxMidiFileBytes + 1, 0) << int(MidiFileTooLarge);
}

void TestSmfFile::refusesMalformedFiles() {
    QFETCH(Bytes, file);
    QFETCH(int, error);
    SmfSequence sequence;
    QCOMPARE(parseSmf(file, sequence), error);
    // A refusal must not leave a partly filled sequence behind.
    QVERIFY(sequence.events.empty());
}

void TestSmfFile::mergesFormat1TracksByTick() {
    const Bytes file =
        support::midiFile(1, 96,
                          {MidiTrack().tempo(0, 400000).tempo(96, 300000).end(200),
                           MidiTrack().noteOn(10, 0, 60, 90).noteOff(90, 0, 60).end(),
                           MidiTrack().noteOn(50, 1, 64, 80).end(100)});
    SmfSequence sequence;
    QCOMPARE(parseSmf(file, sequence), 0);
    QCOMPARE(sequence.format, 1);
    QCOMPARE(sequence.division, 96);
    // The tempo track's end of track comes 200 ticks after its tick-96 tempo, at 296. The note
    // tracks end at 100 and 150, so the sequence ends at the latest track end.
    QCOMPARE(sequence.endTick, 296);
    QCOMPARE(sequence.tempos.size(), 2u);
    QCOMPARE(sequence.tempos[1].tick, 96);
    QCOMPARE(sequence.tempos[1].usPerQuarter, 300000u);
    // Events from all tracks are interleaved by tick: 10 from the second track, 50 from the third
    // on channel 1 (0x91), then the note-off at 100. Tempo changes go to tempos, not events.
    const std::vector<std::pair<std::int64_t, int>> expected{{10, 0x90}, {50, 0x91}, {100, 0x80}};
    QCOMPARE(sequence.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(sequence.events[i].tick, expected[i].first);
        QCOMPARE(int(sequence.events[i].status), expected[i].second);
    }
}

void TestSmfFile::playsFormat2TracksOneAfterAnother() {
    const Bytes file = support::midiFile(
        2, 96,
        {MidiTrack().tempo(0, 250000).noteOn(0, 0, 60, 90).noteOff(100, 0, 60).end(),
         MidiTrack().noteOn(20, 0, 62, 90).noteOff(30, 0, 62).end(10)});
    SmfSequence sequence;
    QCOMPARE(parseSmf(file, sequence), 0);
    // Format 2 tracks are laid end to end: the first ends at 100, so the second's note-on at 20
    // lands at 120 and its end at 100 + 20 + 30 + 10 = 160.
    QCOMPARE(sequence.endTick, 160);
    QCOMPARE(sequence.events.size(), 4u);
    QCOMPARE(sequence.events[2].tick, 120);
    // The second track starts again at the default tempo.
    QCOMPARE(sequence.tempos.back().tick, 100);
    QCOMPARE(sequence.tempos.back().usPerQuarter, 500000u);
    const SmfTempoMap map(sequence.tempos, sequence.division);
    // 100 ticks at 250000 µs / 96 and 60 at 500000 µs / 96: 572.92 ms, rounded up.
    QCOMPARE(map.msAt(160), 573);
}

void TestSmfFile::playsWhatDamagedFilesHold_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("endTick");
    const Bytes good = oneNote().bytes;
    const MidiTrack twoNotes = MidiTrack()
                                   .noteOn(0, 0, 60, 100)
                                   .noteOff(96, 0, 60)
                                   .noteOn(10, 0, 62, 100)
                                   .noteOff(20, 0, 62);
    Bytes trackPastEnd = withTrack(0, 1, 96, good);
    // Byte 14 + 7 is the low byte of the track's length, after the 14-byte header, the chunk id
    // and the top three length bytes. Raising it makes the track claim one byte more than the file
    // holds.
    trackPastEnd[14 + 7] += 1;
    Bytes cutInsideANote = oneTrack(MidiTrack(twoNotes).end());
    cutInsideANote.resize(cutInsideANote.size() - 9); // inside the second note-on
    Bytes cutInsideADelta =
        oneTrack(MidiTrack().noteOn(0, 0, 60, 100).noteOff(96, 0, 60).raw({0x81}));
    cutInsideADelta[14 + 7] += 1; // the track claims a byte the cut took
    // Three tracks are counted: one whole, a second cut by five bytes, and a third that is
    // missing. The expected count of three events means one event survives from the cut track.
    Bytes cutInsideSecondTrack =
        concat(withTrack(1, 3, 96, good), support::midiChunk("MTrk", good));
    cutInsideSecondTrack.resize(cutInsideSecondTrack.size() - 5);

    QTest::newRow("no end of track")
        << oneTrack(MidiTrack().noteOn(0, 0, 60, 100).noteOff(96, 0, 60)) << 2 << 96;
    QTest::newRow("an empty track beside a whole one")
        << concat(withTrack(1, 2, 96, good), support::midiChunk("MTrk", {})) << 2 << 96;
    // Fewer tracks than counted is accepted as long as one is present, unlike the header-only rows
    // refused above.
    QTest::newRow("fewer tracks than counted") << withTrack(1, 2, 96, good) << 2 << 96;
    QTest::newRow("track past end") << trackPastEnd << 2 << 96;
    QTest::newRow("cut inside an event") << cutInsideANote << 2 << 96;
    QTest::newRow("cut inside a delta") << cutInsideADelta << 2 << 96;
    QTest::newRow("three counted, cut inside the second") << cutInsideSecondTrack << 3 << 96;
}

// What the file holds plays; where a track stops early, its last whole event is its end.
void TestSmfFile::playsWhatDamagedFilesHold() {
    QFETCH(Bytes, file);
    QFETCH(int, events);
    QFETCH(int, endTick);
    SmfSequence sequence;
    QCOMPARE(parseSmf(file, sequence), 0);
    QCOMPARE(int(sequence.events.size()), events);
    QCOMPARE(sequence.endTick, endTick);
}

void TestSmfFile::tempoZeroIsTheDefault() {
    // Tempo 0 becomes the default 500000 µs, so the 96 ticks at division 96 are one quarter, 500
    // ms.
    const Bytes file = oneTrack(MidiTrack().tempo(0, 0).noteOn(0, 0, 60, 90).end(96));
    SmfSequence sequence;
    QCOMPARE(parseSmf(file, sequence), 0);
    QCOMPARE(sequence.tempos.size(), 1u);
    QCOMPARE(sequence.tempos[0].usPerQuarter, 500000u);
    QCOMPARE(SmfTempoMap(sequence.tempos, sequence.division).msAt(96), 500);
}

void TestSmfFile::acceptsWhatWritersLeaveAround_data() {
    QTest::addColumn<Bytes>("file");
    const Bytes smf = oneTrack(oneNote());
    // A header body of eight bytes, the usual six plus two more, is accepted, while a four-byte
    // one is refused above.
    Bytes longHeader = support::midiChunk("MThd", {0, 0, 0, 1, 0, 96, 0xAA, 0xBB});
    const Bytes track = support::midiChunk("MTrk", oneNote().bytes);
    QTest::newRow("plain") << smf;
    QTest::newRow("rmid") << support::rmidFile(smf);
    // One extra zero after the file makes the embedded MIDI data odd-sized.
    QTest::newRow("rmid odd size") << support::rmidFile(concat(smf, {0}));
    QTest::newRow("8-byte header") << concat(longHeader, track);
    QTest::newRow("trailing padding") << concat(smf, {0, 0, 0});
    QTest::newRow("unknown chunk")
        << concat(concat(support::midiHeader(0, 1, 96), support::midiChunk("XFIH", {1, 2})), track);
    // A note-on after the end-of-track meta event is ignored, so only oneNote's two events and its
    // end tick of 96 remain.
    QTest::newRow("bytes after end of track")
        << oneTrack(MidiTrack(oneNote()).raw({0x00, 0x90, 60, 100}));
}

void TestSmfFile::acceptsWhatWritersLeaveAround() {
    QFETCH(Bytes, file);
    SmfSequence sequence;
    QCOMPARE(parseSmf(file, sequence), 0);
    QCOMPARE(sequence.events.size(), 2u);
    QCOMPARE(sequence.endTick, 96);
}

void TestSmfFile::keepsSystemExclusiveBodies() {
    const Bytes file = oneTrack(MidiTrack()
                                    .event(0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
                                    .event(0, {0xF7, 0x02, 0x43, 0x10})
                                    .noteOn(0, 0, 60, 90)
                                    .event(5, {61, 90}) // running status
                                    .end());
    SmfSequence sequence;
    QCOMPARE(parseSmf(file, sequence), 0);
    // The F0 event's length of 5 counts the closing F7, which is not kept, so the stored body is
    // four bytes. The F7 escape packet after it adds no event, hence three events.
    QCOMPARE(sequence.events.size(), 3u);
    const MidiEvent& sysex = sequence.events[0];
    QCOMPARE(int(sysex.status), 0xF0);
    QCOMPARE(sysex.sysexLength, 4u);
    QCOMPARE(QByteArray(sequence.sysex.data() + sysex.sysexOffset, 4),
             QByteArray("\x7E\x7F\x09\x01"));
    // The third event reuses status 0x90 from the note before it by running status, 5 ticks later.
    QCOMPARE(int(sequence.events[2].data1), 61);
    QCOMPARE(sequence.events[2].tick, 5);
}

void TestSmfFile::tempoMapTimesTicks_data() {
    QTest::addColumn<int>("division");
    QTest::addColumn<std::int64_t>("tick");
    QTest::addColumn<std::int64_t>("ms");
    QTest::addColumn<std::int64_t>("frame");

    // Tempo 500000 µs to the quarter, then 250000 from tick 2 * division.
    QTest::newRow("start") << 480 << std::int64_t(0) << std::int64_t(0) << std::int64_t(0);
    // At division 480, one beat at 500000 µs is 500 ms, 22050 frames at 44.1 kHz. Tick 1440 is two
    // such beats, 1000 ms, plus one at 250000 µs: 1250 ms, or 55125 frames.
    QTest::newRow("one beat") << 480 << std::int64_t(480) << std::int64_t(500)
                              << std::int64_t(22050);
    QTest::newRow("after change") << 480 << std::int64_t(1440) << std::int64_t(1250)
                                  << std::int64_t(55125);
    // At division 3, six ticks make two beats, 1000 ms, and the seventh adds a third of 250 ms.
    // That gives 1083.33 ms, expected as 1084, while 3250/3 ms × 44.1 gives exactly 47775 frames.
    QTest::newRow("part of a ms") << 3 << std::int64_t(7) << std::int64_t(1084)
                                  << std::int64_t(47775);
}

void TestSmfFile::tempoMapTimesTicks() {
    QFETCH(int, division);
    QFETCH(std::int64_t, tick);
    QFETCH(std::int64_t, ms);
    QFETCH(std::int64_t, frame);
    // Two tempos share tick 2 * division, and the expected times follow the later one, 250000.
    const SmfTempoMap map({{0, 500000}, {2 * division, 100000}, {2 * division, 250000}}, division);
    QCOMPARE(map.msAt(tick), ms);
    QCOMPARE(map.frameAt(tick, 44100), frame);
}

QTEST_GUILESS_MAIN(TestSmfFile)
#include "tst_smf_file.moc"
