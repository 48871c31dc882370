// Tooltips and text messages: one tooltip window per panel, one tool per
// control that has something to tell (its shortcut keys, as the Qt backend
// shows them; a text message's whole text where less of it is shown; why a
// table's cell under the pointer is marked). A text
// message shows its text fitted to its size by the core's rule.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>

#include "platform/platform_testing.h"
#include "platform/text_fit.h"
#include "platform/win32/win32_windows.h"

namespace win32 {
namespace {

// What the control's tool says: a message's whole text when it is shown
// shortened, why a table's cell under the pointer is marked, else the
// control's shortcut keys; "" for no tool.
std::string ToolText(const Control& c) {
  if (!c.wholeShown) return c.text;
  if (!c.hoverTip.empty()) return c.hoverTip;
  return c.def->shortcut ? c.def->shortcut : "";
}

TTTOOLINFOW ToolOf(const Panel& p, const Control& c) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = p.window;
  tool.uId = reinterpret_cast<UINT_PTR>(c.window);
  return tool;
}

HWND Tooltips(Panel& p) {
  if (!p.tooltips) {
    p.tooltips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, p.window, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    // A whole path or a backup's name may be long: wrapped, not one line
    // across the screen.
    SendMessageW(p.tooltips, TTM_SETMAXTIPWIDTH, 0, 600);
  }
  return p.tooltips;
}

}  // namespace

void UpdateTooltip(Panel& p, Control& c) {
  if (!c.window) return;
  const std::string text = ToolText(c);
  if (text.empty() && !c.hasTool) return;
  HWND tips = Tooltips(p);
  TTTOOLINFOW tool = ToolOf(p, c);
  if (text.empty()) {
    SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    c.hasTool = false;
    return;
  }
  std::wstring wide = Wide(text);
  tool.lpszText = wide.data();
  SendMessageW(tips, c.hasTool ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0,
               reinterpret_cast<LPARAM>(&tool));
  c.hasTool = true;
}

void ShowMessageText(Panel& p, Control& c) {
  RECT box{};
  GetClientRect(c.window, &box);
  HDC dc = GetDC(c.window);
  HGDIOBJ old = SelectObject(dc, ControlFont());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const text_fit::Fitted fit = text_fit::FitText(
      c.text, box.right, text_fit::LinesHeld(box.bottom, metrics.tmHeight),
      [dc](std::string_view piece) {
        const std::wstring wide = Wide(std::string(piece));
        SIZE size{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        return static_cast<int>(size.cx);
      });
  SelectObject(dc, old);
  ReleaseDC(c.window, dc);
  c.settingText = true;
  SetWindowTextW(c.window, Wide(fit.shown).c_str());
  c.settingText = false;
  if (fit.whole != c.wholeShown || !fit.whole) {
    c.wholeShown = fit.whole;
    UpdateTooltip(p, c);
  }
}

}  // namespace win32

using namespace win32;

std::string ControlShownText(int panel, int control) {
  Control* c = FindControl(panel, control);
  return c && c->window ? TextOfWindow(c->window) : std::string();
}

// What the system's tooltip window holds for the control, not the model's copy.
std::string ControlTooltip(int panel, int control) {
  Panel* p = FindPanel(panel);
  Control* c = FindControl(panel, control);
  if (!p || !c || !c->window || !p->tooltips) return "";
  TTTOOLINFOW tool = ToolOf(*p, *c);
  if (!SendMessageW(p->tooltips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool))) return "";
  std::wstring text(4096, L'\0');
  tool.lpszText = text.data();
  SendMessageW(p->tooltips, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
  text.resize(wcslen(text.c_str()));
  return Utf8(text);
}
