#include "game/core/SaveNotice.h"

#include "engine/core/GameObject.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GSF_SaveLoad.h"

namespace game {

void AttachSaveNotice(eng::Engine& engine) {
  engine.System<SaveNoticeSystem>();
}

std::string SaveNoticeSystem::Problem() {
  if (!GSF_SaveLoad::SaveProblem().empty()) return GSF_SaveLoad::SaveProblem();
  // Before the first save, a data folder that cannot be made is already known; looked at
  // again every few seconds, so that the notice goes once the folder is usable.
  const double now = engine()->time().unscaledTime;
  if (!folderChecked_ || now - folderCheckedAt_ >= 2.0) {
    folderChecked_ = true;
    folderCheckedAt_ = now;
    folderUsable_ = eng::DataFolder::Current().Ensure();
  }
  if (!folderUsable_)
    return "the data folder " + eng::DataFolder::Current().root().string() + " is not a folder";
  return {};
}

void SaveNoticeSystem::AfterRoutines() {
  const std::string problem = Problem();
  if (problem == shown_ && (problem.empty() || root_)) return;
  shown_ = problem;
  eng::Engine& engine = *this->engine();
  if (problem.empty()) {
    if (eng::GameObject* root = root_.get()) engine.Destroy(*root);
    root_.Reset();
    text_.Reset();
    return;
  }
  if (!root_) {
    eng::GameObject& root = engine.CreateGameObject(kObjectName);
    root.AddComponent<eng::Canvas>().sortOrder = kSortOrder;
    root.AddComponent<eng::RectTransform>();
    engine.DontDestroyOnLoad(root);

    eng::GameObject& band = engine.CreateGameObject("Band", &root.transform());
    auto& strip = band.AddComponent<eng::RectTransform>();  // full width, any aspect
    strip.anchorMin = {0, 1};
    strip.anchorMax = {1, 1};
    strip.pivot = {0.5f, 1};
    strip.sizeDelta = {0, 84};  // room for three lines when a long path wraps
    auto& backdrop = band.AddComponent<eng::Image>();
    backdrop.color = eng::Color{0.55f, 0.1f, 0.08f, 0.88f};
    backdrop.raycastTarget = false;  // the screen below stays usable

    eng::GameObject& label = engine.CreateGameObject("Text", &band.transform());
    label.AddComponent<eng::RectTransform>().Stretch(6);
    auto& text = label.AddComponent<eng::Text>();
    text.fontSize = 20;
    text.alignment = eng::TextAnchor::MiddleCenter;
    text.color = eng::Color{1, 1, 1, 1};
    text.raycastTarget = false;
    root_.Reset(&root);
    text_.Reset(&text);
  }
  if (eng::Text* text = text_.get())
    text->text = "Progress cannot be saved: " + problem +
                 ".\nYou can play on, but what you win now is lost when the game closes.";
}

}  // namespace game
