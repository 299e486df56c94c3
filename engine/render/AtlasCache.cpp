#include "engine/render/AtlasCache.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

namespace eng {
namespace {

constexpr uint32_t kMagic = 0x41594b53;  // "SKYA"
constexpr uint32_t kFileVersion = 2;     // 2: the entry names itself and its maker

std::string& Folder() {
  static std::string folder;
  return folder;
}

std::string PathOf(std::string_view name) {
  return Folder() + "/" + std::string(name) + ".atlas";
}

}  // namespace

void AtlasCache::SetFolder(std::string folder) {
  Folder() = std::move(folder);
}
const std::string& AtlasCache::folder() {
  return Folder();
}

// A result can be passed as the next call's seed, which gives the same hash as one call over the
// joined bytes.
uint64_t AtlasCache::Hash(const void* data, size_t size, uint64_t seed) {
  // FNV-1a over 64 bits: fast enough for a font file, and a changed byte changes the key.
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t h = seed;
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

// This program and the caller's maker, as the entry records them.
std::string MadeBy(std::string_view maker) {
#ifdef SKYSTUNT_VERSION
  std::string by = "skystunt " SKYSTUNT_VERSION;
#else
  std::string by = "skystunt";
#endif
  if (!maker.empty()) by += " | " + std::string(maker);
  return by;
}

bool AtlasCache::Read(std::string_view name, uint64_t key, std::vector<uint8_t>& payload,
                      std::string_view maker) {
  if (Folder().empty()) return false;
  const FileRead read = ReadWholeFile(PathOf(name), kMaxEntryBytes + 4096);
  if (!read.text) {
    if (!read.missing) Log::Warning("Cache entry " + PathOf(name) + " is not used: " + read.error);
    return false;
  }
  const std::span file(reinterpret_cast<const uint8_t*>(read.text->data()), read.text->size());
  if (ReadEntry(file, name, key, payload, maker)) return true;
  Log::Info("Cache entry " + PathOf(name) +
            " was not made for this (another entry, program, driver or source, or damaged); it is "
            "built again");
  return false;
}

namespace {

// What an entry says of itself ahead of its payload.
struct EntryHead {
  uint64_t key = 0;
  std::string name, maker;
  size_t bytes = 0;  // the head's own length
};

bool ReadHead(ByteReader& r, EntryHead& head) {
  uint32_t magic = 0, version = 0, nameLength = 0, makerLength = 0;
  if (!r.Get(magic) || !r.Get(version) || magic != kMagic || version != kFileVersion) return false;
  if (!r.Get(head.key) || !r.Get(nameLength) || nameLength > 256) return false;
  head.name.assign(nameLength, '\0');
  if (!r.GetBytes(head.name.data(), nameLength)) return false;
  if (!r.Get(makerLength) || makerLength > 4096) return false;
  head.maker.assign(makerLength, '\0');
  if (!r.GetBytes(head.maker.data(), makerLength)) return false;
  head.bytes = 4 + 4 + 8 + 4 + nameLength + 4 + makerLength + 8;
  return true;
}

}  // namespace

bool AtlasCache::Present(std::string_view name) {
  if (Folder().empty()) return false;
  const FileRead read = ReadWholeFile(PathOf(name), kMaxEntryBytes + 4096);
  if (!read.text) return false;
  ByteReader r(std::span(reinterpret_cast<const uint8_t*>(read.text->data()), read.text->size()));
  EntryHead head;
  const std::string by = MadeBy({});
  return ReadHead(r, head) && head.name == name &&
         (head.maker == by || head.maker.starts_with(by + " | "));
}

bool AtlasCache::ReadEntry(std::span<const uint8_t> file, std::string_view name, uint64_t key,
                           std::vector<uint8_t>& payload, std::string_view maker) {
  ByteReader r(file);
  EntryHead head;
  if (!ReadHead(r, head) || head.key != key || head.name != name || head.maker != MadeBy(maker))
    return false;
  uint64_t size = 0, check = 0;
  if (!r.Get(size) || size > kMaxEntryBytes || size != file.size() - head.bytes - sizeof(check))
    return false;  // cut short, grown, or claiming more than an entry can hold
  payload.resize(size);
  if (!r.GetBytes(payload.data(), size) || !r.Get(check) || !r.done()) return false;
  return check == Hash(payload.data(), payload.size());
}

bool AtlasCache::Write(std::string_view name, uint64_t key, const std::vector<uint8_t>& payload,
                       std::string_view maker) {
  return Write(name, key, {std::span<const uint8_t>(payload)}, maker);
}

bool AtlasCache::Write(std::string_view name, uint64_t key,
                       std::initializer_list<std::span<const uint8_t>> payload,
                       std::string_view maker) {
  size_t size = 0;
  uint64_t check = 0xcbf29ce484222325ull;
  for (const auto& part : payload) {
    size += part.size();
    check = Hash(part.data(), part.size(), check);  // as over the pieces joined
  }
  if (Folder().empty() || size > kMaxEntryBytes || name.size() > 256) return false;
  std::error_code ec;
  std::filesystem::create_directories(Folder(), ec);
  const std::string by = MadeBy(maker);
  ByteWriter w;
  w.Reserve(sizeof(kMagic) + sizeof(kFileVersion) + sizeof(key) + 2 * sizeof(uint32_t) +
            name.size() + by.size() + 2 * sizeof(uint64_t) + size);
  w.Put(kMagic);
  w.Put(kFileVersion);
  w.Put(key);
  w.Put(static_cast<uint32_t>(name.size()));
  w.PutBytes(name.data(), name.size());
  w.Put(static_cast<uint32_t>(by.size()));
  w.PutBytes(by.data(), by.size());
  w.Put(static_cast<uint64_t>(size));
  for (const auto& part : payload) w.PutBytes(part.data(), part.size());
  w.Put(check);
  // "<entry>.atlas.tmp-<random>", created exclusively without following a link, then renamed.
  return WriteFileAtomic(
      PathOf(name),
      std::string_view(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size()));
}

bool ByteReader::GetBytes(void* out, size_t size) {
  // at_ never passes the end, so the subtraction cannot wrap, while at_ + size could for a huge
  // size.
  if (size > bytes_.size() - at_) return false;
  std::memcpy(out, bytes_.data() + at_, size);
  at_ += size;
  return true;
}

}  // namespace eng
