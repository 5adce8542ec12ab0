// Internal services of the OLE subsystem: the OLE property library bound by name, the OLE
// user-interface dialogs by ordinal, and the process-wide server-lock list.
#pragma once
#include <ole2.h>
#include <olectl.h>
#include <oledlg.h>

// Bound at a thread's first WOleInitialize, unbound at its last WOleUnInitialize; each
// forwarder answers S_FALSE while its entry is not bound.
void VxBindOlePro32();
void VxUnbindOlePro32();
HRESULT VxOleCreateFontIndirect(LPFONTDESC desc, REFIID iid, void** out);
HRESULT VxOleCreatePictureIndirect(LPPICTDESC desc, REFIID iid, BOOL own, void** out);
HRESULT VxOleLoadPicture(IStream* stream, LONG size, BOOL runnable, REFIID iid, void** out);

// OleUIBusyA, oledlg ordinal 8; OLEUI_ERR_STANDARDMIN when it cannot be reached.
UINT VxOleUIBusyA(LPOLEUIBUSYA busy);

// An OBJECTDESCRIPTOR block that holds what it claims: its size, a known aspect and texts
// that end inside it.
bool VxObjectDescriptorIsWhole(const void* block, SIZE_T size);

// Forgets every server lock without releasing it (a thread's first WOleInitialize).
void VxOleEmptyServerLocks();

// The wrappers' COM calls on the interface they hold (null: false or 0).
class WString;
bool VxQueryInterfaceByText(IUnknown* held, const WString& iid, void** out);
// Release of the held interface; at 0 the wrapper forgets it.
template <class Interface>
unsigned long VxReleaseHeld(Interface*& held) {
  if (!held) return 0;
  unsigned long left = held->Release();
  if (left == 0) held = nullptr;
  return left;
}
