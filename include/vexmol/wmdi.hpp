// The multiple-document interface: a frame form that owns the system's "MDICLIENT" window and
// the document windows created through that client.
#pragma once
#include "wform.hpp"

class WMDIChild;
class WPaintEventData;

class VXM_API WMDIParent : public WForm {
  W_CLASS_IDENTITY(WMDIParent)
 public:
  WMDIParent();
  WMDIParent(WWindow* parent, WWindowHandle handle);
  virtual ~WMDIParent();

  // Creates the frame hidden, then its client, then shows it when WS_VISIBLE was asked for.
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;
  virtual WBool Destroy() override;
  virtual WBool DefaultProcess(const WMessage& message, WLong& result) override;
  // Hands the window menu's child commands to the system's frame procedure before any
  // handler: child ids and the form's menu ids both start at 1000.
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  // The MDI keys (Ctrl+F6, Ctrl+F4 ...), then the frame's accelerators.
  virtual WBool FilterMessage(WMessage& message, WBool& eat) override;
  virtual WMenu* GetMenu() const override;
  virtual WBool SetMenu(WMenu* menu) override;
  // The form's layout, then the client moved to what it leaves (with apply).
  virtual WBool AdjustClientRectangle(WRect& rectangle, WBool apply) override;

  // True when the client answers non-zero (Wine answers 0 although it arranges).
  WBool Cascade(WBool skipDisabled = false);
  WBool Tile(WBool horizontal = false, WBool skipDisabled = false);
  WBool ArrangeMinimized();
  WMDIChild* GetActiveChild(WBool* maximized = nullptr) const;
  WBool ActivateNext(WMDIChild* child = nullptr);
  WBool ActivatePrevious(WMDIChild* child = nullptr);
  // The popup in which the client lists the open children.
  WBool SetWindowMenu(WMenu* menu);
  WMenu* GetWindowMenu() const { return _windowMenu; }
  WBool UpdateWindowMenu();
  WWindowHandle GetClientHandle() const { return _client; }

  WInt operator==(const WMDIParent& other) const { return _handle == other._handle; }
  WInt operator!=(const WMDIParent& other) const { return _handle != other._handle; }

 protected:
  // A WM_COMMAND that names a child in the window menu.
  WBool IsWindowMenuCommand(const WMessage& message) const;

  WWindowHandle _client;
  WMenu* _windowMenu;  // not owned
};

class VXM_API WMDIChild : public WForm {
  W_CLASS_IDENTITY(WMDIChild)
 public:
  WMDIChild();
  WMDIChild(WMDIParent* parent, WWindowHandle handle);
  // Destroys the window through the client, so that it keeps its list current.
  virtual ~WMDIChild();

  // Creates the child in the client of its MDI parent (the parent argument when not null).
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;
  virtual WBool Destroy() override;
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  virtual WBool DefaultProcess(const WMessage& message, WLong& result) override;
  // Passed on to the MDI parent, so keys pressed in a child reach the MDI keys.
  virtual WBool FilterMessage(WMessage& message, WBool& eat) override;
  virtual WBool GetActive() override;
  virtual WBool Activate() override;

  WBool Maximize();
  WBool Restore();
  WMDIParent* GetMDIParent() const { return _mdiParent; }

  WBool PaintHandler(WWindow* source, WPaintEventData* data);
  WBool EraseBackgroundHandler(WWindow* source, WPaintEventData* data);

  WInt operator==(const WMDIChild& other) const { return _handle == other._handle; }
  WInt operator!=(const WMDIChild& other) const { return _handle != other._handle; }

 protected:
  WWindowHandle ClientOf() const { return _mdiParent ? _mdiParent->GetClientHandle() : nullptr; }

  WMDIParent* _mdiParent;  // not owned

 private:
  void InitializeChild();
};
