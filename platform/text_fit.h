#pragma once
// What a text message shows when its text is wider than the control: the
// text wrapped at spaces onto as many lines as the control's height holds,
// and where even those do not hold it, the last line ended at a whole word
// with "...". The same on every system; each backend measures with its own
// font and puts the whole text in the control's tooltip when less is shown.

#include <functional>
#include <string>
#include <string_view>

namespace text_fit {

// The width in pixels of a piece of UTF-8 text in the control's font.
using Measure = std::function<int(std::string_view)>;

struct Fitted {
  std::string shown;  // the lines joined by '\n'
  bool whole = true;  // every word of the text is shown
};

// The text for a control `width` pixels wide that holds `lines` lines (at
// least one). A line break in the text starts a new line. A word is cut only
// when it alone is wider than a line: then at a character, before "...".
Fitted FitText(std::string_view text, int width, int lines, const Measure& measure);

// How many lines of `lineHeight` a control `height` tall holds: at least one.
int LinesHeld(int height, int lineHeight);

}  // namespace text_fit
