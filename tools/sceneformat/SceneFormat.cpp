/*
 * Rewrites commented JSON by parsing it into a tree and printing that tree again. Parser walks the
 * text once with a cursor, keeping scalars, keys and comments as strings, and hangs each comment
 * inside a container on an entry or on the container's tail. Emit prints the tree, measuring the
 * line it has already appended to decide where to break. FormatSceneText runs both and turns a
 * thrown ParseError into a line and column. Flat leaves comments out, so HasComments has to be
 * asked before its result is used.
 */
#include "tools/sceneformat/SceneFormat.h"

#include <cctype>
#include <vector>

namespace ty {

namespace {

// Entry and Node contain each other. A vector member may name the still incomplete Node, which a
// plain Node member could not.
struct Node;

struct Comment {
  std::string text;
  bool sameLine;  // on the line of the token before it
};

// An object member (with key) or a list element.
struct Entry {
  std::vector<std::string> before;  // comments on lines of their own
  std::string key;                  // as written, quotes included; empty in a list
  std::vector<Node> value;          // exactly one
  std::vector<std::string> after;   // comments ending the entry's line
};

struct Node {
  enum class Kind { Scalar, Object, List } kind = Kind::Scalar;
  std::string raw;  // a scalar as written
  std::vector<Entry> entries;
  std::vector<std::string> tail;  // comments before the closing bracket
};

// The offset counts bytes and can lie past the end of the text, as when a string breaks off right
// after a backslash.
struct ParseError {
  size_t at;
  std::string what;
};

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  void File(std::vector<std::string>& head, Node& root, std::vector<std::string>& foot) {
    for (auto& c : Gap()) head.push_back(std::move(c.text));
    Value(root);
    for (auto& c : Gap()) foot.push_back(std::move(c.text));
    if (i_ < s_.size()) throw ParseError{i_, "unexpected text after the end"};
  }

 private:
  [[noreturn]] void Fail(const std::string& what) { throw ParseError{i_, what}; }

  // Skips blanks and collects comments.
  std::vector<Comment> Gap() {
    std::vector<Comment> out;
    while (i_ < s_.size()) {
      const char ch = s_[i_];
      if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
        ++i_;
        continue;
      }
      if (ch != '/') break;
      const size_t start = i_;
      if (s_.substr(i_, 2) == "//") {
        size_t end = s_.find('\n', i_);
        if (end == std::string_view::npos) end = s_.size();
        i_ = end;
      } else if (s_.substr(i_, 2) == "/*") {
        const size_t end = s_.find("*/", i_ + 2);
        if (end == std::string_view::npos) Fail("unclosed /* comment");
        i_ = end + 2;
      } else {
        Fail("unexpected '/'");
      }
      std::string text(s_.substr(start, i_ - start));
      // A // comment runs up to the line feed, so this also drops the carriage return of a CRLF
      // file.
      while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
      // Measured from the last token, not the last comment: after "1, // a" and a next line "//
      // b", a counts as on the same line, but the span up to b holds a line break.
      const bool same =
          s_.substr(lastEnd_, start - lastEnd_).find('\n') == std::string_view::npos &&
          lastEnd_ > 0;
      out.push_back({std::move(text), same});
    }
    return out;
  }

  // Expects the cursor on the value's first character, so callers run Gap first.
  void Value(Node& n) {
    if (i_ >= s_.size()) Fail("unexpected end of text");
    const char ch = s_[i_];
    if (ch == '{' || ch == '[') {
      Container(n, ch == '{');
    } else if (ch == '"') {
      n.raw = String();
    } else if (ch == '-' || std::isdigit(static_cast<unsigned char>(ch))) {
      n.raw = Number();
    } else {
      // Only the word's own length is compared. In "truex" the x is left over, and the caller
      // rejects it on finding no comma, bracket or end of text.
      for (const char* word : {"true", "false", "null"}) {
        if (s_.substr(i_, std::string_view(word).size()) == word) {
          n.raw = word;
          i_ += n.raw.size();
          lastEnd_ = i_;
          return;
        }
      }
      Fail("expected a value");
    }
  }

  std::string String() {
    const size_t start = i_++;
    while (i_ < s_.size() && s_[i_] != '"') {
      const unsigned char ch = static_cast<unsigned char>(s_[i_]);
      if (ch < 0x20) Fail("a control character or line break inside a string");
      // A backslash takes the next character with it, so an escaped quote does not end the string.
      // This can carry the cursor one past the end, hence >= in the check below.
      i_ += ch == '\\' ? 2 : 1;
    }
    if (i_ >= s_.size()) Fail("unclosed string");
    ++i_;
    lastEnd_ = i_;
    return std::string(s_.substr(start, i_ - start));
  }

  std::string Number() {
    const size_t start = i_;
    auto digits = [&] {
      const size_t from = i_;
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
      if (i_ == from) Fail("a malformed number");
      return i_ - from;
    };
    if (s_[i_] == '-') ++i_;
    const bool leadingZero = i_ < s_.size() && s_[i_] == '0';
    // "0" and "0.5" pass because only one digit precedes the point; "007" and "-01" are refused,
    // reported at the number's start.
    if (digits() > 1 && leadingZero) throw ParseError{start, "a number with a leading zero"};
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      digits();
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      digits();
    }
    lastEnd_ = i_;
    return std::string(s_.substr(start, i_ - start));
  }

  static void Append(std::vector<std::string>& to, std::vector<Comment>& cs) {
    for (auto& c : cs) to.push_back(std::move(c.text));
    cs.clear();
  }

  void Container(Node& n, bool object) {
    n.kind = object ? Node::Kind::Object : Node::Kind::List;
    const char close = object ? '}' : ']';
    ++i_;
    lastEnd_ = i_;
    bool afterComma = false;
    for (;;) {
      std::vector<Comment> cs = Gap();
      // A comment on the line of the previous entry belongs to it.
      if (!n.entries.empty()) {
        // The previous entry's comma was the last token, so a comment here follows that comma on
        // its line. Comments right after the opening bracket go to the first entry instead.
        while (!cs.empty() && cs.front().sameLine) {
          n.entries.back().after.push_back(std::move(cs.front().text));
          cs.erase(cs.begin());
        }
      }
      // Reached only by an empty container or after a comma, since a bracket following an entry is
      // handled at the end of the loop.
      if (i_ < s_.size() && s_[i_] == close) {
        if (afterComma) Fail(std::string("a comma before '") + close + "'");
        Append(n.tail, cs);
        ++i_;
        lastEnd_ = i_;
        return;
      }
      Entry e;
      Append(e.before, cs);
      if (object) {
        if (i_ >= s_.size() || s_[i_] != '"') Fail("expected a key in double quotes");
        e.key = String();
        cs = Gap();
        Append(e.before, cs);
        if (i_ >= s_.size() || s_[i_] != ':') Fail("expected ':' after the key");
        ++i_;
        lastEnd_ = i_;
        cs = Gap();
        Append(e.before, cs);
      }
      e.value.emplace_back();
      Value(e.value.back());
      cs = Gap();
      while (!cs.empty() && cs.front().sameLine) {
        e.after.push_back(std::move(cs.front().text));
        cs.erase(cs.begin());
      }
      const bool closes = i_ < s_.size() && s_[i_] == close;
      // Comments on later lines go to the tail if the bracket comes next. Otherwise they stood
      // before the comma and stay with this entry.
      Append(closes ? n.tail : e.after, cs);
      n.entries.push_back(std::move(e));
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        lastEnd_ = i_;
        afterComma = true;
        continue;
      }
      if (closes) {
        ++i_;
        lastEnd_ = i_;
        return;
      }
      Fail(std::string("expected ',' or '") + close + "'");
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  size_t lastEnd_ = 0;
};

bool HasComments(const Node& n) {
  if (!n.tail.empty()) return true;
  for (const auto& e : n.entries)
    if (!e.before.empty() || !e.after.empty() || HasComments(e.value[0])) return true;
  return false;
}

std::string Flat(const Node& n) {
  if (n.kind == Node::Kind::Scalar) return n.raw;
  std::string out(1, n.kind == Node::Kind::Object ? '{' : '[');
  for (size_t k = 0; k < n.entries.size(); ++k) {
    if (k) out += ", ";
    // A key is kept with its quotes, so even the key "" is two characters long and is not mistaken
    // for a list element.
    if (!n.entries[k].key.empty()) out += n.entries[k].key + ": ";
    out += Flat(n.entries[k].value[0]);
  }
  out += n.kind == Node::Kind::Object ? '}' : ']';
  return out;
}

// Columns, counting each UTF-8 character once.
size_t Width(const std::string& s) {
  size_t w = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: the two bytes of é, c3 and
  // a9, add one column.
  for (unsigned char ch : s) w += (ch & 0xc0) != 0x80;
  return w;
}

std::string Join(const std::vector<std::string>& comments) {
  std::string out;
  for (const auto& c : comments) out += " " + c;
  return out;
}

// A list or object that does not fit on one line fills its lines: entries
// that fit go side by side up to the width, one that does not starts a line
// of its own and breaks the same way, and the closing bracket ends the last
// line. Long point lists and big scene objects stay a few dense lines.
void Emit(const Node& n, int indent, const std::string& prefix, const std::string& suffix,
          std::string& out) {
  const std::string pad(static_cast<size_t>(indent), ' ');
  if (n.kind == Node::Kind::Scalar || !HasComments(n)) {
    const std::string line = pad + prefix + Flat(n) + suffix;
    // Scalars and empty containers have nowhere to break, so they are written even when too wide.
    // The width includes the suffix, the comma or closing brackets the caller needs on this line.
    if (n.kind == Node::Kind::Scalar || n.entries.empty() || Width(line) <= kSceneFormatWidth) {
      out += line;
      return;
    }
  }
  const bool object = n.kind == Node::Kind::Object;
  const std::string inner(static_cast<size_t>(indent + 2), ' ');
  auto lineWidth = [&] {
    const size_t nl = out.rfind('\n');
    return Width(nl == std::string::npos ? out : out.substr(nl + 1));
  };
  // Where the current line stands: just after the opening bracket, at the
  // indent of a fresh line, or after an entry.
  enum { kAfterOpen, kFresh, kAfterEntry } state = kAfterOpen;
  auto freshLine = [&] {
    if (state != kFresh) out += "\n" + inner;
    state = kFresh;
  };
  const std::string close = (object ? "}" : "]") + suffix;
  bool closed = false;
  out += pad + prefix + (object ? "{" : "[");
  for (size_t k = 0; k < n.entries.size(); ++k) {
    const Entry& e = n.entries[k];
    const Node& v = e.value[0];
    if (!e.before.empty()) {
      freshLine();
      for (const auto& c : e.before) out += c + "\n" + inner;
    }
    const std::string key = e.key.empty() ? "" : e.key + ": ";
    // The closing bracket ends the last entry's line unless a comment follows.
    const bool closes = k + 1 == n.entries.size() && e.after.empty() && n.tail.empty();
    // The last entry gets no comma. It carries the closing bracket, or nothing when a comment must
    // still come between.
    const std::string sep = closes ? close : k + 1 < n.entries.size() ? "," : "";
    const bool flat = v.kind == Node::Kind::Scalar || !HasComments(v);
    const std::string piece = flat ? key + Flat(v) + sep : std::string();
    const size_t gap = state == kAfterEntry ? 1 : 0;
    // With 95 columns used, a piece of 4 fits exactly with its space (95 + 1 + 4 = 100), while one
    // of 5 starts a new line.
    if (flat && lineWidth() + gap + Width(piece) <= kSceneFormatWidth) {
      out += std::string(gap, ' ') + piece;
    } else {
      freshLine();
      if (flat && (v.kind == Node::Kind::Scalar || Width(inner + piece) <= kSceneFormatWidth)) {
        out += piece;
      } else {
        // freshLine guarantees that the output ends with the inner indent, so exactly that much
        // can be cut.
        out.resize(out.size() - inner.size());  // the entry writes its own indent
        Emit(v, indent + 2, key, sep, out);
      }
    }
    state = kAfterEntry;
    closed = closes;
    if (!e.after.empty()) {
      out += Join(e.after);
      state = kAfterOpen;  // a comment ends the line
      freshLine();
    }
  }
  if (!n.tail.empty()) {
    freshLine();
    for (const auto& c : n.tail) out += c + "\n" + inner;
  }
  if (closed) return;
  // After a comment the bracket takes its own line, moved back from the entries' indent to the
  // container's.
  if (state == kFresh) out.resize(out.size() - inner.size()), out += pad;
  out += close;
}

}  // namespace

// On failure the output string is left untouched; on success the error string is.
bool FormatSceneText(std::string_view text, std::string& out, std::string& error) {
  std::vector<std::string> head, foot;
  Node root;
  try {
    Parser(text).File(head, root, foot);
  } catch (const ParseError& e) {
    // Both numbers start at 1 and columns count bytes: "[1,]" fails at offset 3 and reports "1:4".
    int line = 1, col = 1;
    for (size_t k = 0; k < e.at && k < text.size(); ++k) {
      if (text[k] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    error = std::to_string(line) + ":" + std::to_string(col) + ": " + e.what;
    return false;
  }
  out.clear();
  for (const auto& c : head) out += c + "\n";
  Emit(root, 0, "", "", out);
  out += "\n";
  for (const auto& c : foot) out += c + "\n";
  return true;
}

}  // namespace ty
