#pragma once

#include "support/bytes.h"

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <string>

// The seed corpora: small whole media of the shapes the engine plays, and the hostile files
// the engine's tests hold, each a fault found or a refusal worth keeping.
namespace seeds {

using support::Bytes;

// One medium's seed folder. add() writes a seed; ok() says whether every write succeeded.
class Folder {
public:
    explicit Folder(std::string path) : path_(std::move(path)) {}
    std::string path(const std::string& name) const { return path_ + "/" + name; }
    void add(const std::string& name, const Bytes& bytes);
    void fail(const std::string& what); // a seed that could not be made
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = true;
};

Bytes readBytes(const std::string& path);
Bytes concat(Bytes a, const Bytes& b);
// The offset of the `occurrence`-th (from 0) `tag` at or after `from`; bytes.size() if none.
std::size_t find(const Bytes& bytes, const char* tag, int occurrence = 0, std::size_t from = 0);
// `bytes` with the 32-bit little-endian field at `at` set to `value` (unchanged past the end).
Bytes withLe32(Bytes bytes, std::size_t at, std::uint32_t value);
// `bytes` with the first `keep` bytes only.
Bytes cut(const Bytes& bytes, std::size_t keep);

void addWaves(Folder& folder);
void addMidiFiles(Folder& folder);
void addMovies(Folder& folder);
void addDiscs(Folder& folder);

} // namespace seeds
