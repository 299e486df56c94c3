#pragma once
// eng::InputField: one line of editable text. A click focuses it; typed text (from
// InputSystem) goes to the focused field, Backspace deletes, Return or a press elsewhere
// ends the edit and calls onEndEdit. The text is shown through textComponent; the
// placeholder shows while the text is empty.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace eng {

class Text;
class Graphic;

class InputField : public Selectable {
 public:
  int characterLimit = 0;  // characters (not bytes); 0 for none
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  data::BindingList onEndEdit;  // a binding without an argument to a string operation gets the text

  void Reflect(data::Visitor& v);
  void Awake() override;
  void OnDisable() override;

  const std::string& text() const { return text_; }
  // Cut to characterLimit; updates the shown text.
  void SetText(std::string text);
  void SetTextBinding(const std::string& text) { SetText(text); }
  void Append(std::string_view utf8);
  void Backspace();

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  // Ends the edit: calls onEndEdit with the text if the field was focused.
  void DeactivateInputField();

  ListenerId AddEndEditListener(std::function<void(const std::string&)> f) {
    return listeners_.Add(std::move(f));
  }
  void RemoveAllListeners() { listeners_.Clear(); }

  void OnPointerClick(const PointerEventData&) override;

 private:
  void Refresh();
  std::string text_;
  bool focused_ = false;
  ListenerList<const std::string&> listeners_;
};

}  // namespace eng
