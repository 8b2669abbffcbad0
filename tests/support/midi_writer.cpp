/*
 * Builds Standard MIDI Files and RIFF RMID files in memory, byte by byte. MidiTrack gathers
 * delta-prefixed events in its public bytes, midiFile puts each track's bytes in an "MTrk" chunk
 * after an "MThd" header, and rmidFile wraps a whole file in RIFF. The damaged variants start from
 * well-formed output and overwrite one byte at a fixed offset.
 */
#include "midi_writer.h"

namespace support {

namespace {

void append(Bytes& to, const Bytes& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

void bigEndian(Bytes& to, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        to.push_back(std::uint8_t(value >> (8 * i)));
}

void littleEndian32(Bytes& to, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        to.push_back(std::uint8_t(value >> (8 * i)));
}

} // namespace

// Seven bits to a byte, most significant first, every byte but the last with 0x80 set: 200 gives
// 0x48, then 0x81 is put in front, so 0x81 0x48; zero gives the single byte 0x00.
Bytes midiNumber(std::uint32_t value) {
    Bytes bytes{std::uint8_t(value & 0x7F)};
    while (value >>= 7)
        bytes.insert(bytes.begin(), std::uint8_t(0x80 | (value & 0x7F)));
    return bytes;
}

MidiTrack& MidiTrack::raw(const Bytes& more) {
    append(bytes, more);
    return *this;
}

MidiTrack& MidiTrack::event(std::uint32_t delta, const Bytes& more) {
    append(bytes, midiNumber(delta));
    return raw(more);
}

MidiTrack& MidiTrack::noteOn(std::uint32_t delta, int channel, int key, int velocity) {
    return event(delta, {std::uint8_t(0x90 | channel), std::uint8_t(key), std::uint8_t(velocity)});
}

MidiTrack& MidiTrack::noteOff(std::uint32_t delta, int channel, int key) {
    // The release velocity is always 64.
    return event(delta, {std::uint8_t(0x80 | channel), std::uint8_t(key), 64});
}

MidiTrack& MidiTrack::program(std::uint32_t delta, int channel, int number) {
    return event(delta, {std::uint8_t(0xC0 | channel), std::uint8_t(number)});
}

MidiTrack& MidiTrack::tempo(std::uint32_t delta, std::uint32_t usPerQuarter) {
    Bytes meta{0xFF, 0x51, 0x03};
    // Only the low three bytes of usPerQuarter are kept.
    bigEndian(meta, usPerQuarter, 3);
    return event(delta, meta);
}

MidiTrack& MidiTrack::end(std::uint32_t delta) {
    return event(delta, {0xFF, 0x2F, 0x00});
}

Bytes midiChunk(const char* id, const Bytes& body) {
    Bytes chunk(id, id + 4);
    bigEndian(chunk, std::uint32_t(body.size()), 4);
    append(chunk, body);
    return chunk;
}

Bytes midiHeader(int format, int tracks, int division) {
    Bytes body;
    bigEndian(body, std::uint32_t(format), 2);
    bigEndian(body, std::uint32_t(tracks), 2);
    bigEndian(body, std::uint32_t(division), 2);
    return midiChunk("MThd", body);
}

Bytes midiFile(int format, int division, const std::vector<MidiTrack>& tracks) {
    Bytes file = midiHeader(format, int(tracks.size()), division);
    for (const MidiTrack& track : tracks)
        append(file, midiChunk("MTrk", track.bytes));
    return file;
}

Bytes rmidFile(const Bytes& smf) {
    Bytes body{'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
    littleEndian32(body, std::uint32_t(smf.size()));
    append(body, smf);
    // The data chunk's size counts only the SMF, while the RIFF size below counts the pad byte
    // too.
    if (smf.size() & 1)
        body.push_back(0);
    Bytes file{'R', 'I', 'F', 'F'};
    littleEndian32(file, std::uint32_t(body.size()));
    append(file, body);
    return file;
}

Bytes midiShortHeader() {
    Bytes header = midiChunk("MThd", {0, 0, 0, 1});
    // The chunk is 12 bytes with its length field saying 4; two zero bytes bring it to a normal
    // header's 14.
    header.resize(14);
    return header;
}

Bytes midiHeaderPastEnd() {
    Bytes header = midiHeader(0, 1, 96);
    // Byte 7 is the low byte of the big-endian length, so the length 6 becomes 255, far past the
    // 14 bytes.
    header[7] = 0xFF;
    return header;
}

Bytes rmidDataPastEnd(const Bytes& smf) {
    Bytes file = rmidFile(smf);
    // Bytes 16 to 19 hold the data chunk's little-endian size after "RIFF", the RIFF size, "RMID"
    // and "data"; this overwrites its low byte.
    file[16] = 0xFF;
    return file;
}

Bytes rmidWithoutData(const Bytes& smf) {
    Bytes file = rmidFile(smf);
    // Byte 12 is the first letter of the "data" id, which becomes "xata".
    file[12] = 'x';
    return file;
}

} // namespace support
