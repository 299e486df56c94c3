#include "engine/ui/InputField.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/internal/EventBindings.h"

namespace eng {

namespace {
// In UTF-8, bytes of the form 10xxxxxx continue a character begun earlier.
bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte length of the first `limit` characters of a UTF-8 string.
std::size_t PrefixBytes(const std::string& s, int limit) {
  int chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (IsContinuation(s[i])) continue;
    if (chars == limit) return i;
    ++chars;
  }
  return s.size();
}

int Characters(const std::string& s) {
  int n = 0;
  for (char c : s) n += IsContinuation(c) ? 0 : 1;
  return n;
}
}  // namespace

void InputField::Reflect(data::Visitor& v) {
  ReflectSelectable(v);
  v.Field("text", text_);
  SKY_FIELD(v, characterLimit);
  SKY_FIELD(v, textComponent);
  SKY_FIELD(v, placeholder);
  SKY_FIELD(v, counter);
  SKY_FIELD(v, counterFullColor);
  SKY_FIELD(v, onEndEdit);
}

void InputField::Awake() {
  // Reflect writes text_ directly, so a loaded text is cut and shown here.
  SetText(text_);
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::SetText(std::string text) {
  if (characterLimit > 0) text.resize(PrefixBytes(text, characterLimit));
  text_ = std::move(text);
  editedAt_ = Time::realtimeSinceStartup();
  Refresh();
}

void InputField::Append(std::string_view utf8) {
  SetText(text_ + std::string(utf8));
}

void InputField::Backspace() {
  if (text_.empty()) return;
  std::size_t n = text_.size() - 1;
  while (n > 0 && IsContinuation(text_[n])) --n;
  text_.resize(n);
  editedAt_ = Time::realtimeSinceStartup();
  Refresh();
}

void InputField::Refresh() {
  if (Text* t = textComponent.get()) t->text = text_;
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
  if (Text* c = counter.get(); c && characterLimit > 0) {
    if (!counterColor_) counterColor_ = c->color;
    const int used = Characters(text_);
    c->text = std::to_string(used) + "/" + std::to_string(characterLimit);
    c->color = used >= characterLimit ? counterFullColor : *counterColor_;
  }
}

void InputField::ActivateInputField() {
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  if (Engine* e = gameObject().engine()) e->System<UISystem>().SetFocus(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before any outside call, so a handler that ends the edit again returns at once and the
  // end is reported only once.
  focused_ = false;
  // Releases the focus only if this field still holds it; another field may have taken it already.
  if (Engine* e = gameObject().engine())
    if (auto* ui = e->FindSystem<UISystem>(); ui && ui->focusedField() == this)
      ui->SetFocus(nullptr);
  const std::string text = text_;  // a handler may change the field
  ui_internal::InvokeWithValue(onEndEdit, text);
  listeners_.Invoke(text);
}

void InputField::OnPointerClick(const PointerEventData&) {
  ActivateInputField();
}

}  // namespace eng
