// The library's own drag and drop between its windows: the record every drag
// event carries and the per-drag state. Outcome codes and drop effects are the
// system's OLE values, so the same handlers serve list views, tree views and
// OLE containers.
#pragma once
#include "warray.hpp"
#include "wevent.hpp"
#include "wgeometry.hpp"
#include "wimglist.hpp"
#include "wmemory.hpp"
#include "wstring.hpp"

class WWindow;

// Drop effects (DROPEFFECT_ values).
enum : WULong {
  WDragEffectNone = 0,
  WDragEffectCopy = 1,
  WDragEffectMove = 2,
  WDragEffectLink = 4
};

// Outcomes in a record's result and of the drag loop; a DragStartEvent handler
// answers WDragStart to start a drag or WDragAskParent to hand the question to
// the parent.
enum : WLong {
  WDragContinue = 0,
  WDragStart = 1,
  WDragAskParent = 4,
  WDragDrop = 0x40100,             // DRAGDROP_S_DROP
  WDragCancel = 0x40101,           // DRAGDROP_S_CANCEL
  WDragUseDefaultCursors = 0x40102 // DRAGDROP_S_USEDEFAULTCURSORS
};

// The state of one drag; a plain record.
class VXM_API WDragInfo {
public:
  WDragInfo();
  ~WDragInfo();

  // Both points from the cursor, both key states from the keyboard, no target;
  // the source and its handle (none for a null source).
  void Initialize(WWindow *source);
  // The current key state and cursor position.
  void Update();
  // Called when a drag starts; true.
  WBool PrepareImageList();

  // From the library's heap, whichever module makes or deletes the record.
  static void *operator new(size_t size) noexcept;
  static void operator delete(void *p);

  WUShort size;
  WBool flag;
  WULong word1;
  WULong word2;
  WBool flag2;
  WULong reserved1[4];
  WULong effect;
  WBool cancelled;
  WULong startKeyState;
  WULong currentKeyState;
  WULong reserved2;
  WPoint startPoint;
  WPoint currentPoint;
  WWindow *target;
  WWindowHandle targetHandle;
  WWindow *source;
  WWindowHandle sourceHandle;
  WULong reserved3;
  WImageList *imageList;
  WULong reserved4[3];
  WBool ownsImageList;

private:
  WDragInfo(const WDragInfo &) = delete;
  WDragInfo &operator=(const WDragInfo &) = delete;
};

// The record of every drag event.
class VXM_API WDragEventData : public WEventData {
public:
  WDragEventData();
  ~WDragEventData();

  WDragInfo *dragInfo;
  WBool ownsDragInfo;
  WString text; // the source's drag tag during a library drag
  WArray<WString> strings;
  WArray<WULong> values;
  WImageList imageList;
  WPoint startPoint;   // screen
  WPoint currentPoint; // screen
  WWindow *source;
  WULong allowedEffects;
  WULong acceptedEffects;
  WULong effect;
  WULong button; // 1 left, 2 right, 16 middle
  WBool cancelled;
  WULong reserved;

private:
  WDragEventData(const WDragEventData &) = delete;
  WDragEventData &operator=(const WDragEventData &) = delete;
};
