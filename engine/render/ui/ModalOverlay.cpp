#include "engine/render/ui/ModalOverlay.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace eng {

void ModalOverlaySystem::Configure(std::function<std::optional<ModalOverlayView>()> source,
                                   std::function<void()> onClose) {
  source_ = std::move(source);
  onClose_ = std::move(onClose);
}

bool ModalOverlaySystem::visible() const {
  return root_ && root_->activeSelf();
}

void ModalOverlaySystem::Build(Engine& engine) {
  GameObject& root = engine.CreateGameObject("ModalOverlay");
  auto& canvas = root.AddComponent<Canvas>();
  canvas.sortOrder = kSortOrder;
  root.AddComponent<RectTransform>();
  // Keyboard and gamepad reach the card too: Escape (B) or Return (A) press its close button
  // (the backdrop keeps the screen below out of reach meanwhile).
  root.AddComponent<KeyboardNavigation>();
  engine.DontDestroyOnLoad(root);

  auto child = [&engine](GameObject& parent, const char* name) -> GameObject& {
    GameObject& go = engine.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>();
    return go;
  };
  // The backdrop takes every press: nothing below the card reacts while it shows.
  GameObject& dim = child(root, "Backdrop");
  dim.GetComponent<RectTransform>()->Stretch();
  dim.AddComponent<Image>().color = Color{0.02f, 0.03f, 0.06f, 0.82f};

  GameObject& card = child(root, "Card");
  card.GetComponent<RectTransform>()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 420});
  // On upright screens the card keeps its size against the short side, as far as it fits.
  card.GetComponent<RectTransform>()->minShortSideScale = 660.0f / 720.0f;
  auto& cardImage = card.AddComponent<Image>();
  cardImage.sprite = "panel";
  cardImage.color = Color{0.16f, 0.2f, 0.3f, 1};

  GameObject& title = child(card, "Title");
  title.GetComponent<RectTransform>()->Set({0.5f, 1.0f}, {0.5f, 1.0f}, {0, -36}, {640, 60});
  auto& titleText = title.AddComponent<Text>();
  titleText.fontSize = 40;
  titleText.font = "DejaVuSans-Bold";
  titleText.alignment = TextAnchor::MiddleCenter;
  titleText.color = Color{1, 1, 1, 1};

  GameObject& body = child(card, "Body");
  body.GetComponent<RectTransform>()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 30}, {620, 90});
  auto& bodyText = body.AddComponent<Text>();
  bodyText.fontSize = 26;
  bodyText.alignment = TextAnchor::MiddleCenter;
  bodyText.color = Color{0.85f, 0.88f, 0.95f, 1};

  GameObject& countdown = child(card, "Countdown");
  countdown.GetComponent<RectTransform>()->Set({0.5f, 0.0f}, {0.5f, 0.0f}, {0, 40}, {300, 70});
  auto& countText = countdown.AddComponent<Text>();
  countText.fontSize = 48;
  countText.font = "DejaVuSans-Bold";
  countText.alignment = TextAnchor::MiddleCenter;
  countText.color = Color{1.0f, 0.85f, 0.3f, 1};

  GameObject& close = child(card, "Close");
  close.GetComponent<RectTransform>()->Set({1.0f, 1.0f}, {0.5f, 0.5f}, {-8, -8}, {64, 64});
  close.AddComponent<Image>().sprite = "circle";
  close.GetComponent<Image>()->color = Color{0.9f, 0.25f, 0.25f, 1};
  close.AddComponent<Button>().AddListener([this] {
    if (onClose_) onClose_();
  });
  close.AddComponent<FocusBack>();
  GameObject& cross = child(close, "Icon");
  cross.GetComponent<RectTransform>()->Stretch(14);
  auto& crossImage = cross.AddComponent<Image>();
  crossImage.sprite = "icon_close";
  crossImage.raycastTarget = false;

  root_.Reset(&root);
  title_.Reset(&title);
  body_.Reset(&body);
  countdown_.Reset(&countdown);
  close_.Reset(&close);
}

void ModalOverlaySystem::AfterRoutines() {
  if (!source_) return;
  const std::optional<ModalOverlayView> view = source_();
  if (!view) {
    if (root_ && root_->activeSelf()) root_->SetActive(false);
    return;
  }
  Engine* engine = Engine::CurrentOrNull();
  if (!root_ && engine) Build(*engine);
  if (!root_) return;
  if (!root_->activeSelf()) root_->SetActive(true);
  title_->GetComponent<Text>()->text = view->title;
  body_->GetComponent<Text>()->text = view->body;
  const bool counting = view->remaining > 0.0f;
  Text* count = countdown_->GetComponent<Text>();
  count->text = view->showCountdown && counting
                    ? std::to_string(static_cast<int>(std::ceil(view->remaining)))
                    : "";
  // The close button shows once the countdown is over, or at once where skipping is allowed.
  const bool closable = !counting || view->closableEarly;
  if (close_->activeSelf() != closable) close_->SetActive(closable);
}

}  // namespace eng
