// Menus: a system menu and the tree of library objects that mirrors it. Nodes are found by
// command id, text or handle; items raise ClickEvent and SelectEvent; popups are tracked.
#pragma once
#include "waccel.hpp"
#include "wbitmap.hpp"
#include "wevent.hpp"
#include "wgeometry.hpp"
#include "wmodule.hpp"
#include "wresid.hpp"
#include "wstring.hpp"
#include "wvector.hpp"

class WWindow;
class WMenu;
class WMenuItem;
class WPopupMenu;
class WSystemMenu;
class WMessageEventData;

// The in-place menu group of a top-level entry: 1, 2 or 3 for the container's groups.
typedef WLong WNegotiatePosition;

enum WMenuItemType : WULong {
  WMenuItemString = 0,
  WMenuItemBitmap = 0x40,
  WMenuItemOwnerDraw = 0x100
};

class VXM_API WMenuObject : public WEventGenerator {
  W_CLASS_IDENTITY(WMenuObject)
 public:
  WMenuObject(WUShort id = 0, const char* text = nullptr, const char* hint = nullptr);
  virtual ~WMenuObject();

  virtual WBool SetParent(WObject* parent);
  virtual WObject* GetParent() const;
  virtual WBool SetText(const WString& text);
  virtual WString GetText();
  virtual WBool SetUserData(void* data);
  virtual void* GetUserData() const;
  virtual WInt operator==(const WMenuObject& other) const;
  virtual WInt operator!=(const WMenuObject& other) const;

  WBool SetHintText(const WString& hint);
  WString GetHintText() const;
  WBool SetNegotiatePosition(WNegotiatePosition group);
  WNegotiatePosition GetNegotiatePosition() const;
  WUShort GetID() const { return _id; }

 protected:
  friend class WMenu;
  friend class WPopupMenu;
  // Stores the thread's next automatic id; false without a per-thread record.
  WBool TakeNextID();
  // An explicit id: the thread's next automatic id moves past it.
  static void NoteExplicitID(WUShort id);

  WUShort _id;
  WBool _deleteWithParent;
  WBool _foreignHandle;
  WString _text;
  WString _hint;
  WNegotiatePosition _group;
  WObject* _parent;
  void* _userData;
};

class VXM_API WMenu : public WMenuObject {
  W_CLASS_IDENTITY(WMenu)
 public:
  WMenu(const WResourceID& id, const WModule* module = nullptr, WBool loadAccelerators = false,
        WBool appendAcceleratorText = false);
  // create with a null handle makes an empty menu; with a handle, wraps it as foreign.
  WMenu(WBool create, WMenuHandle handle);
  virtual ~WMenu();

  virtual WBool Destroy();

  void Clear();
  void ConstructChildren(WBool foreignHandle);
  WMenuHandle GetHandle() const { return _handle; }
  WInt GetCount() const { return _children.GetCount(); }

  WMenuItem* AddSeparator(WInt position = -1);
  WMenuItem* AddItem(WMenuItem* item, WInt position = -1, WBool deleteWithMenu = true);
  WPopupMenu* AddPopup(WPopupMenu* popup, WInt position = -1, WBool deleteWithMenu = true);

  WInt IndexOf(const WMenuItem* item) const;
  WInt IndexOf(const WPopupMenu* popup) const;
  WMenuItem* GetItem(WInt position);
  WMenuItem* GetItem(const WResourceID& id, WBool searchPopups = true);
  WMenuItem* GetItem(const WChar* text, WBool searchPopups = true);
  WPopupMenu* GetPopupMenu(WInt position);
  WPopupMenu* GetPopupMenu(const WResourceID& id, WBool searchPopups = true);
  WPopupMenu* GetPopupMenu(const WChar* text, WBool searchPopups = true);

  WMenuItem* RemoveItem(WMenuItem* item);
  WPopupMenu* RemovePopup(WPopupMenu* popup);
  WMenuItem* RemoveItem(WInt position);
  WPopupMenu* RemovePopup(WInt position);
  WMenuItem* RemoveItem(const WResourceID& id, WBool searchPopups = true);
  WPopupMenu* RemovePopup(const WResourceID& id, WBool searchPopups = true);

  WBool GrayItem(WBool gray, WInt position);
  WBool EnableItem(WBool enable, WInt position, WBool grayWhenDisabled = true);
  WBool CheckItem(WBool check, WInt position, WBool exclusive = false);
  WBool GrayItem(WBool gray, const WResourceID& id, WBool searchPopups = true);
  WBool EnableItem(WBool enable, const WResourceID& id, WBool searchPopups = true,
                   WBool grayWhenDisabled = true);
  WBool CheckItem(WBool check, const WResourceID& id, WBool exclusive = false,
                  WBool searchPopups = true);
  WBool IsItemChecked(WInt position);
  WBool IsItemGrayed(WInt position);
  WBool IsItemEnabled(WInt position);
  WBool IsItemChecked(const WResourceID& id, WBool searchPopups = true);
  WBool IsItemGrayed(const WResourceID& id, WBool searchPopups = true);
  WBool IsItemEnabled(const WResourceID& id, WBool searchPopups = true);

  WBool SetHelpID(WULong id);
  WULong GetHelpID() const;
  WAcceleratorTable GetAcceleratorTable() const;
  WBool SetAcceleratorTable(const WAcceleratorTable& table);

  // Searched from the last child to the first; index and holder are written on a match only.
  WMenuObject* Find(WUShort id, WClassID cls = 0, WBool recurse = true, WInt* index = nullptr,
                    WObject** holder = nullptr);
  WMenuObject* Find(const WChar* text, WClassID cls = 0, WBool recurse = true,
                    WInt* index = nullptr, WObject** holder = nullptr);
  WMenuObject* Find(WMenuHandle handle, WClassID cls = 0, WBool recurse = true,
                    WInt* index = nullptr, WObject** holder = nullptr);

  WBool InitMenuEventHandler(WMenu* source, WMessageEventData* data);

 protected:
  // The list entry at the position as a node; null outside the list.
  WMenuObject* ChildAt(WInt position) const;
  // Takes the node out of the list at the position (the system menu is left alone).
  WMenuObject* TakeChild(WInt position);
  void InsertChild(WMenuObject* node, WInt position);

  WMenuHandle _handle;
  WVector<WMenuObject> _children;
  WAcceleratorTable* _accelerators;

 private:
  WMenu(const WMenu&) = delete;
  WMenu& operator=(const WMenu&) = delete;
};

class VXM_API WMenuItem : public WMenuObject {
  W_CLASS_IDENTITY(WMenuItem)
 public:
  WMenuItem(WUShort id = 0, const char* text = nullptr, const char* hint = nullptr,
            WMenuItemType type = WMenuItemString);
  virtual ~WMenuItem();

  virtual WBool SetText(const WString& text) override;
  virtual WString GetText() override;
  virtual WBool SetSelected(WBool selected);
  virtual WBool Click();

  WMenuItemType GetType() const { return _type; }
  WBool SetType(WMenuItemType type);
  WBool SetBitmap(const WBitmap& bitmap);
  WBitmap GetBitmap() const;
  WBitmap GetCheckedBitmap() const;
  WBitmap GetUncheckedBitmap() const;
  WBool SetCheckedBitmap(const WBitmap& bitmap);
  WBool SetUncheckedBitmap(const WBitmap& bitmap);

  WBool SetGrayed(WBool gray);
  WBool GetGrayed() const;
  WBool SetChecked(WBool check, WBool exclusive = false);
  WBool GetChecked() const;
  WBool SetEnabled(WBool enable, WBool grayWhenDisabled = true);
  WBool GetEnabled() const;
  WBool GetDefault() const;
  WBool SetDefault(WBool isDefault);

  WAcceleratorTable GetAcceleratorTable() const;
  WBool SetAcceleratorTable(const WAcceleratorTable& table);

 protected:
  // The parent menu and this item's position in it; null without a parent.
  WMenu* ParentMenu() const;
  WInt Position() const;
  // Passes both check-mark bitmaps to the system menu.
  WBool ApplyCheckBitmaps();

  WAcceleratorTable* _accelerators;
  WBitmap* _bitmap;
  WBitmap* _checkedBitmap;
  WBitmap* _uncheckedBitmap;
  WMenuItemType _type;

 private:
  WMenuItem(const WMenuItem&) = delete;
  WMenuItem& operator=(const WMenuItem&) = delete;
};

class VXM_API WPopupMenu : public WMenu {
  W_CLASS_IDENTITY(WPopupMenu)
 public:
  // The first sub-menu of a menu resource.
  WPopupMenu(const WResourceID& id, const WModule* module = nullptr);
  WPopupMenu(const char* text = nullptr, WBool create = true, WMenuHandle handle = nullptr);
  virtual ~WPopupMenu();

  virtual WBool SetText(const WString& text) override;
  virtual WBool SetSelected(WBool selected);
  // Shows the popup at the point (screen coordinates) or at the cursor and waits for a choice;
  // chosen receives the command, -1 when none was picked up.
  virtual WBool Track(WWindow* window, WPoint* point = nullptr, WShort* chosen = nullptr,
                      WBool sendCommand = true);

 protected:
  // The command the NT path picks up after tracking: a queued WM_COMMAND, or for a system
  // menu also a WM_SYSCOMMAND; false when none is queued.
  WBool TakeChosenCommand(WWindow* window, WBool systemMenu, MSG* taken);

  WMenuHandle _loadedMenu;
};

class VXM_API WSystemMenu : public WPopupMenu {
  W_CLASS_IDENTITY(WSystemMenu)
 public:
  WSystemMenu(WWindow* owner, WMenuHandle handle);
  virtual ~WSystemMenu();

  virtual WBool Track(WWindow* window, WPoint* point = nullptr, WShort* chosen = nullptr,
                      WBool sendCommand = true) override;

  WWindow* GetOwnerWindow() const { return _owner; }

 protected:
  WWindow* _owner;
};
