// The image-list tests reach the common controls' own functions by name: the test program
// does not link their import library (the library does, and has loaded it).
#pragma once
#include <windows.h>

#include <commctrl.h>

namespace imagelisttest {

template <class Proc>
Proc Common(const char* name) {
  HMODULE module = GetModuleHandleA("comctl32");
  return module ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

inline HIMAGELIST Create(int cx, int cy, UINT flags, int initial, int grow) {
  return Common<HIMAGELIST(WINAPI*)(int, int, UINT, int, int)>("ImageList_Create")(cx, cy, flags,
                                                                                   initial, grow);
}
inline BOOL Destroy(HIMAGELIST list) {
  return Common<BOOL(WINAPI*)(HIMAGELIST)>("ImageList_Destroy")(list);
}
inline int Count(HIMAGELIST list) {
  return Common<int(WINAPI*)(HIMAGELIST)>("ImageList_GetImageCount")(list);
}
inline HIMAGELIST DragImage() {
  return Common<HIMAGELIST(WINAPI*)(POINT*, POINT*)>("ImageList_GetDragImage")(nullptr, nullptr);
}

}  // namespace imagelisttest
