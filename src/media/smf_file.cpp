#include "smf_file.h"

#include "midi_errors.h"

#include <algorithm>
#include <cstring>

namespace media {

namespace {

constexpr std::uint32_t kDefaultTempo = 500000; // µs per quarter: 120 beats a minute

std::uint32_t bigEndian(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

std::uint32_t littleEndian32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

bool isId(const std::uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

// Walks one track's bytes; every read is checked against the track's end.
class TrackReader {
public:
    TrackReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return pos_ == size_; }
    bool has(std::size_t bytes) const { return bytes <= size_ - pos_; }
    std::uint8_t peek() const { return data_[pos_]; }
    std::uint8_t next() { return data_[pos_++]; }
    const std::uint8_t* here() const { return data_ + pos_; }
    void skip(std::size_t bytes) { pos_ += bytes; }

    // A variable-length number: 7 bits a byte, at most 4 bytes.
    int number(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (atEnd())
                return TruncatedEvent;
            const std::uint8_t byte = next();
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80))
                return 0;
        }
        return BadVariableLength;
    }

    // The length of a block of bytes that follows, checked to lie inside the track.
    int block(std::uint32_t& length) {
        if (int error = number(length))
            return error;
        return has(length) ? 0 : TruncatedEvent;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class TrackParser {
public:
    TrackParser(SmfSequence& out, std::int64_t startTick) : out_(out), tick_(startTick) {}

    // Returns 0 with endTick() set, or a MidiError. A track without its end-of-track event ends
    // after its last event; one `cut` off by the end of the file, after its last whole one.
    int parse(TrackReader& in, bool cut) {
        const int error = events(in);
        if (error == TruncatedEvent && cut) {
            tick_ = lastTick_;
            return 0;
        }
        return error;
    }

    std::int64_t endTick() const { return tick_; }

private:
    int events(TrackReader& in) {
        std::uint8_t running = 0;
        while (!in.atEnd()) {
            lastTick_ = tick_;
            std::uint32_t delta = 0;
            if (int error = in.number(delta))
                return error;
            tick_ += delta;
            if (in.atEnd())
                return TruncatedEvent;
            std::uint8_t status = in.peek();
            if (status & 0x80)
                in.skip(1);
            else if (running == 0)
                return NoRunningStatus;
            else
                status = running;

            int error = 0;
            if (status < 0xF0) {
                running = status;
                error = channelMessage(in, status);
            } else if (status == 0xF0 || status == 0xF7) {
                error = systemExclusive(in, status);
            } else if (status == 0xFF) {
                bool end = false;
                error = meta(in, end);
                if (!error && end)
                    return 0;
            } else {
                error = BadStatus;
            }
            if (error)
                return error;
        }
        return 0;
    }

    int channelMessage(TrackReader& in, std::uint8_t status) {
        const int kind = status & 0xF0;
        const int count = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if (!in.has(count))
            return TruncatedEvent;
        MidiEvent event;
        event.tick = tick_;
        event.status = status;
        event.data1 = in.next();
        event.data2 = count == 2 ? in.next() : 0;
        if ((event.data1 | event.data2) & 0x80)
            return BadDataByte;
        out_.events.push_back(event);
        return 0;
    }

    int systemExclusive(TrackReader& in, std::uint8_t status) {
        std::uint32_t length = 0;
        if (int error = in.block(length))
            return error;
        // 0xF7 packets continue a split message or carry raw bytes: the synthesiser
        // only understands whole messages, so they are skipped.
        if (status == 0xF0) {
            std::uint32_t body = length;
            if (body > 0 && in.here()[body - 1] == 0xF7)
                --body;
            MidiEvent event;
            event.tick = tick_;
            event.status = 0xF0;
            event.sysexOffset = std::uint32_t(out_.sysex.size());
            event.sysexLength = body;
            out_.sysex.insert(out_.sysex.end(), in.here(), in.here() + body);
            out_.events.push_back(event);
        }
        in.skip(length);
        return 0;
    }

    int meta(TrackReader& in, bool& end) {
        if (in.atEnd())
            return TruncatedEvent;
        const std::uint8_t type = in.next();
        std::uint32_t length = 0;
        if (int error = in.block(length))
            return error;
        if (type == 0x2F) {
            end = true;
        } else if (type == 0x51) {
            if (length != 3)
                return BadTempo;
            // A tempo of 0 would stop time; players take the default instead.
            const std::uint32_t tempo = bigEndian(in.here(), 3);
            out_.tempos.push_back({tick_, tempo == 0 ? kDefaultTempo : tempo});
        }
        in.skip(length);
        return 0;
    }

    SmfSequence& out_;
    std::int64_t tick_;
    std::int64_t lastTick_ = 0; // where the event being read began
};

int parseHeader(const std::uint8_t* p, std::size_t size, SmfSequence& out, int& tracks) {
    const std::uint32_t length = bigEndian(p + 4, 4);
    if (length < 6)
        return BadMidiHeader;
    if (length > size - 8)
        return ChunkPastEnd;
    out.format = int(bigEndian(p + 8, 2));
    tracks = int(bigEndian(p + 10, 2));
    out.division = int(bigEndian(p + 12, 2));
    if (out.format > 2)
        return BadMidiHeader;
    if (out.division & 0x8000)
        return SmpteDivision;
    if (out.division == 0)
        return ZeroDivision;
    if (tracks == 0 || (out.format == 0 && tracks != 1))
        return TrackCountMismatch;
    return 0;
}

int parseTracks(const std::uint8_t* p, std::size_t size, SmfSequence& out) {
    if (size < 14 || !isId(p, "MThd"))
        return NotMidiFile;
    int tracks = 0;
    if (int error = parseHeader(p, size, out, tracks))
        return error;

    std::size_t pos = 8 + bigEndian(p + 4, 4);
    int found = 0;
    std::int64_t end = 0;
    // Fewer than 8 bytes left cannot be a chunk: padding some writers leave is ignored.
    while (size - pos >= 8) {
        std::uint32_t length = bigEndian(p + pos + 4, 4);
        const bool track = isId(p + pos, "MTrk");
        // A download cut off inside a track: the track goes as far as the file.
        const bool cut = length > size - pos - 8;
        if (cut && !track)
            return ChunkPastEnd;
        if (cut)
            length = std::uint32_t(size - pos - 8);
        if (track) {
            if (++found > tracks)
                return TrackCountMismatch;
            const std::int64_t start = out.format == 2 ? end : 0;
            if (out.format == 2)
                out.tempos.push_back({start, kDefaultTempo});
            TrackReader reader(p + pos + 8, length);
            TrackParser parser(out, start);
            if (int error = parser.parse(reader, cut))
                return error;
            end = std::max(end, parser.endTick());
        }
        pos += 8 + length;
    }
    // Fewer tracks than the header counts: a cut-off download, whose tracks there play.
    if (found == 0)
        return TrackCountMismatch;
    out.endTick = end;
    return 0;
}

// The Standard MIDI File inside a RIFF RMID file: its "data" chunk.
int unwrapRmid(const std::uint8_t*& p, std::size_t& size) {
    const std::size_t riffEnd = std::min<std::size_t>(size, 8 + std::size_t(littleEndian32(p + 4)));
    std::size_t pos = 12;
    while (riffEnd >= pos + 8) {
        const std::uint32_t length = littleEndian32(p + pos + 4);
        if (length > size - pos - 8)
            return ChunkPastEnd;
        if (isId(p + pos, "data")) {
            p += pos + 8;
            size = length;
            return 0;
        }
        pos += 8 + length + (length & 1);
    }
    return NotMidiFile;
}

bool isRmid(const std::uint8_t* p, std::size_t size) {
    return size >= 12 && isId(p, "RIFF") && isId(p + 8, "RMID");
}

} // namespace

int parseSmf(const std::vector<std::uint8_t>& bytes, SmfSequence& out) {
    out = {};
    if (std::int64_t(bytes.size()) > kMaxMidiFileBytes)
        return MidiFileTooLarge;
    const std::uint8_t* p = bytes.data();
    std::size_t size = bytes.size();
    if (isRmid(p, size)) {
        if (int error = unwrapRmid(p, size))
            return error;
    }
    if (int error = parseTracks(p, size, out)) {
        out = {};
        return error;
    }
    const auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    std::stable_sort(out.events.begin(), out.events.end(), byTick);
    std::stable_sort(out.tempos.begin(), out.tempos.end(), byTick);
    return 0;
}

} // namespace media
