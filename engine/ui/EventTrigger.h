#pragma once
// eng::EventTrigger: pointer down and up bindings written in the scene (the press and
// release effects of buttons, the tilt buttons), plus runtime listeners.

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Binding.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

namespace data {
class Visitor;
}

class EventTrigger : public Behaviour, public PointerHandler {
 public:
  data::BindingList pointerDown;
  data::BindingList pointerUp;

  void Reflect(data::Visitor& v);

  ListenerId AddPointerDownListener(std::function<void()> f) { return down_.Add(std::move(f)); }
  ListenerId AddPointerUpListener(std::function<void()> f) { return up_.Add(std::move(f)); }
  void RemoveAllListeners() {
    down_.Clear();
    up_.Clear();
  }

  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;

 private:
  ListenerList<> down_, up_;
};

}  // namespace eng
