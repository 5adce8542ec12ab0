// Accelerator tables: key combinations mapped to command ids, shared between copies through a
// reference-counted system handle; a table can write its key names into menu item texts.
#pragma once
#include "wmodule.hpp"
#include "wrefobj.hpp"
#include "wresid.hpp"

class WMenu;

typedef HACCEL WAcceleratorHandle;
// Modifier bits of an accelerator: 0x1 Shift, 0x2 Ctrl, 0x4 Alt.
typedef WULong WKeyState;
// A virtual-key code.
typedef WULong WKeyPressCode;

class VXM_API WAcceleratorReference : public WReferenceObject {
 public:
  WAcceleratorReference(WAcceleratorHandle handle, WBool owns);
  // Loads the resource from the module, or from the executable without a usable module.
  WAcceleratorReference(const WResourceID& id, const WModule* module);
  virtual ~WAcceleratorReference();

  // New references, already referenced once.
  static WAcceleratorReference* Allocate(const WResourceID& id, const WModule* module);
  static WAcceleratorReference* Allocate(WAcceleratorHandle handle, WBool owns);

  WAcceleratorHandle handle;
  WBool ownsHandle;

 private:
  WAcceleratorReference(const WAcceleratorReference&) = delete;
  WAcceleratorReference& operator=(const WAcceleratorReference&) = delete;
};

class VXM_API WAcceleratorTable : public WObject {
  W_CLASS_IDENTITY(WAcceleratorTable)
 public:
  WAcceleratorTable();
  WAcceleratorTable(WAcceleratorHandle handle, WBool owns);
  WAcceleratorTable(const WResourceID& id, const WModule* module = nullptr);
  WAcceleratorTable(const WAcceleratorTable& other);
  virtual ~WAcceleratorTable();
  WAcceleratorTable& operator=(const WAcceleratorTable& other) {
    Create(other);
    return *this;
  }

  void Clear();
  WBool Create(const WAcceleratorTable& other);
  WBool Create(WAcceleratorHandle handle, WBool owns);
  WBool Create(const WResourceID& id, const WModule* module = nullptr);

  WAcceleratorHandle GetHandle() const;
  // Adds one entry; a command of 0 takes the thread's next automatic command id.
  WBool Add(WKeyState state, WKeyPressCode key, WUShort command = 0, WBool noInvert = false);
  // Appends a tab and each entry's key text to the menu item with the entry's command.
  WBool AppendToMenuItems(WMenu* menu);

 private:
  WAcceleratorReference* _reference;
};
