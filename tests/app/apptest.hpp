// Helpers of the application-layer tests: plain system windows that record what reaches
// their procedure, and a window object whose filter answers are set by the test.
#pragma once
#include <functional>
#include <vector>
#include <vexmol/wwindow.hpp>

#include "vxtest.hpp"

namespace apptest {

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A system window of a class of its own (not the library's) that records its messages.
// The optional reaction answers a message instead of DefWindowProcA when it returns true.
class RawWindow {
 public:
  explicit RawWindow(HWND parent = nullptr, DWORD style = WS_OVERLAPPEDWINDOW, int x = 0, int y = 0,
                     int width = 200, int height = 150);
  ~RawWindow();
  RawWindow(const RawWindow&) = delete;
  RawWindow& operator=(const RawWindow&) = delete;

  HWND Handle() const { return _handle; }
  void Forget() { _handle = nullptr; }
  int Count(UINT message) const;
  const std::vector<Seen>& Messages() const { return _seen; }

  std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> react;

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND _handle;
  std::vector<Seen> _seen;
};

// A window object whose drag and filter answers the test decides.
class FilterWindow : public WWindow {
 public:
  WBool WantsDragMessage(WULong button) const override {
    dragAsked.push_back(button);
    return wantsDrag;
  }
  WBool FilterMessage(WMessage& message, WBool& swallow) override {
    offered.push_back(message.message);
    if (filter) return filter(message, swallow);
    return false;
  }

  bool wantsDrag = true;
  std::function<bool(WMessage&, WBool&)> filter;
  mutable std::vector<WULong> dragAsked;
  std::vector<UINT> offered;
};

UINT PrivateMessage();

}  // namespace apptest
