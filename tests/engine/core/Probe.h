#pragma once
// A behaviour that records its callbacks into a shared journal, for lifecycle tests.

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace probe {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public eng::Behaviour {
 public:
  explicit Probe(std::string id = "p") : id(std::move(id)) {}
  std::string id;
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  void Note(const std::string& what) { Journal().push_back(id + "." + what); }
};

// Only the entries of one probe, in order.
inline std::vector<std::string> Of(const std::string& id) {
  std::vector<std::string> out;
  for (auto& e : Journal())
    if (e.rfind(id + ".", 0) == 0) out.push_back(e.substr(id.size() + 1));
  return out;
}

}  // namespace probe
