#include "game/core/SaveData.h"

#include <tuple>
#include <utility>

namespace game {

SaveData& SaveData::Instance() {
  static SaveData* instance = new SaveData();  // process-wide, deliberately never freed
  return *instance;
}

SaveData::SaveData(int islandlevelsUnlocked, int desertLevelUnlocked, int mountainLevelUnlocked,
                   int impossibleLevelUnlocked, int eventsUnlocked, int coins, bool soundOn,
                   bool musicOn, bool vibrationOn, bool rightControls,
                   std::vector<PlayerProps> _players) {
  auto given = std::forward_as_tuple(islandlevelsUnlocked, desertLevelUnlocked,
                                     mountainLevelUnlocked, impossibleLevelUnlocked, eventsUnlocked,
                                     coins, soundOn, musicOn, vibrationOn, rightControls, _players);
  static_assert(std::tuple_size_v<decltype(given)> == 11);
  // Each parameter goes to the field the list gives its position; the list lacks none.
  ForEachField(*this, [&](const char*, auto& field, auto position) {
    constexpr int kAt = decltype(position)::value;
    if constexpr (kAt >= 0) {
      static_assert(std::is_same_v<std::remove_cvref_t<decltype(field)>,
                                   std::remove_cvref_t<decltype(std::get<kAt>(given))>>,
                    "a constructor parameter's type differs from its field's");
      field = std::move(std::get<kAt>(given));  // the list itself, not a copy, for Players
    }
  });
}

}  // namespace game
