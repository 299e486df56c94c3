#pragma once
// Built atlases (font distance fields, the sprite set) and linked shader programs kept on
// disk between runs, so that a warm start skips building them. Each entry is keyed by a hash of
// everything it is built from (the source file's bytes, the size asked for, the builder's format);
// a missing, stale or damaged entry is simply built again. The cache is optional: with no folder
// set, or one that cannot be written, everything is built as before.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AtlasCache {
 public:
  // Where entries live (the data folder's cache/); empty turns the cache off.
  static void SetFolder(std::string folder);
  static const std::string& folder();

  static uint64_t Hash(const void* data, size_t size, uint64_t seed = 0xcbf29ce484222325ull);

  // The payload stored under `name` for `key`; false when there is none that matches. An
  // entry carries what made it: its own name, the key (a hash of its sources), this
  // program's version, `maker` (the GL driver, for linked programs) and its size, all checked
  // before use, so an entry copied under another name or made by another program or driver
  // is refused and built again. Read through the capped reader: a folder, a pipe or a device
  // at the entry's name is refused without waiting.
  static bool Read(std::string_view name, uint64_t key, std::vector<uint8_t>& payload,
                   std::string_view maker = {});
  // Stores it through an exclusively created temporary file and a rename; false (and nothing
  // left) when it cannot.
  static bool Write(std::string_view name, uint64_t key, const std::vector<uint8_t>& payload,
                    std::string_view maker = {});
  // The same with the payload in pieces laid end to end: a picture is written from where it
  // lies, without a copy of it first.
  static bool Write(std::string_view name, uint64_t key,
                    std::initializer_list<std::span<const uint8_t>> payload,
                    std::string_view maker = {});
  // Whether an entry under `name` made by this program's version is there, whatever its key
  // and maker: a cheap look before anything exists to make the key with (no GL context yet).
  static bool Present(std::string_view name);
  // The checks of Read on an entry's bytes.
  static bool ReadEntry(std::span<const uint8_t> file, std::string_view name, uint64_t key,
                        std::vector<uint8_t>& payload, std::string_view maker);
  // The largest entry read or written.
  static constexpr size_t kMaxEntryBytes = size_t(128) << 20;
};

// Plain values in and out of a payload, in this machine's byte order (the cache never
// leaves the machine that wrote it).
class ByteWriter {
 public:
  // Room for `more` bytes beyond what is written: a picture-sized entry then grows once,
  // not by doubling (a cold start writes several at once).
  void Reserve(size_t more) { bytes.reserve(bytes.size() + more); }
  template <class T>
  void Put(const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  void PutBytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  std::vector<uint8_t> bytes;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  template <class T>
  bool Get(T& v) {
    return GetBytes(&v, sizeof(T));
  }
  bool GetBytes(void* out, size_t size);
  bool done() const { return at_ == bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace eng
