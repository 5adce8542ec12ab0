// The base of every control: a child window that keeps its parent's control list current, takes its
// parent's font and its own colours when made, can be taken over from a dialog item, answers colour
// messages of its own child windows and exchanges values with program variables (DDx).
#pragma once
#include "wwindow.hpp"

class WCreateEventData;

class VXM_API WControl : public WWindow {
  W_CLASS_IDENTITY(WControl)
 public:
  // No parent, no window; colours resolved through the parent chain (-2), drag mode 0.
  WControl();
  // Leaves the parent's control list.
  virtual ~WControl();

  // Re-parents and moves the control from the old parent's control list to the new one's.
  virtual WBool SetParent(const WWindow* parent) override;
  // Attaches the object to the parent dialog's item `id` (owning and subclassing it) and raises
  // CreateEvent. False when the parent is null, has no window or no such item.
  virtual WBool LoadWindow(WWindow* parent, const WResourceID& id, const WModule* module) override;
  // Records the parent first, creates the window, then gives it the parent's font and the control's
  // colours.
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;
  // A control's own notifications; the base knows none.
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Passes WM_NCDESTROY on to the control's own procedure before letting go of a window whose
  // detach had to wait (see DetachFromWindow).
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  // While the window is being destroyed under another procedure that calls the library's (the
  // common controls subclass an up-down's buddy so), the library's procedure cannot leave the
  // chain: the object then stays bound until WM_NCDESTROY, so that the control's own procedure
  // still receives it.
  virtual WWindowHandle DetachFromWindow() override;

  // Bound variable into the control / control into the bound variable. Nothing is bound here.
  virtual WBool DDxIn();
  virtual WBool DDxOut();
  // Makes the direct child windows transparent to input: their mouse and key messages go to the
  // control. Children made later need another call. Always true.
  virtual WBool RedirectChildInput();
  // 1 when both controls carry the same window id.
  virtual int operator==(const WControl& other) const;
  using WWindow::operator==;

  // Writes through the DDx-modified flag pointer; false when none is bound.
  WBool SetDDxModified(WBool modified);
  WBool GetDDxModified() const;

  WBool SetTabStop(WBool on);
  WBool GetTabStop() const;
  WBool SetTabGroup(WBool on);
  WBool GetTabGroup() const;
  // The previous member of the control's dialog group on a form; null when there is none, when it
  // is this control or when it has no control object.
  WControl* GetNextControlInGroup() const;

  // Initialises the common-controls library once per process.
  static WBool InitializeCommonControls();

  // Colour messages of the control's own child windows.
  WBool ControlColorEventHandler(WControl* source, WMessageEventData* event);
  // Leaves the parent's control list; false so that the window's own handling goes on.
  WBool DestroyEventHandler(WControl* source, WEventData* event);

  // The procedure of a redirected child window, and of the redirected control itself.
  static LRESULT CALLBACK ChildInputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK HitTestTransparentProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam);

  static const WEventHandlerList DefaultHandlerList[];

 protected:
  // The DDx-modified flag; a derived class may point it at a flag of its own.
  WBool* _ddxModified;
  // Set when the window's destruction took the control out of its parent's list, so that a
  // new window under the same parent lists it again.
  WBool _unlistedByDestroy;
  // Set while the detach waits for WM_NCDESTROY.
  WBool _detachAtNcDestroy;
};
