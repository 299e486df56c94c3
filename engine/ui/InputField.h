#pragma once
// eng::InputField: one line of editable text. A click focuses it; typed text (from
// InputSystem) goes to the focused field, Backspace deletes, Return or a press elsewhere
// ends the edit and calls onEndEdit. The text is shown through textComponent; the
// placeholder shows while the text is empty; counter, when given, shows how much of the
// limit is used ("9/14") and turns warning red once it is full, so a refused keystroke is
// never a silent one.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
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
  Ref<Text> counter;
  Color counterFullColor{1.0f, 0.45f, 0.4f, 1};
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
  // The real time of the last change (the caret stays solid for a moment after it).
  double editedAt() const { return editedAt_; }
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
  double editedAt_ = -1;
  std::optional<Color> counterColor_;  // the counter's own colour, while not full
  ListenerList<const std::string&> listeners_;
};

}  // namespace eng
