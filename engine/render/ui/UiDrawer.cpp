#include "engine/render/ui/UiDrawer.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiPainter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace eng {
namespace {

Vec4 V(const Color& c) { return Vec4(c.r, c.g, c.b, c.a); }

TextAlign AlignOf(TextAnchor a) { return static_cast<TextAlign>(static_cast<int>(a)); }

void DrawCanvas(Canvas& canvas, UISystem& ui, UiPainter& painter) {
  const float screenH = static_cast<float>(painter.height());
  const float scale = canvas.scaleFactor();
  canvas.ForEachInDrawOrder([&](GameObject& go, int) {
    const UiLayout layout = ComputeUiLayout(go);
    const Rect b = layout.CanvasBounds();
    // Canvas units (y up) to screen pixels (y down).
    const Vec2 mn(b.x * scale, screenH - (b.y + b.height) * scale);
    const Vec2 mx((b.x + b.width) * scale, screenH - b.y * scale);
    Vec4 tint(1);
    if (auto* sel = go.GetComponent<Selectable>()) tint = V(sel->tint());
    if (auto* img = go.GetComponent<eng::Image>(); img && img->enabled()) {
      FillSpec fill;
      if (img->type == ImageType::Filled) {
        fill.kind = img->fillMethod == FillMethod::Horizontal ? FillKind::Horizontal
                    : img->fillMethod == FillMethod::Vertical ? FillKind::Vertical
                                                              : FillKind::Radial360;
        fill.amount = img->fillAmount();
        fill.origin = img->fillOrigin;
        fill.clockwise = img->fillClockwise;
      }
      Vec2 dmn = mn, dmx = mx;
      if (img->preserveAspect && !img->sprite.empty()) {
        if (const SpriteFrame* f = painter.sprites().Find(img->sprite)) {
          const Vec2 size = dmx - dmn;
          const float k = std::min(size.x / f->size.x, size.y / f->size.y);
          const Vec2 c = (dmn + dmx) * 0.5f, half = f->size * k * 0.5f;
          dmn = c - half;
          dmx = c + half;
        }
      }
      painter.Sprite(img->sprite, dmn, dmx, V(img->color) * tint, fill);
    }
    if (auto* text = go.GetComponent<eng::Text>(); text && text->enabled()) {
      const bool bold = text->font.find("Bold") != std::string::npos;
      painter.Text(text->text, static_cast<float>(text->fontSize) * scale, mn, mx, AlignOf(text->alignment), true,
                   V(text->color), Vec4(0, 0, 0, 0.85f), 0.0f, text->lineSpacing, bold);
    }
    if (auto* field = go.GetComponent<InputField>(); field && ui.focusedField() == field) {
      // A blinking caret after the typed text.
      if (std::fmod(Time::realtimeSinceStartup(), 1.0) < 0.55) {
        Text* t = field->textComponent.get();
        const float size = t ? static_cast<float>(t->fontSize) * scale : 24.0f * scale;
        const float w = t ? painter.MeasureText(t->text, size) : 0.0f;
        const float x = std::min(mn.x + 6 * scale + w, mx.x - 2);
        const float cy = (mn.y + mx.y) * 0.5f;
        painter.Rect({x, cy - size * 0.55f}, {x + std::max(2.0f, 2 * scale), cy + size * 0.55f},
                     t ? V(t->color) : Vec4(0, 0, 0, 1));
      }
    }
  });
}

}  // namespace

void InstallUiDrawer(Engine& engine) {
  RenderSystem& rs = engine.System<RenderSystem>();
  static Engine* installedOn = nullptr;
  if (installedOn == &engine) return;
  installedOn = &engine;
  rs.AddOverlay(0, [&engine](UiPainter& painter) {
    UISystem& ui = engine.System<UISystem>();
    for (Canvas* c : ui.SortedCanvases()) {
      if (c->renderMode == RenderMode::ScreenSpaceOverlay) DrawCanvas(*c, ui, painter);
    }
  });
}

}  // namespace eng
