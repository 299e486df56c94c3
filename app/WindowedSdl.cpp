// The windowed game on SDL: the window, renderer, mixer audio and real input around the
// same engine the headless runner drives.

#include "app/Windowed.h"

#include <cstdlib>
#include "engine/core/Content.h"
#include "engine/core/Engine.h"

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/sdl/SdlLoop.h"
#include "engine/platform/sdl/SdlVideo.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/AtlasCache.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ui/ModalOverlay.h"
#include "engine/render/ui/UiDrawer.h"
#include "engine/ui/UISystem.h"
#include "game/services/GameSettings.h"
#include "game/services/WatchCard.h"
#include "game/services/backends/AdSimulator.h"

namespace app {
namespace {

// The ad simulator's interstitials and rewarded videos and the reward card, drawn above
// every scene.
void InstallAdOverlay(eng::Engine& engine) {
  auto simulator = [] { return dynamic_cast<game::AdSimulator*>(game::AdService::Instance()); };
  engine.System<eng::ModalOverlaySystem>().Configure(
      [simulator]() -> std::optional<eng::ModalOverlayView> {
        game::AdSimulator* sim = simulator();
        if (!sim || !sim->overlay()) {
          const game::WatchCard& card = game::WatchCard::Instance();
          if (card.phase() == game::WatchCard::Phase::Hidden) {
            const game::LinkNotice& notice = game::LinkNotice::Current();
            if (!notice.shown) return std::nullopt;
            eng::ModalOverlayView view;
            view.title = notice.title;
            view.body = notice.body;
            view.action = "OK";
            return view;
          }
          eng::ModalOverlayView view;
          if (card.phase() == game::WatchCard::Phase::Counting) {
            view.title = "Reward video";
            view.body = "Your reward is paid when the count ends.\nClosing now pays nothing.";
            view.remaining = card.remaining();
            view.closableEarly = true;
          } else {
            view.title = game::WatchCard::kPaidTitle;
            view.body = card.paidText();  // coins, the only reward the card pays
            view.icon = "coin";
            view.action = "OK";
          }
          return view;
        }
        const bool rewarded = sim->overlay()->kind == game::AdKind::RewardedVideo;
        eng::ModalOverlayView view;
        view.title = rewarded ? "Rewarded video" : "Advertisement";
        view.body = rewarded ? "Watch to the end for your reward"
                             : "The ad simulator's stand-in for an advertisement";
        view.remaining = sim->overlay()->remaining;
        view.closableEarly = rewarded;  // skipping pays nothing
        return view;
      },
      [simulator] {
        game::AdSimulator* sim = simulator();
        if (sim && sim->overlay())
          sim->Close();
        else if (game::WatchCard::Instance().phase() != game::WatchCard::Phase::Hidden)
          game::WatchCard::Instance().Close();
        else
          game::LinkNotice::Close();
      });
}

// What every drawn run paints: the interface, ad overlays, collider outlines if asked.
void InstallDrawing(GameApp& game, const Options& o) {
  // Fonts and sprites built once are kept beside the save file for the next start.
  eng::AtlasCache::SetFolder((eng::DataFolder::Current().root() / "cache").string());
  eng::InstallUiDrawer(game.engine());
  // Collider outlines while the toggle is on (F3 flips it in a window).
  game.engine().System<eng::RenderSystem>().SetDebugDraw(o.debugDraw);
  InstallAdOverlay(game.engine());
}

struct SdlOffscreenVideo : OffscreenVideo {
  std::unique_ptr<eng::SdlVideo> video;
  eng::RenderSystem* rs = nullptr;
  ~SdlOffscreenVideo() override {
    if (rs) rs->SetDrawOnlyForCapture(false);
  }
};

}  // namespace

bool WindowAvailable(std::string& why) {
  if (eng::DisplayAvailable()) return true;
  why = "no display found";
  return false;
}

std::unique_ptr<OffscreenVideo> OpenOffscreenVideo(GameApp& game, const Options& o,
                                                   std::string& why) {
  eng::WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.forceOffscreen = true;
  wo.vsync = false;
  eng::RenderSystem& rs = game.engine().System<eng::RenderSystem>();
  auto out = std::make_unique<SdlOffscreenVideo>();
  out->video = eng::SdlVideo::Open(rs, wo, &why);
  if (!out->video) return nullptr;
  out->rs = &rs;
  rs.SetDrawOnlyForCapture(true);
  int w = 0, h = 0;
  out->video->window().DrawableSize(w, h);
  game.engine().System<eng::UISystem>().SetScreenSize(eng::Vec2(float(w), float(h)));
  InstallDrawing(game, o);
  return out;
}

int RunWindowed(GameApp& game, const Options& o) {
  InstallDrawing(game, o);
  eng::SdlLoopOptions lo;
  lo.window.width = o.width;
  lo.window.height = o.height;
  lo.window.fullscreen = o.fullscreen;
  // Without a display a screenshot run still draws, through the offscreen driver.
  lo.window.allowOffscreen = true;
  lo.screenshotPath = o.screenshot;
  lo.soundFile = eng::ContentPath("sounds/sounds.json");
  lo.bindingsFile = eng::ContentPath("input/bindings.json");
  lo.playerBindingsFile = (eng::DataFolder::Current().root() / "bindings.json").string();
  lo.runSeconds = o.frames ? double(*o.frames) / 60.0 : 0.0;
  lo.onStart = [&game] { return game.Start(); };
  lo.onFocus = [](bool focused) {
    eng::Log::Info(focused ? "Window focus regained" : "Window focus lost");
  };
  lo.reportTimings = std::getenv("SKYSTUNT_TIMINGS") != nullptr;
  return eng::RunSdlLoop(game.engine(), lo);
}

}  // namespace app
