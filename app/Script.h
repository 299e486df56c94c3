#pragma once
// The headless driving script: a small command language read one line at a time.
//
//   wait SECONDS          run frames until that much game time (unscaled) has passed
//   frames N              run N frames
//   click OBJECT-PATH     click the button at that path ("Canvas/Menu/Play")
//   click-if-shown PATH   the same when the button is there and active; else say so, go on
//   click-text TEXT       click the topmost active, interactable button whose label reads TEXT
//   press KEY / release KEY
//   type TEXT             type TEXT into the focused input field
//   axis NAME VALUE       hold a named input axis at VALUE (-1..1)
//   pointer down|up X Y   primary pointer in reference pixels (1280x720, y down)
//   expect-scene NAME     fail unless NAME is the active scene
//   dump                  print the active scene's tree
//   where OBJECT-PATH     print the object's world position
//   screenshot PATH       write the frame of this moment as PNG (drawn offscreen)
//   quit                  stop here, successfully
// Blank lines and lines starting with '#' are skipped. A failing command stops the run
// with a message naming the line.

#include <functional>
#include <string>
#include <vector>

namespace app {

struct ScriptCommand {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
};

// What the script needs from the running game.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual void RunFrames(int frames) = 0;
  virtual void RunFor(double seconds) = 0;
  // Runs frames until the check of the last finished run's replay has ended (it runs beside
  // the game, in real time); empty once it has, else why it could not be waited for.
  virtual std::string AwaitRecordCheck() = 0;
  // Empty on success, else why the click could not happen.
  virtual std::string Click(const std::string& path) = 0;
  // Empty on success, else why no button with that label could be clicked.
  virtual std::string ClickText(const std::string& text) = 0;
  virtual void Key(const std::string& key, bool down) = 0;
  virtual void Type(const std::string& text) = 0;
  virtual void Axis(const std::string& name, float value) = 0;
  virtual void Pointer(bool down, float x, float y) = 0;
  virtual std::string ActiveScene() = 0;
  virtual std::string Dump() = 0;
  // "PATH at (x, y, z)"; empty when there is no such object.
  virtual std::string Where(const std::string& path) = 0;
  // Writes the current frame as PNG; empty on success, else why it could not.
  virtual std::string Screenshot(const std::string& path) = 0;
  // True once the game asked to quit.
  virtual bool QuitRequested() = 0;
};

struct ScriptResult {
  bool ok = true;
  bool quit = false;  // the script said quit (or the game quit)
  std::string error;  // "script.txt:4: click Canvas/Play: no object at that path"
};

// Parses a whole script; false with `error` naming the line on a syntax error.
bool ParseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptCommand>& out, std::string& error);

// True when the script takes pictures (the run must then draw, offscreen).
bool TakesScreenshots(const std::vector<ScriptCommand>& commands);

ScriptResult RunScript(const std::vector<ScriptCommand>& commands, const std::string& fileName,
                       ScriptHost& host, const std::function<void(const std::string&)>& print);

}  // namespace app
