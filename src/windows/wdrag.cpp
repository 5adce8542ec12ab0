// The record of the library's drag events and the state of one drag.
#include <vexmol/wapplication.hpp>
#include <vexmol/wdrag.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

// Initialize stores the cursor and the key state as both start and current values, and Update
// later refreshes only the current ones, so the start stays available for comparison. Each of the
// two records deletes the object it points to only when its ownership flag is set, and the
// constructors leave that flag off.
static_assert(sizeof(WDragInfo) == 108,
              "the drag state keeps its documented size");

WDragInfo::WDragInfo()
    : size(static_cast<WUShort>(sizeof(WDragInfo))), flag(false), word1(0),
      word2(0), flag2(false), reserved1{0, 0, 0, 0}, effect(0),
      cancelled(false), startKeyState(0), currentKeyState(0), reserved2(0),
      target(nullptr), targetHandle(nullptr), source(nullptr),
      sourceHandle(nullptr), reserved3(0),
      imageList(nullptr), reserved4{0, 0, 0}, ownsImageList(false) {
  startPoint.x = startPoint.y = currentPoint.x = currentPoint.y = 0;
}

WDragInfo::~WDragInfo() {
  if (ownsImageList)
    delete imageList;
  imageList = nullptr;
  ownsImageList = false;
}

// Everything is reset except the image list and its flag, which survive into the next drag. A null
// window gives a null source handle.
void WDragInfo::Initialize(WWindow *window) {
  W_TRACE_SCOPE("void WDragInfo::Initialize(WWindow*)");
  POINT p = {0, 0};
  ::GetCursorPos(&p);
  startPoint.x = currentPoint.x = p.x;
  startPoint.y = currentPoint.y = p.y;
  startKeyState = currentKeyState = WApplication::GetKeyboardState();
  effect = 0;
  cancelled = false;
  target = nullptr;
  targetHandle = nullptr;
  flag = false;
  word1 = word2 = 0;
  source = window;
  sourceHandle = window ? window->GetHandle() : nullptr;
}

void WDragInfo::Update() {
  currentKeyState = WApplication::GetKeyboardState();
  POINT p = {0, 0};
  ::GetCursorPos(&p);
  currentPoint.x = p.x;
  currentPoint.y = p.y;
}

WBool WDragInfo::PrepareImageList() { return true; }

// Because of noexcept, a null result makes the new expression yield null instead of running the
// constructor on it.
void *WDragInfo::operator new(size_t size) noexcept {
  return WMemory::Allocate(static_cast<WULong>(size), false);
}

void WDragInfo::operator delete(void *p) {
  if (p)
    WMemory::Deallocate(p, false);
}

// Whoever wants the drag state freed with this record must set ownsDragInfo after storing the
// pointer.
WDragEventData::WDragEventData()
    : dragInfo(nullptr), ownsDragInfo(false), source(nullptr),
      allowedEffects(7), acceptedEffects(7), effect(2), button(1),
      cancelled(false), reserved(0) {
  startPoint.x = startPoint.y = currentPoint.x = currentPoint.y = 0;
}

WDragEventData::~WDragEventData() {
  if (ownsDragInfo)
    delete dragInfo;
  dragInfo = nullptr;
}
