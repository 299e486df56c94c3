#include "engine/platform/sdl/SdlInput.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Files.h"
#include "engine/platform/sdl/FingerSlots.h"
#include "engine/platform/sdl/SdlWindow.h"

namespace eng {

// A null name gives an empty string. The cast to unsigned char is needed because tolower is
// undefined for negative char values, which bytes of non-ASCII key names can be.
std::string EngineKeyName(const char* sdl) {
  std::string s(sdl ? sdl : "");
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

BindingNames SdlBindingNames(const InputSystem& input) {
  BindingNames n;
  n.isKey = [](const std::string& name) {
    return SDL_GetKeyFromName(name.c_str()) != SDLK_UNKNOWN;
  };
  n.isButton = [](const std::string& name) {
    return SDL_GameControllerGetButtonFromString(name.c_str()) != SDL_CONTROLLER_BUTTON_INVALID;
  };
  n.isPadAxis = [](const std::string& name) {
    return SDL_GameControllerGetAxisFromString(name.c_str()) != SDL_CONTROLLER_AXIS_INVALID;
  };
  n.isAxis = [&input](const std::string& name) { return input.HasAxis(name); };
  return n;
}

namespace {

// The file's text through the capped reader; false when it is missing (quietly) or cannot be
// read (a folder, a pipe, a device, too large, permission denied: logged with the reason).
bool ReadText(const std::string& path, std::string& text, const char* instead) {
  FileRead read = ReadWholeFile(path, kMaxDataFileBytes);
  if (read.text) {
    text = std::move(*read.text);
    return true;
  }
  if (!read.missing)
    Log::Error("Bindings: cannot read " + path + " (" + read.error + "); " + instead);
  return false;
}

void LogFaults(const std::vector<std::string>& errors, const std::string& instead) {
  for (const std::string& e : errors) Log::Error("Bindings: " + e);
  Log::Warning("Bindings: " + instead);
}

}  // namespace

Bindings LoadBindings(const InputSystem& input, const std::string& contentFile,
                      const std::string& playerFile) {
  const BindingNames names = SdlBindingNames(input);
  Bindings bindings;
  std::string text;
  std::vector<std::string> errors;
  if (!ReadText(contentFile, text, "keys keep their own names and gamepads give nothing")) {
    if (!FileExists(contentFile))
      Log::Error("Bindings: cannot read " + contentFile +
                 "; keys keep their own names and gamepads give nothing");
  } else if (!ParseBindings(text, contentFile, names, bindings, errors)) {
    LogFaults(errors,
              "the game's table is not used; keys keep their own names and gamepads give nothing");
  }
  if (!ReadText(playerFile, text, "the game's bindings apply")) return bindings;
  Bindings player;
  errors.clear();
  if (!ParseBindings(text, playerFile, names, player, errors)) {
    LogFaults(errors,
              "your bindings file is not used until it is mended; the game's bindings apply");
    return bindings;
  }
  bindings.Overlay(player);
  Log::Info("Bindings: " + playerFile + " applied");
  return bindings;
}

// A binding wins over the key's own name, whatever its kind. An unbound "Left" becomes the engine
// key "left", and a key SDL has no name for gives None, which Apply ignores.
BindingTarget KeyTarget(const Bindings& bindings, const char* sdlKeyName) {
  const std::string name = EngineKeyName(sdlKeyName);
  const auto it = bindings.keys.find(name);
  if (it != bindings.keys.end()) return it->second;
  BindingTarget own;
  own.kind = name.empty() ? BindingTarget::Kind::None : BindingTarget::Kind::Key;
  own.name = name;
  return own;
}

struct SdlInputFeed::Impl {
  InputSystem& input;
  Bindings bindings;
  BindingTarget buttonTargets[SDL_CONTROLLER_BUTTON_MAX];
  std::vector<std::pair<SDL_GameControllerAxis, BindingTarget>> axisTargets;
  // Each name appears once even when several sticks feed it, so FeedAxes and Close can reset every
  // bound axis from this list.
  std::vector<std::string> boundAxes;  // engine axes some stick or trigger feeds

  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    // Last reported position of each stick and trigger, -1 to 1. SDL reports one axis at a time,
    // and FeedAxes needs them all to build its sums.
    float raw[SDL_CONTROLLER_AXIS_MAX] = {};
  };
  std::vector<Pad> pads;
  FingerSlots fingers;

  Impl(InputSystem& in, Bindings b) : input(in), bindings(std::move(b)) {
    for (const auto& [name, target] : bindings.buttons) {
      const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
      if (button != SDL_CONTROLLER_BUTTON_INVALID) buttonTargets[button] = target;
    }
    for (const auto& [name, target] : bindings.padAxes) {
      const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
      if (axis == SDL_CONTROLLER_AXIS_INVALID || target.kind != BindingTarget::Kind::Axis) continue;
      axisTargets.emplace_back(axis, target);
      if (std::find(boundAxes.begin(), boundAxes.end(), target.name) == boundAxes.end())
        boundAxes.push_back(target.name);
    }
  }

  void Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) {
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      const bool known =
          std::any_of(pads.begin(), pads.end(), [id](const Pad& p) { return p.id == id; });
      if (known)
        SDL_GameControllerClose(c);  // the reference SDL just took
      else
        pads.push_back({c, id, {}});
    }
  }

  void Close(SDL_JoystickID id) {
    for (auto it = pads.begin(); it != pads.end(); ++it) {
      if (it->id != id) continue;
      SDL_GameControllerClose(it->controller);
      pads.erase(it);
      // An unplugged pad sends no more motion, so a stick held at that moment would otherwise keep
      // its axis deflected.
      for (const std::string& axis : boundAxes) input.SetAxis(axis, 0.0f);
      return;
    }
  }

  // The pad's sticks and triggers as shares of the engine axes they are bound to.
  void FeedAxes(const Pad& pad) {
    std::map<std::string, float> sums;
    // Starting from zero makes a stick that falls back inside its dead zone release its axis
    // rather than leave the old value standing.
    for (const std::string& axis : boundAxes) sums[axis] = 0.0f;
    for (const auto& [axis, target] : axisTargets) {
      const float v = pad.raw[axis];
      // The dead zone is a plain cut-off with no rescaling: with 0.2, a reading of 0.19 adds
      // nothing and 0.2 adds 0.2 times the scale. Two sources adding 0.6 and 0.8 to one axis make
      // 1.4, clamped below to 1.
      if (std::abs(v) >= target.deadZone) sums[target.name] += v * target.scale;
    }
    for (const auto& [axis, value] : sums) input.SetAxis(axis, std::clamp(value, -1.0f, 1.0f));
  }

  // Each finger keeps a slot while it is down: the first free one is the primary pointer
  // (slot 0), the others reach the interface as extra touches, so gas and a tilt button
  // can be held at once. Normalised to drawable pixels.
  void Finger(Uint32 type, const SDL_TouchFingerEvent& f, int dw, int dh) {
    const Vec2 p(f.x * static_cast<float>(dw), (1.0f - f.y) * static_cast<float>(dh));
    input.SetTouchCount(SDL_GetNumTouchFingers(f.touchId));
    const bool down = type != SDL_FINGERUP;
    const int slot = type == SDL_FINGERDOWN ? fingers.Down(f.fingerId)
                     : type == SDL_FINGERUP ? fingers.Up(f.fingerId)
                                            : fingers.Find(f.fingerId);
    if (slot < 0) return;
    if (slot == 0) {
      if (type == SDL_FINGERMOTION)
        input.SetPointerPosition(p.x, p.y);
      else
        input.SetPointer(p.x, p.y, down);
    } else {
      input.SetTouch(slot, p.x, p.y, down);
    }
  }

  void Apply(const BindingTarget& target, bool down, InputFeedResult& result) {
    if (target.kind == BindingTarget::Kind::Key)
      input.SetKey(target.name, down);
    else if (target.kind == BindingTarget::Kind::Action && down)
      result.actions.push_back(target.name);
  }
};

SdlInputFeed::SdlInputFeed(InputSystem& input, Bindings bindings)
    : impl_(std::make_unique<Impl>(input, std::move(bindings))) {
  // The subsystem must be up before joysticks are counted. Pads already connected are opened here,
  // later ones from Poll.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) impl_->Open(i);
  SDL_StartTextInput();
}

void SdlInputFeed::Rumble(float strength, int milliseconds) {
  const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
  for (const Impl::Pad& p : impl_->pads)
    SDL_GameControllerRumble(p.controller, level, level,
                             static_cast<Uint32>(std::max(0, milliseconds)));
}

SdlInputFeed::~SdlInputFeed() {
  // Controllers are closed before their subsystem is shut down, since their handles belong to it.
  for (const Impl::Pad& p : impl_->pads) SDL_GameControllerClose(p.controller);
  SDL_StopTextInput();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

InputFeedResult SdlInputFeed::Poll(const SdlWindow& window) {
  Impl& m = *impl_;
  InputSystem& input = m.input;
  InputFeedResult result;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  window.WindowSize(ww, wh);
  window.DrawableSize(dw, dh);
  const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
  const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
  // Window points (y down) to screen pixels (y up).
  auto toScreen = [&](float x, float y) { return Vec2(x * sx, static_cast<float>(dh) - y * sy); };

  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        result.quit = true;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (!e.key.repeat)
          m.Apply(KeyTarget(m.bindings, SDL_GetKeyName(e.key.keysym.sym)), e.type == SDL_KEYDOWN,
                  result);
        break;
      case SDL_TEXTINPUT:
        input.FeedText(e.text.text);
        break;
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        const Vec2 p = toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        input.SetPointerPosition(p.x, p.y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const Vec2 p = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (e.button.button == SDL_BUTTON_LEFT)
          input.SetPointer(p.x, p.y, down);
        else if (e.button.button == SDL_BUTTON_RIGHT)
          input.SetMouseButton(1, down);
        else if (e.button.button == SDL_BUTTON_MIDDLE)
          input.SetMouseButton(2, down);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        m.Finger(e.type, e.tfinger, dw, dh);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        m.Open(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        m.Close(e.cdevice.which);
        break;
      case SDL_CONTROLLERAXISMOTION:
        for (Impl::Pad& p : m.pads) {
          if (p.id != e.caxis.which || e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) continue;
          p.raw[e.caxis.axis] = std::max(-1.0f, static_cast<float>(e.caxis.value) / 32767.0f);
          m.FeedAxes(p);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
          m.Apply(m.buttonTargets[e.cbutton.button], e.type == SDL_CONTROLLERBUTTONDOWN, result);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED)
          result.redraw = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          input.ReleaseAll();
          result.focus = 0;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) result.focus = 1;
        break;
      default:
        break;
    }
  }
  return result;
}

}  // namespace eng
