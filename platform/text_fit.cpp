#include "platform/text_fit.h"

#include <vector>

namespace text_fit {
namespace {

constexpr std::string_view kEllipsis = "...";

// The words of one line of the text (no empty ones: runs of spaces are one
// break).
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// The longest start of `word` that fits with "..." after it, cut between
// characters (never inside one's UTF-8 bytes).
std::string CutWord(std::string_view word, int width, const Measure& measure) {
  std::size_t keep = word.size();
  while (keep > 0) {
    --keep;
    while (keep > 0 && (static_cast<unsigned char>(word[keep]) & 0xC0) == 0x80) --keep;
    std::string piece(word.substr(0, keep));
    piece += kEllipsis;
    if (measure(piece) <= width) return piece;
  }
  return std::string(kEllipsis);
}

}  // namespace

int LinesHeld(int height, int lineHeight) {
  return lineHeight > 0 && height / lineHeight > 1 ? height / lineHeight : 1;
}

Fitted FitText(std::string_view text, int width, int lines, const Measure& measure) {
  if (lines < 1) lines = 1;
  // The words, each paragraph of the text ending with a forced break.
  std::vector<std::string_view> words;
  std::vector<bool> breakAfter;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const auto paragraph = Words(text.substr(at, end - at));
    for (std::size_t i = 0; i < paragraph.size(); ++i) {
      words.push_back(paragraph[i]);
      breakAfter.push_back(i + 1 == paragraph.size());
    }
    at = end + 1;
  }

  Fitted fit;
  std::vector<std::string> shown;
  std::size_t next = 0;
  while (next < words.size() && static_cast<int>(shown.size()) < lines) {
    const bool last = static_cast<int>(shown.size()) + 1 == lines;
    std::string line(words[next]);
    std::size_t taken = next + 1;
    while (!breakAfter[taken - 1] && taken < words.size()) {
      std::string longer = line + ' ' + std::string(words[taken]);
      if (measure(longer) > width) break;
      line = std::move(longer);
      ++taken;
    }
    if (measure(line) > width) {
      // One word wider than the line: nothing better than cutting it.
      line = CutWord(words[next], width, measure);
      fit.whole = false;
      shown.push_back(std::move(line));
      next = taken;
      if (!last) continue;
      break;
    }
    if (last && taken < words.size()) {
      // Words are left over: the line ends with "..." after whole words.
      fit.whole = false;
      std::size_t keep = taken - next;
      while (keep > 0) {
        std::string piece(words[next]);
        for (std::size_t i = 1; i < keep; ++i) piece += ' ' + std::string(words[next + i]);
        piece += kEllipsis;
        if (measure(piece) <= width) {
          line = std::move(piece);
          break;
        }
        --keep;
      }
      if (keep == 0) line = CutWord(words[next], width, measure);
    }
    shown.push_back(std::move(line));
    next = taken;
  }
  if (next < words.size()) fit.whole = false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) fit.shown += '\n';
    fit.shown += shown[i];
  }
  return fit;
}

}  // namespace text_fit
