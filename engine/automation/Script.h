#pragma once
// Input scripts: one command per line, run against the frame loop.
//   wait S                 game seconds pass
//   frames N               N frames pass
//   tap NAME               pointer down on the object in one frame, up in the next
//   press NAME [ID]        pointer ID (default 0) goes down on the object and stays
//   move NAME DX DY [ID]   pointer moves to the object's centre + (DX, DY) * half its size
//   drag ...               another name of move
//   release [ID]           pointer goes up
//   key KEY [S]            key (SDL's name: Escape, Left, A) held for S seconds (one frame)
//   until-scene NAME T     frames run until that scene is open; fails after T seconds
//   until-active NAME T    frames run until an active object has that name; fails after T s
//   expect-scene NAME      fails unless that scene is open
//   expect-active NAME     fails unless an active object has that name
//   expect-inactive NAME   fails unless the object exists and is inactive
//   until-field NAME PATH OP VALUE T
//                          frames run until the object's value at PATH (see
//                          FieldPath: Image.fillAmount, Transform.position.x)
//                          compares true with VALUE; fails after T seconds
//   expect-field NAME PATH OP VALUE
//                          fails unless that holds now
// OP is == != < <= > >=; VALUE is a number, true, false, null or "text".
// Numbers are equal within 1e-4; other values compare with == and != only.
//   dump FILE              writes the scene state as JSON
//   screenshot FILE        draws one frame and saves it as PNG
// Names with spaces go in double quotes. Lines starting with # are comments.
// UI objects are hit at the centre of their rectangle, world objects at their
// position on screen.
#include <functional>
#include <string>
#include <vector>

#include "engine/automation/StateDump.h"
#include "engine/core/Math.h"

namespace ty {

class Engine;
class GameObject;
class Input;

struct ScriptCommand {
  enum class Op {
    Wait, Frames, Tap, Press, Move, Release, Key,
    UntilScene, UntilActive, ExpectScene, ExpectActive, ExpectInactive, Dump, Screenshot,
    UntilField, ExpectField, TapField
  };
  enum class Compare { Eq, Ne, Lt, Le, Gt, Ge };
  Op op = Op::Wait;
  std::string name;       // object, scene, key or file
  double number = 0;      // seconds, frames or timeout
  Vec2 offset;            // move
  int pointer = 0;
  bool pointerGiven = false;
  FieldPath field;        // until-field, expect-field
  Compare compare = Compare::Eq;
  json value;
  int line = 0;
  std::string text;       // the line as written, for messages
};

struct Script {
  std::string file;
  std::vector<ScriptCommand> commands;

  // Reads the whole script before anything runs. False with
  // "script FILE:LINE: message".
  static bool Parse(const std::string& text, const std::string& file, Script& out, std::string& error);
  static bool Load(const std::string& path, Script& out, std::string& error);
};

// Where a script points at an object: the screen centre (pixels, origin bottom
// left) and half its size on screen. False with the reason.
bool ScreenTargetOf(Engine& engine, const GameObject* obj, Vec2& centre, Vec2& halfSize, std::string& why);

// Runs a script through the engine's frame hooks. Call Advance() before each
// frame (or just run frames: the hook advances it too); it runs every command
// that needs no frame and prepares the next frame's input.
class ScriptRunner {
 public:
  ScriptRunner(Engine& engine, Script script);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  void Advance();
  bool done() const { return index_ >= script_.commands.size() && !failed(); }
  bool failed() const { return !failure_.empty(); }
  // "script FILE:LINE: COMMAND: what was seen".
  const std::string& failure() const { return failure_; }
  // The line of the command running now (0 when done).
  int line() const;

 private:
  void BeforeFrame();
  void AfterFrame();
  // Runs the current command as far as it goes; true when a frame must pass.
  bool Step(const ScriptCommand& c);
  void Next();
  void Fail(const ScriptCommand& c, const std::string& what);
  GameObject* Target(const ScriptCommand& c);
  bool PointAt(const ScriptCommand& c, Vec2 offset, Vec2& out);
  int FreePointer() const;
  // The field command's object and whether its value compares true now;
  // false with `seen` telling why. Fails the script when it never can.
  bool FieldHolds(const ScriptCommand& c, std::string& seen);
  // What the open scenes hold of a name that is not active.
  std::string Missing(const std::string& name);
  // A waiting command's deadline passed or the game quit; and how to say so.
  bool GaveUp() const;
  std::string WhyStopped(const ScriptCommand& c);

  Engine& engine_;
  Script script_;
  size_t index_ = 0;
  int phase_ = 0;
  double deadline_ = 0;
  int64_t frameTarget_ = 0;
  bool armed_ = false;  // this frame's part of the current command is decided
  int tapPointer_ = 0;
  std::vector<std::string> tapNames_;  // tap-field: the objects still to tap
  std::vector<int> held_;
  std::vector<std::function<void(Input&)>> inject_;
  std::string screenshotFile_;
  std::string failure_;
  std::function<void()> prevBefore_, prevAfter_;
};

}  // namespace ty
