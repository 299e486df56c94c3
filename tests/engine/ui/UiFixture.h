/*
 * Gives each UI test a new engine with one canvas that has already been through a frame. Tests
 * build objects through Widget or MakeButton, drive them through ui() and input(), and read the
 * outcome from the widget, from clicks or from a bound Counter. SetUp registers the types first,
 * since bindings look up UiCounter and its operations by name.
 */
#pragma once
// A canvas at the reference resolution and helpers that place widgets by their
// bottom-left corner in canvas units, so cases read as rectangles.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiTypes.h"

namespace uitest {

// A bindable target that counts its calls.
struct Counter : eng::Behaviour {
  int hits = 0;
  // Starts below zero, so a call that did not come can be told from one that passed 0.
  float level = -1;
  std::string said;
  void Hit() { ++hits; }
  void SetLevel(float v) { level = v; }
  void Say(const std::string& s) { said = s; }
};

struct UiFixture : ::testing::Test {
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    eng::RegisterUiTypes();
    eng::data::Register<Counter>("UiCounter")
        .Operation("Hit", &Counter::Hit)
        .Operation("SetLevel", &Counter::SetLevel)
        .Operation("Say", &Counter::Say);
    canvas = &MakeCanvas("Canvas", 0);
    engine.Frame();
  }

  eng::GameObject& MakeCanvas(const std::string& name, int sortOrder) {
    auto& go = engine.CreateGameObject(name);
    go.AddComponent<eng::Canvas>().sortOrder = sortOrder;
    return go;
  }

  eng::GameObject& Widget(const std::string& name, eng::GameObject& parent, float x, float y,
                          float w, float h, bool image = true) {
    auto& go = engine.CreateGameObject(name, &parent.transform());
    go.AddComponent<eng::RectTransform>().Set({0, 0}, {0, 0}, {x, y}, {w, h});
    // Text widgets pass false, so the text is the object's one graphic.
    if (image) go.AddComponent<eng::Image>();
    return go;
  }

  // A button whose clicks are counted in clicks[name].
  eng::Button& MakeButton(const std::string& name, eng::GameObject& parent, float x, float y,
                          float w, float h) {
    auto& b = Widget(name, parent, x, y, w, h).AddComponent<eng::Button>();
    // The name is copied into the listener, as the reference may be gone by the time a click
    // comes.
    b.AddListener([this, name] { ++clicks[name]; });
    return b;
  }

  // No frame runs between press and release, so what a test sees straight afterwards comes from
  // the events themselves.
  void Tap(float x, float y) {
    ui().PointerDown(x, y);
    ui().PointerUp(x, y);
  }

  eng::UISystem& ui() { return engine.System<eng::UISystem>(); }
  eng::InputSystem& input() { return engine.System<eng::InputSystem>(); }

  eng::Engine engine;
  eng::GameObject* canvas = nullptr;
  std::map<std::string, int> clicks;
};

}  // namespace uitest
