// make_seeds OUT: writes the seed corpora into OUT/wave, OUT/midi, OUT/avi and OUT/cd.
#include "seeds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace seeds {

// A failed write is recorded through fail() rather than stopping, so the remaining seeds of the
// folder are still written.
void Folder::add(const std::string& name, const Bytes& bytes) {
    if (!support::writeBytes(path(name), bytes))
        fail("cannot write " + path(name));
}

// ok_ is only ever cleared, never set back, so ok() afterwards tells whether any seed of this
// folder failed.
void Folder::fail(const std::string& what) {
    std::fprintf(stderr, "make_seeds: %s\n", what.c_str());
    ok_ = false;
}

// A file that cannot be opened gives an empty stream, so the result is simply empty and no error
// is reported.
Bytes readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `from` is clamped to the size, and the search resumes one byte past each match, so overlapping
// matches count. For "aaaa" and tag "aa", occurrence 1 finds 0, resumes at 1 and returns 1.
std::size_t find(const Bytes& bytes, const char* tag, int occurrence, std::size_t from) {
    const std::string_view t(tag);
    auto at = bytes.begin() + std::ptrdiff_t(std::min(from, bytes.size()));
    for (int i = 0;; ++i) {
        at = std::search(at, bytes.end(), t.begin(), t.end());
        if (at == bytes.end() || i == occurrence)
            return std::size_t(at - bytes.begin());
        ++at;
    }
}

// Writes the lowest byte first. For 0x7ffffff0 that gives f0 ff ff 7f, and bytes at or past the
// end are skipped one by one.
Bytes withLe32(Bytes bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4 && at + std::size_t(i) < bytes.size(); ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    return bytes;
}

Bytes cut(const Bytes& bytes, std::size_t keep) {
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(keep, bytes.size())));
}

} // namespace seeds

// Every medium is filled even after one fails. The exit code is 2 for wrong usage, 1 if any folder
// reported a failure, else 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUT\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    bool ok = true;
    const struct {
        const char* name;
        void (*add)(seeds::Folder&);
    } media[] = {{"wave", seeds::addWaves},
                 {"midi", seeds::addMidiFiles},
                 {"avi", seeds::addMovies},
                 {"cd", seeds::addDiscs}};
    for (const auto& medium : media) {
        std::filesystem::create_directories(out / medium.name);
        seeds::Folder folder((out / medium.name).string());
        medium.add(folder);
        ok = ok && folder.ok();
    }
    return ok ? 0 : 1;
}
