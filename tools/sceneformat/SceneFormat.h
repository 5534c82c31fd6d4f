#pragma once
// The one layout of scene and prefab files: 2-space indent, and every list or
// object whose one-line form fits in kSceneFormatWidth columns at its indent
// on one line ({"type": "Camera", "orthographicSize": 5}); a longer one fills
// its lines, entries side by side, the closing bracket ending the last line
// (a list of points is a few dense lines). Keys stay in their
// order, numbers and strings stay exactly as written, comments stay (a header
// stays on top; a comment inside goes on its own line before the entry it
// preceded, or after the entry it ended the line of).
#include <string>
#include <string_view>

namespace ty {

constexpr int kSceneFormatWidth = 100;

// JSON with // and /* */ comments in, the canonical text out. False with
// "LINE:COL: what" when the text is not such JSON.
bool FormatSceneText(std::string_view text, std::string& out, std::string& error);

}  // namespace ty
