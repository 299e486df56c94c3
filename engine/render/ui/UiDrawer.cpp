#include "engine/render/ui/UiDrawer.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiPainter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Focus.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace eng {
namespace {

Vec4 V(const Color& c) {
  return Vec4(c.r, c.g, c.b, c.a);
}

// A canvas inside another canvas is drawn as part of its outer canvas.
const Canvas* FindParentCanvas(const Canvas& c) {
  for (const Transform* t = c.transform().parent(); t; t = t->parent())
    if (auto* outer = t->gameObject().GetComponent<Canvas>()) return outer;
  return nullptr;
}

TextAlign AlignOf(TextAnchor a) {
  return static_cast<TextAlign>(static_cast<int>(a));
}

// Draws a canvas's widgets; `canvasToScreen` maps canvas units (y up) to screen pixels
// (y down). Each widget is drawn in its own pivot space through its layout matrix, so
// rotated and scaled widgets (tweens, shakes) come out turned and scaled.
void DrawCanvas(Canvas& canvas, UISystem& ui, UiPainter& painter, const glm::mat3& canvasToScreen) {
  // The painter works with y down; widget space has y up.
  const glm::mat3 flip(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
  canvas.ForEachInDrawOrder([&](GameObject& go, int) {
    auto* img = go.GetComponent<eng::Image>();
    auto* gradient = go.GetComponent<eng::Gradient>();
    const bool drawGradient = gradient && gradient->enabled() && gradient->color.a > 0.0f;
    auto* text = go.GetComponent<eng::Text>();
    auto* field = go.GetComponent<InputField>();
    const bool drawImage = img && img->enabled() && img->color.a > 0.0f;
    const bool drawText = text && text->enabled() && !text->text.empty();
    const bool drawCaret = field && ui.focusedField() == field;
    if (!drawImage && !drawText && !drawCaret && !drawGradient) return;
    const UiLayout layout = ComputeUiLayout(go);
    painter.SetTransform(canvasToScreen * layout.toCanvas * flip);
    const Rect& r = layout.rect;
    // The rectangle in the painter's y-down pivot space.
    const Vec2 mn(r.x, -(r.y + r.height)), mx(r.x + r.width, -r.y);
    Vec4 tint(1);
    if (auto* sel = go.GetComponent<Selectable>()) tint = V(sel->tint());
    if (drawGradient) {
      std::vector<Vec4> colours;
      for (const Color& c : gradient->colors) colours.push_back(V(c) * V(gradient->color) * tint);
      painter.Gradient(mn, mx, colours);
    }
    if (drawImage) {
      FillDef fill;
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
    if (drawText) {
      const bool bold = text->font.find("Bold") != std::string::npos;
      const Outline* outline = go.GetComponent<Outline>();
      const bool outlined = outline && outline->enabled() && outline->effectDistance > 0.0f;
      painter.Text(text->text, static_cast<float>(text->fontSize), mn, mx, AlignOf(text->alignment),
                   true, V(text->color), outlined ? V(outline->effectColor) : Vec4(0),
                   outlined ? outline->effectDistance : 0.0f, text->lineSpacing, bold);
    }
    // Solid while typing, blinking once the typing stops.
    const double sinceEdit = Time::realtimeSinceStartup() - (field ? field->editedAt() : 0);
    if (drawCaret && (sinceEdit < 0.6 || std::fmod(sinceEdit, 1.0) < 0.55)) {
      // A blinking caret after the typed text, in the field's own space.
      // It stands where the text ends: measured in the text's own font (bold glyphs are wider)
      // from the text's own rectangle and alignment, so it keeps to the end as the text grows.
      Text* t = field->textComponent.get();
      const float size = t ? static_cast<float>(t->fontSize) : 24.0f;
      float x = mn.x + 6.0f;
      if (t) {
        const bool bold = t->font.find("Bold") != std::string::npos;
        const float w = painter.MeasureText(t->text, size, bold);
        const UiLayout tl = ComputeUiLayout(t->gameObject());
        const float left = layout.ToLocal(tl.ToCanvas(tl.rect.min())).x;
        const float right = layout.ToLocal(tl.ToCanvas(tl.rect.max())).x;
        switch (static_cast<int>(t->alignment) % 3) {
          case 0:
            x = left + w;
            break;
          case 1:
            x = (left + right + w) * 0.5f;
            break;
          default:
            x = right;
            break;
        }
      }
      x = std::min(x, mx.x - 6.0f);
      const float cy = (mn.y + mx.y) * 0.5f;
      painter.Rect({x + 1.0f, cy - size * 0.55f}, {x + 4.0f, cy + size * 0.55f},
                   t ? V(t->color) : Vec4(0, 0, 0, 1));
    }
  });
  painter.ResetTransform();
}

// Canvas units to screen pixels for a screen-overlay canvas.
glm::mat3 OverlayToScreen(const Canvas& canvas, float screenHeight) {
  const float s = canvas.scaleFactor();
  return glm::mat3(glm::vec3(s, 0, 0), glm::vec3(0, -s, 0), glm::vec3(0, screenHeight, 1));
}

// A world-space canvas stands at its transform facing the camera, one canvas unit being
// its world scale in metres. False when it is behind the camera.
bool WorldToScreen(const Canvas& canvas, const Camera& cam, float w, float h, glm::mat3& out) {
  const Transform& t = canvas.transform();
  const glm::vec4 view = cam.ViewMatrix() * glm::vec4(t.position(), 1.0f);
  if (view.z <= cam.nearClipPlane) return false;
  const glm::vec4 clip = cam.ProjectionMatrix(w / h) * view;
  const Vec2 centre((clip.x / clip.w * 0.5f + 0.5f) * w, (0.5f - clip.y / clip.w * 0.5f) * h);
  const float pixelsPerMetre =
      h / (2.0f * std::tan(glm::radians(cam.FieldOfViewFor(w / h)) * 0.5f) * view.z);
  const float k = pixelsPerMetre * t.lossyScale().x;
  // The canvas's own pivot, where its transform stands, in canvas units.
  const Vec2 pivot = ComputeUiLayout(canvas.gameObject()).ToCanvas(Vec2(0.0f));
  // Canvas point c: centre + (c - pivot) * k, with y turned down.
  const Vec2 origin = centre + Vec2(-pivot.x * k, pivot.y * k);
  out = glm::mat3(glm::vec3(k, 0, 0), glm::vec3(0, -k, 0), glm::vec3(origin, 1));
  return true;
}

// The keyboard focus: a frame around the focused widget, above everything of its canvas.
void DrawFocus(Engine& engine, UiPainter& painter, float screenHeight) {
  FocusSystem* focus = engine.FindSystem<FocusSystem>();
  Selectable* sel = focus ? focus->focused() : nullptr;
  if (!sel || !sel->isActiveAndEnabled()) return;
  const UiLayout layout = ComputeUiLayout(sel->gameObject());
  if (!layout.canvas || layout.canvas->renderMode != RenderMode::ScreenSpaceOverlay) return;
  const glm::mat3 flip(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
  painter.SetTransform(OverlayToScreen(*layout.canvas, screenHeight) * layout.toCanvas * flip);
  const Rect& r = layout.rect;
  const float m = 8, t = 8;  // margin outside the widget, line thickness (canvas units)
  const Vec2 mn(r.x - m, -(r.y + r.height) - m), mx(r.x + r.width + m, -r.y + m);
  // Steady, not pulsing: a menu standing still with the focus shown is not redrawn.
  const Vec4 colour(1.0f, 0.95f, 0.2f, 1.0f);
  painter.Rect(mn, {mx.x, mn.y + t}, colour);
  painter.Rect({mn.x, mx.y - t}, mx, colour);
  painter.Rect({mn.x, mn.y + t}, {mn.x + t, mx.y - t}, colour);
  painter.Rect({mx.x - t, mn.y + t}, {mx.x, mx.y - t}, colour);
  painter.ResetTransform();
}

}  // namespace

void InstallUiDrawer(Engine& engine) {
  RenderSystem& rs = engine.System<RenderSystem>();
  if (rs.HasOverlay("ui")) return;
  rs.AddOverlay(
      0,
      [&engine](UiPainter& painter) {
        UISystem& ui = engine.System<UISystem>();
        const float w = static_cast<float>(painter.width()),
                    h = static_cast<float>(painter.height());
        // World-space canvases first: they belong to the scene, under every overlay.
        if (Camera* cam = Camera::main()) {
          for (Canvas* c : ui.ActiveCanvases()) {
            glm::mat3 toScreen;
            if (c->renderMode == RenderMode::WorldSpace && c->enabled() && !FindParentCanvas(*c) &&
                WorldToScreen(*c, *cam, w, h, toScreen)) {
              DrawCanvas(*c, ui, painter, toScreen);
            }
          }
        }
        for (Canvas* c : ui.SortedCanvases()) {
          if (c->renderMode == RenderMode::ScreenSpaceOverlay)
            DrawCanvas(*c, ui, painter, OverlayToScreen(*c, h));
        }
        DrawFocus(engine, painter, h);
      },
      "ui");
}

}  // namespace eng
