// Presses a button of a running Windows program, as a click would: the
// top-level window by its title, the button by its text; with "off", a check
// box only when it is checked. For benches that time what a button starts.
//   press_button.exe "WINDOW TITLE" "BUTTON TEXT" [off]
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Wide(const char* text) {
  std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), static_cast<int>(wide.size()));
  wide.resize(wide.size() - 1);
  return wide;
}

struct Search {
  std::wstring text;
  HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  wchar_t text[256] = L"";
  GetWindowTextW(window, text, 256);
  if (search->text == text) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "off")) {
    std::fprintf(stderr, "usage: press_button.exe \"WINDOW TITLE\" \"BUTTON TEXT\" [off]\n");
    return 2;
  }
  const HWND top = FindWindowW(nullptr, Wide(argv[1]).c_str());
  if (!top) {
    std::fprintf(stderr, "no window \"%s\"\n", argv[1]);
    return 1;
  }
  Search search{Wide(argv[2])};
  EnumChildWindows(top, Visit, reinterpret_cast<LPARAM>(&search));
  if (!search.found || !IsWindowEnabled(search.found)) {
    std::fprintf(stderr, "no enabled button \"%s\"\n", argv[2]);
    return 1;
  }
  if (argc == 4 && SendMessageW(search.found, BM_GETCHECK, 0, 0) != BST_CHECKED) return 0;
  PostMessageW(search.found, BM_CLICK, 0, 0);
  return 0;
}
