/*
 * Stores byte payloads as one file per name, each holding a header, the payload and a trailing
 * hash of the payload. Write builds the file under a temporary name and renames it into place;
 * Read accepts it only when format, key, length and hash agree. Both return false at once while
 * the shared folder string is empty, so SetFolder comes first.
 */
#include "engine/render/AtlasCache.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace eng {
namespace {

constexpr uint32_t kMagic = 0x41594b53;  // "SKYA"
constexpr uint32_t kFileVersion = 1;

std::string& Folder() {
  static std::string folder;
  return folder;
}

std::string PathOf(std::string_view name) { return Folder() + "/" + std::string(name) + ".atlas"; }

}  // namespace

void AtlasCache::SetFolder(std::string folder) { Folder() = std::move(folder); }
const std::string& AtlasCache::folder() { return Folder(); }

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

bool AtlasCache::Read(std::string_view name, uint64_t key, std::vector<uint8_t>& payload) {
  if (Folder().empty()) return false;
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ByteReader r(file);
  uint32_t magic = 0, version = 0;
  uint64_t storedKey = 0, size = 0, check = 0;
  if (!r.Get(magic) || !r.Get(version) || !r.Get(storedKey) || !r.Get(size)) return false;
  if (magic != kMagic || version != kFileVersion || storedKey != key) return false;
  // The header takes 4 + 4 + 8 + 8 = 24 bytes and the hash 8 more, so a 100-byte payload makes a
  // 132-byte file.
  if (size != file.size() - 24 - sizeof(check)) return false;  // cut short or grown
  payload.resize(size);
  if (!r.GetBytes(payload.data(), size) || !r.Get(check) || !r.done()) return false;
  return check == Hash(payload.data(), payload.size());
}

bool AtlasCache::Write(std::string_view name, uint64_t key, const std::vector<uint8_t>& payload) {
  if (Folder().empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(Folder(), ec);
  const std::string path = PathOf(name);
  // The process id keeps two running processes from writing the same temporary file.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  ByteWriter w;
  w.Put(kMagic);
  w.Put(kFileVersion);
  w.Put(key);
  w.Put(static_cast<uint64_t>(payload.size()));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size()));
    out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    const uint64_t check = Hash(payload.data(), payload.size());
    out.write(reinterpret_cast<const char*>(&check), sizeof check);
    // Closing flushes the buffer, so a full disk shows up in the test below, before the rename.
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (!ec) return true;
  std::filesystem::remove(temp, ec);
  return false;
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
