/*
 * Routes a plain system window's messages to its RawWindow through the pointer kept in
 * GWLP_USERDATA. The constructor creates the window under DefWindowProcA and installs Proc
 * afterwards, so messages sent during creation are not recorded. From then on Proc stores each
 * message, offers it to react and otherwise falls back to DefWindowProcA.
 */
#include "apptest.hpp"

namespace apptest {

namespace {
const char kClass[] = "VxAppTestRaw";

ATOM RegisterRawClass() {
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    atom = RegisterClassA(&wc);
  }
  return atom;
}
}  // namespace

RawWindow::RawWindow(HWND parent, DWORD style, int x, int y, int width, int height) {
  RegisterRawClass();
  _handle = CreateWindowExA(0, kClass, "raw", style, x, y, width, height, parent, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  SetWindowLongPtrA(_handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(_handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
}

RawWindow::~RawWindow() {
  if (_handle && IsWindow(_handle)) {
    // With the pointer cleared, the messages of DestroyWindow are neither recorded nor offered to
    // react.
    SetWindowLongPtrA(_handle, GWLP_USERDATA, 0);
    DestroyWindow(_handle);
  }
}

int RawWindow::Count(UINT message) const {
  int n = 0;
  for (const Seen& s : _seen) n += s.message == message;
  return n;
}

LRESULT CALLBACK RawWindow::Proc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<RawWindow*>(GetWindowLongPtrA(h, GWLP_USERDATA));
  if (self) {
    // Recorded first, so a count taken inside react includes the current message.
    self->_seen.push_back({message, wParam, lParam});
    LRESULT result = 0;
    if (self->react && self->react(message, wParam, lParam, &result)) return result;
  }
  return DefWindowProcA(h, message, wParam, lParam);
}

UINT PrivateMessage() { return RegisterWindowMessageA("VexmolPrivateMessage"); }

}  // namespace apptest
