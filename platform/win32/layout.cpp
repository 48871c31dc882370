// A window's layout: the controls following a resizable window's size (the
// core's rule, as on Linux), and a window larger than the screen scrolling
// its content.

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/follow_size.h"
#include "platform/platform_testing.h"
#include "platform/win32/win32_windows.h"

namespace win32 {

int Scaled(HWND window, int v) {
  const UINT dpi = window ? GetDpiForWindow(window) : 0;
  return MulDiv(v, dpi ? static_cast<int>(dpi) : 96, 96);
}

int Unscaled(HWND window, int v) {
  const UINT dpi = window ? GetDpiForWindow(window) : 0;
  return MulDiv(v, 96, dpi ? static_cast<int>(dpi) : 96);
}

// A control's box, label, arrows and columns at a place of its definition's
// units; the label keeps its place from the box.
void PlaceControl(Panel& p, Control& c, const ControlPlace& at) {
  const ControlDef& d = *c.def;
  const int x = Scaled(p.window, at.x) - p.scrollX, y = Scaled(p.window, at.y) - p.scrollY;
  MoveWindow(c.window, x, y, Scaled(p.window, at.width), Scaled(p.window, at.height), TRUE);
  if (c.spin) SendMessageW(c.spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(c.window), 0);
  if (c.label)
    SetWindowPos(c.label, nullptr, x + c.labelDx, y + c.labelDy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (d.kind == ControlKind::TextMessage) ShowMessageText(p, c);
}

// Moves the content to offset `to` along one bar (SB_HORZ or SB_VERT), kept
// within what there is to show.
void ScrollTo(Panel& p, int bar, int to) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(p.window, bar, &info)) return;
  const int last = std::max(0, info.nMax - static_cast<int>(info.nPage) + 1);
  to = std::clamp(to, 0, last);
  int& now = bar == SB_VERT ? p.scrollY : p.scrollX;
  if (to == now) return;
  const int by = now - to;
  now = to;
  info.fMask = SIF_POS;
  info.nPos = to;
  SetScrollInfo(p.window, bar, &info, TRUE);
  ScrollWindowEx(p.window, bar == SB_HORZ ? by : 0, bar == SB_VERT ? by : 0, nullptr, nullptr,
                 nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

// In a resizable window the controls follow its size as their definitions
// say (the core's rule, as on Linux); a table that grows wider gives the
// extra width to its last column.
void FollowWindowSize(Panel& p) {
  if (!p.def->resizable) return;
  RECT client{};
  GetClientRect(p.window, &client);
  for (auto& [id, c] : p.controls) {
    const ControlDef& d = *c.def;
    if (!c.window || d.follow == FOLLOW_NONE) continue;
    const int width = Unscaled(p.window, client.right), height = Unscaled(p.window, client.bottom);
    PlaceControl(p, c, FollowedPlace(d, *p.def, width, height));
    if (d.kind == ControlKind::Table && !d.columns.empty())
      SendMessageW(c.window, LVM_SETCOLUMNWIDTH, d.columns.size() - 1,
                   Scaled(p.window, FollowedLastColumnWidth(d, *p.def, width)));
  }
}

// The bars' ranges for the window's client size now; a bar that is not
// needed is gone and its content back at 0.
void UpdateScrollBars(Panel& p) {
  const LONG style = GetWindowLongW(p.window, GWL_STYLE);
  if (!(style & (WS_VSCROLL | WS_HSCROLL))) return;
  RECT client{};
  GetClientRect(p.window, &client);
  for (int bar : {SB_HORZ, SB_VERT}) {
    if (!(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) continue;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = Scaled(p.window, bar == SB_VERT ? p.def->height : p.def->width) - 1;
    info.nPage = static_cast<UINT>(bar == SB_VERT ? client.bottom : client.right);
    SetScrollInfo(p.window, bar, &info, TRUE);
    ScrollTo(p, bar, bar == SB_VERT ? p.scrollY : p.scrollX);
  }
}

int ScrollRequest(Panel& p, int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(p.window, bar, &info);
  const int line = 20, page = std::max(line, static_cast<int>(info.nPage) - line);
  switch (request) {
    case SB_TOP: return 0;
    case SB_BOTTOM: return info.nMax;
    case SB_LINEUP: return info.nPos - line;
    case SB_LINEDOWN: return info.nPos + line;
    case SB_PAGEUP: return info.nPos - page;
    case SB_PAGEDOWN: return info.nPos + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return info.nTrackPos;
    default: return info.nPos;
  }
}
// The window's outer size for the definition's client size, or for as much
// of it as the screen's work area holds; then *style gains the scroll bars
// that the rest needs. A bar one way takes room the other way: the window
// grows by it where the screen allows, so that it scrolls in one direction
// only.
SIZE OuterSize(const PanelDef& panel, UINT dpi, DWORD* style) {
  const struct {
    int width, height;
  } def{MulDiv(panel.width, static_cast<int>(dpi), 96),
        MulDiv(panel.height, static_cast<int>(dpi), 96)};
  RECT r{0, 0, def.width, def.height};
  AdjustWindowRectExForDpi(&r, *style, FALSE, WS_EX_CONTROLPARENT, dpi);
  const int frameWidth = (r.right - r.left) - def.width;
  const int frameHeight = (r.bottom - r.top) - def.height;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int roomWidth = work.right - work.left - frameWidth;
  const int roomHeight = work.bottom - work.top - frameHeight;
  int width = def.width, height = def.height;
  if (roomWidth > 0 && roomHeight > 0) {
    width = std::min(width, roomWidth);
    height = std::min(height, roomHeight);
    if (height < def.height) {
      *style |= WS_VSCROLL;
      width = std::min(def.width + GetSystemMetrics(SM_CXVSCROLL), roomWidth);
    }
    if (width < def.width) {
      *style |= WS_HSCROLL;
      height = std::min(def.height + GetSystemMetrics(SM_CYHSCROLL), roomHeight);
    }
  }
  return SIZE{width + frameWidth, height + frameHeight};
}
void PlaceControls(Panel& p) {
  for (auto& [id, c] : p.controls) {
    const ControlDef& d = *c.def;
    if (!c.window) continue;
    PlaceControl(p, c, ControlPlace{d.x, d.y, d.width, d.height});
    for (std::size_t i = 0; d.kind == ControlKind::Table && i < d.columns.size(); ++i)
      SendMessageW(c.window, LVM_SETCOLUMNWIDTH, i, Scaled(p.window, d.columns[i].width));
  }
  UpdateScrollBars(p);
  FollowWindowSize(p);
}

void ScrollIntoView(Panel& p, HWND child) {
  if (!child || !(GetWindowLongW(p.window, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL))) return;
  while (child && GetParent(child) != p.window) child = GetParent(child);
  if (!child) return;
  RECT place{}, client{};
  GetWindowRect(child, &place);
  MapWindowPoints(nullptr, p.window, reinterpret_cast<POINT*>(&place), 2);
  GetClientRect(p.window, &client);
  if (place.bottom > client.bottom) ScrollTo(p, SB_VERT, p.scrollY + place.bottom - client.bottom);
  if (place.top < 0) ScrollTo(p, SB_VERT, p.scrollY + place.top);
  if (place.right > client.right) ScrollTo(p, SB_HORZ, p.scrollX + place.right - client.right);
  if (place.left < 0) ScrollTo(p, SB_HORZ, p.scrollX + place.left);
}
}  // namespace win32

// Read from what the window and its controls painted, once they have painted.
unsigned WindowColourAt(int panel, int x, int y) {
  win32::Panel* p = win32::FindPanel(panel);
  if (!p) return 0;
  RedrawWindow(p->window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  HDC dc = GetDC(p->window);
  const COLORREF pixel = GetPixel(dc, x - p->scrollX, y - p->scrollY);
  ReleaseDC(p->window, dc);
  return (GetRValue(pixel) << 16) | (GetGValue(pixel) << 8) | GetBValue(pixel);
}
