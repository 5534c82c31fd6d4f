/*
 * Reads test scripts and plays them against the running engine. Parsing turns each line with a
 * command into a checked record, so a bad script is refused before its first step. The runner then
 * works as a small state machine: an index picks the command, a phase counter tells how far it has
 * come, and a step reports whether it needs a frame to pass. Input is queued as closures and
 * delivered just before the frame; screenshots are saved just after it. The first failure is kept
 * with the script's file, line and text.
 */
#include "engine/automation/Script.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/automation/StateDump.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Input.h"
#include "engine/ui/UISystem.h"

namespace ty {

namespace {

using Op = ScriptCommand::Op;

// The argument limits are checked before parsing reads any argument by index, so minArgs must
// cover the tokens that the command's case in Script::Parse reads without a test.
struct CommandSpec {
  const char* word;
  Op op;
  const char* args;  // for messages
  int minArgs, maxArgs;
};

// Two words may share an Op, as "move" and "drag" do. A new Op needs a case in Script::Parse for
// its arguments and one in ScriptRunner::Step for its action.
constexpr CommandSpec kCommands[] = {
    {"wait", Op::Wait, "S", 1, 1},
    {"frames", Op::Frames, "N", 1, 1},
    {"tap", Op::Tap, "NAME", 1, 1},
    {"press", Op::Press, "NAME [ID]", 1, 2},
    {"move", Op::Move, "NAME DX DY [ID]", 3, 4},
    {"drag", Op::Move, "NAME DX DY [ID]", 3, 4},
    {"release", Op::Release, "[ID]", 0, 1},
    {"key", Op::Key, "KEY [S]", 1, 2},
    {"until-scene", Op::UntilScene, "NAME TIMEOUT", 2, 2},
    {"until-active", Op::UntilActive, "NAME TIMEOUT", 2, 2},
    {"expect-scene", Op::ExpectScene, "NAME", 1, 1},
    {"expect-active", Op::ExpectActive, "NAME", 1, 1},
    {"expect-inactive", Op::ExpectInactive, "NAME", 1, 1},
    {"dump", Op::Dump, "FILE", 1, 1},
    {"screenshot", Op::Screenshot, "FILE", 1, 1},
    {"until-field", Op::UntilField, "NAME Type.field OP VALUE TIMEOUT", 5, 5},
    {"expect-field", Op::ExpectField, "NAME Type.field OP VALUE", 4, 4},
    {"tap-field", Op::TapField, "NAME Type.field PREFIX", 3, 3},
};

using Compare = ScriptCommand::Compare;

constexpr std::pair<const char*, Compare> kCompares[] = {
    {"==", Compare::Eq}, {"!=", Compare::Ne}, {"<", Compare::Lt},
    {"<=", Compare::Le}, {">", Compare::Gt},  {">=", Compare::Ge},
};

// Wide enough for float fields read back as double: 0.1f comes out as about 0.1000000015 and still
// equals a script's 0.1.
constexpr double kFieldTolerance = 1e-4;

// Splits on blanks; "double quotes" keep a name with spaces together (and
// mark the word as quoted).
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::vector<bool>& quoted,
              std::string& error) {
  // A quote opens a quoted word just at the word's start; inside a bare word it is an ordinary
  // character, so ab"c d" gives two words. "" yields an empty word. On success both lists have one
  // entry per word.
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::string tok;
    quoted.push_back(line[i] == '"');
    if (line[i] == '"') {
      size_t close = line.find('"', i + 1);
      if (close == std::string::npos) {
        error = "unclosed quote";
        return false;
      }
      tok = line.substr(i + 1, close - i - 1);
      i = close + 1;
      if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
        error = "a closing quote must end its word";
        return false;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) tok += line[i++];
    }
    out.push_back(tok);
  }
  return true;
}

// Accepts the text just when strtod uses all of it and the result is finite.
bool ToNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(out);
}

// Nine digits at most, so the value fits an int.
bool ToCount(const std::string& s, int& out) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::atoi(s.c_str());
  return true;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// A value as a message shows it: numbers briefly, the rest as JSON.
std::string Show(const json& v) {
  // The stream's default of six significant digits hides float noise, so 0.1f shows as 0.1.
  if (!v.is_number()) return v.dump();
  std::ostringstream out;
  out << v.get<double>();
  return out.str();
}

// Values within the tolerance count as equal in all six operators. With a = 1.00005 and b = 1, ==,
// <= and >= hold, while < and > do not.
bool Holds(Compare op, double a, double b) {
  const bool eq = std::fabs(a - b) <= kFieldTolerance;
  switch (op) {
    case Compare::Eq: return eq;
    case Compare::Ne: return !eq;
    case Compare::Lt: return a < b && !eq;
    case Compare::Le: return a < b || eq;
    case Compare::Gt: return a > b && !eq;
    case Compare::Ge: return a > b || eq;
  }
  return false;
}

// The first object by that name in the open scene or the persistent ones,
// active or not.
GameObject* FindAny(Engine& engine, const std::string& name) {
  // The open scene wins when both scenes have an object of that name.
  if (GameObject* g = engine.activeScene().FindByName(name, false)) return g;
  return engine.persistentScene().FindByName(name, false);
}

}  // namespace

// Stops at the first bad line with its number in the message; commands from the lines before it
// are then already in out.
bool Script::Parse(const std::string& text, const std::string& file, Script& out, std::string& error) {
  out.file = file;
  out.commands.clear();
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // getline leaves the carriage return of a CRLF file on the line, where it would show up in
    // error messages.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Returns false so that a caller can set the message and leave in one statement.
    auto fail = [&](const std::string& msg) {
      error = "script " + file + ":" + std::to_string(lineNo) + ": " + msg;
      return false;
    };
    std::vector<std::string> tok;
    std::vector<bool> quoted;
    std::string tokError;
    size_t first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    if (!Tokenize(raw, tok, quoted, tokError)) return fail(tokError);
    const CommandSpec* form = nullptr;
    for (const auto& s : kCommands)
      if (tok[0] == s.word) form = &s;
    if (!form) return fail("unknown command " + Quote(tok[0]));
    const int nargs = static_cast<int>(tok.size()) - 1;
    // From here on the switch may read tok[1] up to tok[minArgs] freely and tests nargs for the
    // optional ones.
    if (nargs < form->minArgs || nargs > form->maxArgs)
      return fail(std::string(form->word) + " takes " + form->args + ", got " + std::to_string(nargs) +
                  (nargs == 1 ? " argument" : " arguments"));

    ScriptCommand c;
    c.op = form->op;
    c.line = lineNo;
    // The line is kept as written, without blanks around it, for the failure messages of the
    // runner.
    c.text = raw.substr(first);
    while (!c.text.empty() && std::isspace(static_cast<unsigned char>(c.text.back()))) c.text.pop_back();
    // Stores into c.number, which serves as the duration of a wait, the hold time of a key or the
    // timeout of an until command.
    auto seconds = [&](const std::string& s, const char* what) {
      if (!ToNumber(s, c.number) || c.number < 0)
        return fail(std::string(form->word) + ": " + what + " must be a number of seconds, got " + Quote(s));
      return true;
    };
    auto pointer = [&](const std::string& s) {
      if (!ToCount(s, c.pointer)) return fail(std::string(form->word) + ": pointer ID must be a whole number, got " + Quote(s));
      c.pointerGiven = true;
      return true;
    };
    auto name = [&](const std::string& s, const char* what) {
      if (s.empty()) return fail(std::string(form->word) + ": " + what + " is empty");
      c.name = s;
      return true;
    };
    switch (c.op) {
      case Op::Wait:
        if (!seconds(tok[1], "S")) return false;
        break;
      case Op::Frames: {
        int n = 0;
        if (!ToCount(tok[1], n)) return fail("frames: N must be a whole number, got " + Quote(tok[1]));
        c.number = n;
        break;
      }
      case Op::Tap:
      case Op::ExpectActive:
      case Op::ExpectInactive:
        if (!name(tok[1], "NAME")) return false;
        break;
      case Op::ExpectScene:
        if (!name(tok[1], "NAME")) return false;
        break;
      case Op::Press:
        if (!name(tok[1], "NAME") || (nargs == 2 && !pointer(tok[2]))) return false;
        break;
      case Op::Move: {
        double dx = 0, dy = 0;
        if (!name(tok[1], "NAME")) return false;
        if (!ToNumber(tok[2], dx) || !ToNumber(tok[3], dy))
          return fail("move: DX and DY must be numbers, got " + Quote(tok[2]) + " " + Quote(tok[3]));
        // The offset counts in half sizes of the target, not in pixels: 1 0 is the middle of its
        // right edge. PointAt does the scaling.
        c.offset = {static_cast<float>(dx), static_cast<float>(dy)};
        if (nargs == 4 && !pointer(tok[4])) return false;
        break;
      }
      case Op::Release:
        if (nargs == 1 && !pointer(tok[1])) return false;
        break;
      case Op::Key:
        // Asking SDL at load time makes a misspelt key fail before the game starts. Names with a
        // blank, such as "AC Back", need quotes.
        if (SDL_GetKeyFromName(tok[1].c_str()) == SDLK_UNKNOWN)
          return fail("key: unknown key " + Quote(tok[1]) + " (use SDL's names: Escape, Left, A, Space)");
        c.name = tok[1];
        if (nargs == 2 && !seconds(tok[2], "S")) return false;
        break;
      case Op::UntilScene:
      case Op::UntilActive:
        if (!name(tok[1], "NAME") || !seconds(tok[2], "TIMEOUT")) return false;
        break;
      case Op::Dump:
      case Op::Screenshot:
        if (!name(tok[1], "FILE")) return false;
        break;
      case Op::TapField: {
        std::string why;
        if (!name(tok[1], "NAME")) return false;
        if (!ParseFieldPath(tok[2], c.field, why)) return fail(std::string("tap-field: ") + why);
        // The prefix may be empty; the tapped names are then single characters.
        c.value = tok[3];
        break;
      }
      case Op::UntilField:
      case Op::ExpectField: {
        const std::string word = form->word;
        std::string why;
        if (!name(tok[1], "NAME")) return false;
        if (!ParseFieldPath(tok[2], c.field, why)) return fail(word + ": " + why);
        const auto* cmp = std::find_if(std::begin(kCompares), std::end(kCompares),
                                       [&](const auto& e) { return tok[3] == e.first; });
        if (cmp == std::end(kCompares))
          return fail(word + ": OP must be one of == != < <= > >=, got " + Quote(tok[3]));
        c.compare = cmp->second;
        // Quotes decide the kind: "5" is text, 5 a number, and "true" text where true is a
        // boolean.
        if (quoted[4]) {
          c.value = tok[4];
        } else {
          // With exceptions turned off, a bad value comes back as a discarded one, which is no
          // scalar and so gets the message below. Bare words, arrays and objects end there too.
          c.value = json::parse(tok[4], nullptr, false);
          const bool scalar = c.value.is_boolean() || c.value.is_null() ||
                              (c.value.is_number() && std::isfinite(c.value.get<double>()));
          if (!scalar)
            return fail(word + ": VALUE must be a number, true, false, null or \"text\", got " + Quote(tok[4]));
        }
        // Order makes sense for numbers alone; text, booleans and null can be tested just with ==
        // and !=.
        if (!c.value.is_number() && c.compare != Compare::Eq && c.compare != Compare::Ne)
          return fail(word + ": " + tok[3] + " compares numbers only, got " + Show(c.value));
        if (c.op == Op::UntilField && !seconds(tok[5], "TIMEOUT")) return false;
        break;
      }
    }
    out.commands.push_back(std::move(c));
  }
  return true;
}

// Binary mode passes the bytes on as they are; Parse deals with the line ends.
bool Script::Load(const std::string& path, Script& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "script " + path + ": cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), path, out, error);
}

// Tries the UI layout first and the main camera second. Success says nothing about the point being
// on screen; Monkey tests that for itself. On false, why holds the reason.
bool ScreenTargetOf(Engine& engine, const GameObject* obj, Vec2& centre, Vec2& halfSize, std::string& why) {
  Rect r;
  if (engine.ui().ScreenRectOf(obj, r)) {
    centre = r.Center();
    halfSize = {std::fabs(r.w) * 0.5f, std::fabs(r.h) * 0.5f};
    return true;
  }
  Camera* cam = Camera::main();
  if (!cam) {
    why = "it is not on a canvas and there is no camera to see it";
    return false;
  }
  // A world object's size is its sprite's, else a unit square scaled with it.
  const Vec3 p = obj->transform().position();
  Vec2 half{obj->transform().lossyScale().x * 0.5f, obj->transform().lossyScale().y * 0.5f};
  // A sprite changes the size but not the centre, which stays at the object's position.
  if (auto* sprite = obj->GetComponent<SpriteRenderer>()) {
    Rect b = sprite->bounds();
    half = {b.w * 0.5f, b.h * 0.5f};
  }
  centre = cam->WorldToScreenPoint(p);
  // Projecting one corner turns the world size into a screen size. The absolute values are needed
  // because an axis may run the other way on screen or a scale may be negative.
  const Vec2 corner = cam->WorldToScreenPoint({p.x + half.x, p.y + half.y, p.z});
  halfSize = {std::fabs(corner.x - centre.x), std::fabs(corner.y - centre.y)};
  return true;
}

// Wraps the frame hooks already set and calls them first. The hooks hold this object's address, so
// the destructor puts the old ones back.
ScriptRunner::ScriptRunner(Engine& engine, Script script) : engine_(engine), script_(std::move(script)) {
  prevBefore_ = engine_.beforeFrame;
  prevAfter_ = engine_.afterFrame;
  engine_.beforeFrame = [this] {
    if (prevBefore_) prevBefore_();
    BeforeFrame();
  };
  engine_.afterFrame = [this] {
    if (prevAfter_) prevAfter_();
    AfterFrame();
  };
}

ScriptRunner::~ScriptRunner() {
  engine_.beforeFrame = prevBefore_;
  engine_.afterFrame = prevAfter_;
}

// Gives 0 once all commands are done.
int ScriptRunner::line() const {
  return index_ < script_.commands.size() ? script_.commands[index_].line : 0;
}

// Runs commands until one needs a frame. armed_ then blocks further steps until BeforeFrame has
// delivered the input, so a second call before the same frame changes nothing.
void ScriptRunner::Advance() {
  while (!armed_ && !failed() && index_ < script_.commands.size()) {
    if (Step(script_.commands[index_])) armed_ = true;
  }
}

void ScriptRunner::BeforeFrame() {
  // Has no effect when the frame loop has already armed a command; a frame run without that call
  // still moves the script.
  Advance();
  Input& input = engine_.input();
  for (auto& fn : inject_) fn(input);
  inject_.clear();
  // Cleared last, so the next Advance takes the waiting command on to its following phase.
  armed_ = false;
}

void ScriptRunner::AfterFrame() {
  if (screenshotFile_.empty()) return;
  std::string file;
  // Emptying the member first means one attempt per request. The index still points at the
  // screenshot command here, as Step moves on one frame later, so a failure names the right line.
  file.swap(screenshotFile_);
  if (!engine_.renderer().SavePNG(file) && index_ < script_.commands.size())
    Fail(script_.commands[index_], "cannot write " + Quote(file) + ": " + SDL_GetError());
}

// The phase must go back to 0, or the next command would skip its set-up.
void ScriptRunner::Next() {
  ++index_;
  phase_ = 0;
}

void ScriptRunner::Fail(const ScriptCommand& c, const std::string& what) {
  // Later failures are often results of the first, so they are dropped. Queued input is thrown
  // away too and does not reach the game. A message reads like: script a.txt:3: tap Play: no
  // object named "Play".
  if (!failure_.empty()) return;
  failure_ = "script " + script_.file + ":" + std::to_string(c.line) + ": " + c.text + ": " + what;
  inject_.clear();
}

// A null result has already failed the script, with a message that tells an inactive object from a
// missing one.
GameObject* ScriptRunner::Target(const ScriptCommand& c) {
  if (GameObject* g = GameObject::Find(c.name)) return g;
  Fail(c, FindAny(engine_, c.name) ? "the object " + Quote(c.name) + " is inactive"
                                   : "no object named " + Quote(c.name));
  return nullptr;
}

// With a centre of (100, 50), a half size of (20, 10) and an offset of (0.5, -1), the point is
// (110, 40). On false the script has already failed.
bool ScriptRunner::PointAt(const ScriptCommand& c, Vec2 offset, Vec2& out) {
  GameObject* g = Target(c);
  if (!g) return false;
  Vec2 centre, half;
  std::string why;
  if (!ScreenTargetOf(engine_, g, centre, half, why)) {
    Fail(c, "cannot point at " + Quote(c.name) + ": " + why);
    return false;
  }
  out = {centre.x + offset.x * half.x, centre.y + offset.y * half.y};
  return true;
}

// Meant for use after GameObject::Find has found nothing; it does not test for an active object.
std::string ScriptRunner::Missing(const std::string& name) {
  return FindAny(engine_, name) ? Quote(name) + " exists but is inactive" : "no object named " + Quote(name);
}

bool ScriptRunner::GaveUp() const {
  // A quit request ends the wait as well, since the awaited state may then no longer come.
  return Time::time + 1e-9 >= deadline_ || engine_.quitRequested();
}

std::string ScriptRunner::WhyStopped(const ScriptCommand& c) {
  std::ostringstream what;
  // Deadline minus timeout is the start of the wait: with a timeout of 5 and a deadline of 12,
  // giving up at 12 reports 5 s.
  what << (engine_.quitRequested() ? "the game quit" : "timed out") << " after " << (Time::time - (deadline_ - c.number))
       << " s; ";
  return what.str();
}

// False can mean that the test does not hold yet, that the field is absent, or that the script has
// failed, so callers must look at failed() before waiting on. seen describes what was found, for
// the message.
bool ScriptRunner::FieldHolds(const ScriptCommand& c, std::string& seen) {
  // An object's own flags are worth reading while it is inactive.
  GameObject* g = GameObject::Find(c.name);
  if (!g && c.field.ofGameObject()) g = FindAny(engine_, c.name);
  if (!g) {
    seen = Missing(c.name);
    return false;
  }
  json v;
  std::string why;
  // An absent field may still appear, so until-field goes on waiting; a bad read ends the script
  // at once.
  switch (ReadField(*g, c.field, v, why)) {
    case FieldRead::Ok: break;
    case FieldRead::Absent: seen = why; return false;
    case FieldRead::Bad: Fail(c, why); return false;
  }
  seen = c.field.text + " of " + Quote(c.name) + " is " + Show(v);
  // Numbers are handled first and as doubles, so an integer field can be compared with 2.5.
  if (c.value.is_number() && v.is_number()) return Holds(c.compare, v.get<double>(), c.value.get<double>());
  // Values of different kinds are only ever unequal when one is null.
  const bool numbers = c.value.is_number() || v.is_number();
  // Two non-null values of different kinds, such as a field true against "true", fail the script,
  // as waiting longer would not help.
  if (!v.is_null() && !c.value.is_null() && (numbers || v.type() != c.value.type())) {
    Fail(c, seen + ", which does not compare with " + Show(c.value));
    return false;
  }
  // Reached when a script number meets a null field under an ordering operator.
  if (c.compare != Compare::Eq && c.compare != Compare::Ne) {
    Fail(c, seen + ", not a number");
    return false;
  }
  // Equality must agree with the operator: a null field against 5 is unequal, so == gives false
  // and != gives true.
  return (v == c.value) == (c.compare == Compare::Eq);
}

// The lowest id no press is holding, so with 0 held a tap uses 1 and does not disturb the press.
int ScriptRunner::FreePointer() const {
  int id = 0;
  while (std::find(held_.begin(), held_.end(), id) != held_.end()) ++id;
  return id;
}

// True means a frame must pass before the command can go on. False means it called Next or Fail; a
// false without either would make Advance repeat the command without end. Phase 0 is the first
// visit, where deadlines are set once.
bool ScriptRunner::Step(const ScriptCommand& c) {
  const double now = Time::time;
  constexpr double kEps = 1e-9;
  switch (c.op) {
    case Op::Wait:
      if (phase_ == 0) {
        deadline_ = now + c.number;
        phase_ = 1;
      }
      if (now + kEps >= deadline_) {
        Next();
        return false;
      }
      return true;

    case Op::Frames:
      if (phase_ == 0) {
        // At frame 10, "frames 3" waits for frame count 13; "frames 0" passes at once.
        frameTarget_ = Time::frameCount + static_cast<int64_t>(c.number);
        phase_ = 1;
      }
      if (Time::frameCount >= frameTarget_) {
        Next();
        return false;
      }
      return true;

    case Op::Tap:
      // Down and up go into separate frames so the game sees both states. The third visit just
      // moves on, which lets the frame with the up run before the next command looks at the
      // result.
      if (phase_ == 0) {
        Vec2 p;
        if (!PointAt(c, {}, p)) return false;
        // Kept in a member because the up event, a frame later, must use the same id.
        tapPointer_ = FreePointer();
        const int id = tapPointer_;
        inject_.push_back([id, p](Input& in) { in.InjectPointerDown(id, p); });
        phase_ = 1;
        return true;
      }
      if (phase_ == 1) {
        const int id = tapPointer_;
        inject_.push_back([id](Input& in) { in.InjectPointerUp(id); });
        phase_ = 2;
        return true;
      }
      Next();
      return false;

    case Op::TapField: {
      // One tap per character of the value, on PREFIX followed by it.
      if (phase_ == 0) {
        GameObject* g = GameObject::Find(c.name);
        if (!g) {
          Fail(c, Missing(c.name));
          return false;
        }
        json v;
        std::string why;
        // Absent and bad are both final here, as this command has no timeout to wait with.
        if (ReadField(*g, c.field, v, why) != FieldRead::Ok) {
          Fail(c, why.empty() ? c.field.text + " cannot be read" : why);
          return false;
        }
        // Text is used without its JSON quotes, other values as JSON prints them. A field of 42
        // with prefix Key gives Key4 and Key2.
        const std::string text = v.is_string() ? v.get<std::string>() : v.dump();
        tapNames_.clear();
        // The names are fixed now, so taps that change the field do not alter the rest of the
        // sequence.
        for (char ch : text) tapNames_.push_back(c.value.get<std::string>() + ch);
        phase_ = 1;
      }
      // Two phases per character, down then up. For 42, phases 1 and 2 tap the 4, phases 3 and 4
      // the 2, and phase 5 gives i = 2 and ends. An empty text ends at once.
      const size_t i = static_cast<size_t>(phase_ - 1) / 2;
      if (i >= tapNames_.size()) {
        Next();
        return false;
      }
      if ((phase_ - 1) % 2 == 0) {
        // A copy with another name lets PointAt find the key, while a failure still quotes the
        // script's own line.
        ScriptCommand key = c;
        key.name = tapNames_[i];
        Vec2 p;
        if (!PointAt(key, {}, p)) return false;
        tapPointer_ = FreePointer();
        const int id = tapPointer_;
        inject_.push_back([id, p](Input& in) { in.InjectPointerDown(id, p); });
      } else {
        const int id = tapPointer_;
        inject_.push_back([id](Input& in) { in.InjectPointerUp(id); });
      }
      ++phase_;
      return true;
    }

    case Op::Press:
    case Op::Move:
    case Op::Release: {
      // The second visit comes after the frame that took the input, so these commands last one
      // frame.
      if (phase_ == 1) {
        Next();
        return false;
      }
      const int id = c.pointer;
      if (c.op == Op::Release) {
        // The id becomes free for taps again. The up event is sent whether or not the script held
        // that id.
        std::erase(held_, id);
        inject_.push_back([id](Input& in) { in.InjectPointerUp(id); });
      } else {
        Vec2 p;
        // A move goes to a point on the named object, not to an offset from where the pointer is.
        if (!PointAt(c, c.op == Op::Move ? c.offset : Vec2{}, p)) return false;
        if (c.op == Op::Press) {
          // Held ids stay listed until a release, which keeps FreePointer away from them.
          if (std::find(held_.begin(), held_.end(), id) == held_.end()) held_.push_back(id);
          inject_.push_back([id, p](Input& in) { in.InjectPointerDown(id, p); });
        } else {
          inject_.push_back([id, p](Input& in) { in.InjectPointerMove(id, p); });
        }
      }
      phase_ = 1;
      return true;
    }

    case Op::Key:
      if (phase_ == 0) {
        const std::string key = c.name;
        inject_.push_back([key](Input& in) { in.InjectKey(key, true); });
        deadline_ = now + c.number;
        phase_ = 1;
        return true;
      }
      if (phase_ == 1) {
        // Nothing is queued while waiting, so the key stays down. Even with S at 0 the up comes
        // one frame after the down.
        if (now + kEps < deadline_) return true;
        const std::string key = c.name;
        inject_.push_back([key](Input& in) { in.InjectKey(key, false); });
        phase_ = 2;
        return true;
      }
      Next();
      return false;

    case Op::UntilScene:
    case Op::UntilActive: {
      if (phase_ == 0) {
        deadline_ = now + c.number;
        phase_ = 1;
      }
      const bool holds = c.op == Op::UntilScene ? engine_.activeScene().name() == c.name
                                                : GameObject::Find(c.name) != nullptr;
      // The condition is tested before the deadline, so it still passes when it comes true on the
      // last frame, and takes no frame when it already holds.
      if (holds) {
        Next();
        return false;
      }
      if (GaveUp()) {
        Fail(c, c.op == Op::UntilScene ? WhyStopped(c) + "the open scene is " + Quote(engine_.activeScene().name())
                                       : WhyStopped(c) + Missing(c.name));
        return false;
      }
      return true;
    }

    case Op::UntilField:
    case Op::ExpectField: {
      if (c.op == Op::UntilField && phase_ == 0) {
        deadline_ = now + c.number;
        phase_ = 1;
      }
      std::string seen;
      if (FieldHolds(c, seen)) {
        Next();
        return false;
      }
      // FieldHolds may already have failed the script, in which case there is nothing left to wait
      // for.
      if (failed()) return false;
      // An expectation gets one look; an until command fails when its time is up or the game
      // quits.
      if (c.op == Op::ExpectField || GaveUp()) {
        Fail(c, (c.op == Op::UntilField ? WhyStopped(c) : "") + seen);
        return false;
      }
      return true;
    }

    // The scene and active checks, like a dump, take no frame, so several in a row see the same
    // state.
    case Op::ExpectScene:
      if (engine_.activeScene().name() != c.name)
        Fail(c, "the open scene is " + Quote(engine_.activeScene().name()));
      else Next();
      return false;

    case Op::ExpectActive:
      if (!GameObject::Find(c.name)) Fail(c, Missing(c.name));
      else Next();
      return false;

    case Op::ExpectInactive:
      // The object has to exist: a misspelt name fails here and does not pass as inactive.
      if (GameObject::Find(c.name)) Fail(c, Quote(c.name) + " is active");
      else if (!FindAny(engine_, c.name)) Fail(c, "no object named " + Quote(c.name));
      else Next();
      return false;

    case Op::Dump: {
      std::string error;
      if (!WriteStateDump(engine_, c.name, error)) Fail(c, error);
      else Next();
      return false;
    }

    case Op::Screenshot:
      if (phase_ == 0) {
        // The render request and the file name must be set before the frame runs, because
        // AfterFrame saves the picture at its end.
        engine_.RequestRender();
        screenshotFile_ = c.name;
        phase_ = 1;
        return true;
      }
      Next();
      return false;
  }
  return false;
}

}  // namespace ty
