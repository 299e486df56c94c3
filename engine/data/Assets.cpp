#include "engine/data/Assets.h"

#include <map>
#include <unordered_map>

namespace eng::data {
namespace {

struct Kind {
  std::string name;
  std::map<std::string, void*, std::less<>> assets;
  AssetRegistry::Resolver resolver;
};

std::unordered_map<std::type_index, Kind>& Kinds() {
  static std::unordered_map<std::type_index, Kind> k;
  return k;
}

}  // namespace

void AssetRegistry::Add(std::type_index type, std::string_view kind, std::string name,
                        void* asset) {
  Kind& k = Kinds()[type];
  if (!kind.empty()) k.name = std::string(kind);
  k.assets[std::move(name)] = asset;
}

void AssetRegistry::Remove(std::type_index type, std::string_view name) {
  auto it = Kinds().find(type);
  if (it == Kinds().end()) return;
  if (auto a = it->second.assets.find(name); a != it->second.assets.end())
    it->second.assets.erase(a);
}

void AssetRegistry::AddResolver(std::type_index type, std::string_view kind, Resolver resolver) {
  Kind& k = Kinds()[type];
  if (!kind.empty()) k.name = std::string(kind);
  k.resolver = std::move(resolver);
}

void* AssetRegistry::Lookup(std::type_index type, std::string_view name, std::string& error) {
  auto it = Kinds().find(type);
  if (it != Kinds().end()) {
    Kind& k = it->second;
    if (auto a = k.assets.find(name); a != k.assets.end()) return a->second;
    // A resolver may register more assets while it runs: k stays valid, since unordered_map keeps
    // references to its elements when it rehashes.
    if (k.resolver) return k.resolver(name, error);
  }
  error = "unknown " + KindName(type) + " \"" + std::string(name) + "\"";
  return nullptr;
}

std::string AssetRegistry::KindName(std::type_index type) {
  auto it = Kinds().find(type);
  if (it != Kinds().end() && !it->second.name.empty()) return it->second.name;
  return std::string("asset of type ") + type.name();
}

void AssetRegistry::Clear() {
  Kinds().clear();
}

}  // namespace eng::data
