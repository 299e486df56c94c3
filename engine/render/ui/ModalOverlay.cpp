#include "engine/render/ui/ModalOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace eng {

// Can be called again after the tree is built: both functions are read from the members at each
// use. Without a source, AfterRoutines does nothing.
void ModalOverlaySystem::Configure(std::function<std::optional<ModalOverlayView>()> source,
                                   std::function<void()> onClose) {
  source_ = std::move(source);
  onClose_ = std::move(onClose);
}

bool ModalOverlaySystem::visible() const {
  return root_ && root_->activeSelf();
}

namespace {

// The menus' look: their window blue, green main buttons and red close buttons.
const Color kCard{0.133f, 0.204f, 0.42f, 1};
const Color kTitleBar{0, 0, 0, 0.25f};
const Color kGreen{0.208f, 0.78f, 0.349f, 1};
const Color kRed{0.91f, 0.282f, 0.333f, 1};
const Color kGold{1.0f, 0.835f, 0.29f, 1};
const Color kOutline{0, 0, 0, 0.69f};

constexpr float kCardWidth = 680;
constexpr float kBodyWidth = 600;
constexpr int kBodySize = 26, kPrizeSize = 44;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    out.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return out;
}

// About how wide a line of `chars` characters is at `size` (the fonts average a little
// under half their size per character, bold a little over); enough to keep a long address
// inside the card and to centre an icon beside its line.
float LineWidth(std::size_t chars, int size, bool bold) {
  return (bold ? 0.56f : 0.47f) * float(size) * float(chars);
}

}  // namespace

void ModalOverlaySystem::Build(Engine& engine) {
  GameObject& root = engine.CreateGameObject("ModalOverlay");
  auto& canvas = root.AddComponent<Canvas>();
  canvas.sortOrder = kSortOrder;
  root.AddComponent<RectTransform>();
  // Keyboard and gamepad reach the card too: Escape (B) presses its close button and Return
  // (A) its main one (the backdrop keeps the screen below out of reach meanwhile).
  root.AddComponent<KeyboardNavigation>();
  engine.DontDestroyOnLoad(root);

  auto child = [&engine](GameObject& parent, const char* name) -> GameObject& {
    GameObject& go = engine.CreateGameObject(name, &parent.transform());
    go.AddComponent<RectTransform>();
    return go;
  };
  auto text = [&child](GameObject& parent, const char* name, int size, bool bold, Color color,
                       bool outline) -> GameObject& {
    GameObject& go = child(parent, name);
    auto& t = go.AddComponent<Text>();
    t.fontSize = size;
    if (bold) t.font = "DejaVuSans-Bold";
    t.alignment = TextAnchor::MiddleCenter;
    t.color = color;
    t.raycastTarget = false;
    if (outline) go.AddComponent<Outline>().effectColor = kOutline;
    return go;
  };
  // The backdrop takes every press: nothing below the card reacts while it shows.
  GameObject& dim = child(root, "Backdrop");
  dim.GetComponent<RectTransform>()->Stretch();
  dim.AddComponent<Image>().color = Color{0.02f, 0.03f, 0.06f, 0.82f};

  GameObject& card = child(root, "Card");
  // On upright screens the card keeps its size against the short side, as far as it fits.
  card.GetComponent<RectTransform>()->minShortSideScale = std::min(1.0f, 660.0f / kCardWidth);
  auto& cardImage = card.AddComponent<Image>();
  cardImage.sprite = "panel";
  cardImage.color = kCard;

  GameObject& bar = child(card, "TitleBar");
  bar.GetComponent<RectTransform>()->Set({0.5f, 1.0f}, {0.5f, 1.0f}, {0, -24},
                                         {kCardWidth * 0.62f, 70});
  auto& barImage = bar.AddComponent<Image>();
  barImage.sprite = "panel";
  barImage.color = kTitleBar;
  barImage.raycastTarget = false;
  GameObject& title = text(bar, "Title", 38, true, Color{1, 1, 1, 1}, true);
  title.GetComponent<RectTransform>()->Stretch();

  GameObject& body = text(card, "Body", kBodySize, false, Color{0.88f, 0.91f, 0.97f, 1}, false);
  GameObject& prize = child(card, "Icon");
  auto& prizeImage = prize.AddComponent<Image>();
  prizeImage.preserveAspect = true;
  prizeImage.raycastTarget = false;

  GameObject& countdown = text(card, "Countdown", 52, true, kGold, true);

  GameObject& close = child(card, "Close");
  close.GetComponent<RectTransform>()->Set({1.0f, 1.0f}, {0.5f, 0.5f}, {-50, -50}, {84, 84});
  close.AddComponent<Image>().sprite = "button";
  close.GetComponent<Image>()->color = kRed;
  close.AddComponent<Button>().AddListener([this] {
    if (onClose_) onClose_();
  });
  close.AddComponent<FocusBack>();
  GameObject& cross = child(close, "Icon");
  cross.GetComponent<RectTransform>()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 2}, {42, 42});
  auto& crossImage = cross.AddComponent<Image>();
  crossImage.sprite = "icon_close";
  crossImage.preserveAspect = true;
  crossImage.raycastTarget = false;

  GameObject& action = child(card, "Action");
  action.AddComponent<Image>().sprite = "button";
  action.GetComponent<Image>()->color = kGreen;
  action.AddComponent<Button>().AddListener([this] {
    if (onClose_) onClose_();
  });
  GameObject& actionLabel = text(action, "Label", 38, true, Color{1, 1, 1, 1}, true);
  actionLabel.GetComponent<RectTransform>()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 3}, {240, 70});

  root_.Reset(&root);
  card_.Reset(&card);
  title_.Reset(&title);
  body_.Reset(&body);
  icon_.Reset(&prize);
  countdown_.Reset(&countdown);
  close_.Reset(&close);
  action_.Reset(&action);
}

// Stacks what shows from the top of the card down and makes the card just that tall.
void ModalOverlaySystem::Lay(const ModalOverlayView& view, bool counting) {
  auto place = [](GameObject& go, float top, Vec2 size, float x = 0) {
    go.GetComponent<RectTransform>()->Set({0.5f, 1.0f}, {0.5f, 0.5f}, {x, -(top + size.y / 2)},
                                          size);
  };
  // The title bar grows with a long title, as far as the close button leaves room, and the
  // title shrinks when even that is too narrow.
  {
    constexpr float kNarrowest = kCardWidth * 0.62f, kWidest = kCardWidth - 2 * 102;
    Text* title = title_->GetComponent<Text>();
    title->text = view.title;
    int size = 38;
    while (size > 24 && LineWidth(view.title.size(), size, true) > kWidest - 40) --size;
    title->fontSize = size;
    const float width =
        std::clamp(LineWidth(view.title.size(), size, true) + 60, kNarrowest, kWidest);
    if (Transform* bar = title_->transform().parent())
      bar->gameObject().GetComponent<RectTransform>()->Set({0.5f, 1.0f}, {0.5f, 1.0f}, {0, -24},
                                                           {width, 70});
  }
  float y = 24 + 70;  // the title bar
  const std::vector<std::string> lines = Lines(view.body);
  const bool hasBody = !view.body.empty();
  const bool prize = hasBody && !view.icon.empty() && lines.size() == 1;
  Text* body = body_->GetComponent<Text>();
  body->text = view.body;
  body_->SetActive(hasBody);
  icon_->SetActive(prize);
  if (hasBody) {
    std::size_t longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, l.size());
    int size = prize ? kPrizeSize : kBodySize;
    const float room = prize ? kBodyWidth - 80 : kBodyWidth;
    while (size > 16 && LineWidth(longest, size, prize) > room) --size;
    body->fontSize = size;
    body->font = prize ? "DejaVuSans-Bold" : "DejaVuSans";
    body->color = prize ? kGold : Color{0.88f, 0.91f, 0.97f, 1};
    if (prize && !body_->GetComponent<Outline>())
      body_->AddComponent<Outline>().effectColor = kOutline;
    if (Outline* o = body_->GetComponent<Outline>()) o->SetEnabled(prize);
    const float lineHeight = float(size) * 1.3f;
    const float height = prize ? 72 : float(lines.size()) * lineHeight + 8;
    y += prize ? 26 : 24;
    if (prize) {
      // The icon and the line centred together.
      const float width = std::min(LineWidth(longest, size, true), room);
      place(*body_, y, {width + 20, height}, 36);
      place(*icon_, y + 8, {56, 56}, -width / 2 - 14);
      icon_->GetComponent<Image>()->sprite = view.icon;
    } else {
      place(*body_, y, {kBodyWidth, height});
    }
    y += height;
  }
  const bool showCount = view.showCountdown && counting;
  countdown_->GetComponent<Text>()->text =
      showCount ? std::to_string(static_cast<int>(std::ceil(view.remaining))) : "";
  countdown_->SetActive(showCount);
  if (showCount) {
    y += 14;
    place(*countdown_, y, {300, 70});
    y += 70;
  }
  const bool act = !counting && !view.action.empty();  // skipping is the cross's alone
  if (action_->activeSelf() != act) action_->SetActive(act);
  if (act) {
    y += 28;
    place(*action_, y, {260, 84});
    if (Transform* label = action_->transform().Find("Label"))
      label->gameObject().GetComponent<Text>()->text = view.action;
    y += 84;
  }
  y += 32;
  card_->GetComponent<RectTransform>()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                                            {kCardWidth, std::max(y, 220.0f)});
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
  const bool counting = view->remaining > 0.0f;
  // The close button shows once the countdown is over, or at once where skipping is allowed.
  const bool closable = !counting || view->closableEarly;
  if (close_->activeSelf() != closable) close_->SetActive(closable);
  Lay(*view, counting);
}

}  // namespace eng
