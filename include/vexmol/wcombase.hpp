// Small COM objects with a default answer in every method. Their IUnknown goes to an owner
// object; only a drop source or drop target without owner counts and frees itself.
#pragma once
#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>
#include <oleidl.h>

#include "wstring.hpp"

// The IUnknown of a sub-object: passed to the owner.
#define VX_DELEGATED_IUNKNOWN                                 \
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override; \
  STDMETHOD_(ULONG, AddRef)() override;                       \
  STDMETHOD_(ULONG, Release)() override;

// Every method is virtual so that a derived site can replace single answers and inherit the rest.
class VXM_API WIOleClientSite : public IOleClientSite {
 public:
  explicit WIOleClientSite(IUnknown* owner);
  // The interface itself has no virtual destructor. This one is new, so its slot comes after the
  // inherited ones and COM callers still find each interface method at its place.
  virtual ~WIOleClientSite();
  // IUnknown's three methods are pure in the interface, so the class would stay abstract without
  // these. Passing them on also keeps COM identity: asking any sub-object for IUnknown must lead
  // to the same pointer as asking the owner.
  VX_DELEGATED_IUNKNOWN
  STDMETHOD(SaveObject)() override;
  STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) override;
  // By COM's rules an interface pointer handed out carries a reference for the caller, and is null
  // on failure. An override has to keep both.
  STDMETHOD(GetContainer)(IOleContainer** container) override;
  STDMETHOD(ShowObject)() override;
  STDMETHOD(OnShowWindow)(BOOL show) override;
  STDMETHOD(RequestNewObjectLayout)() override;

  LONG refCount;
  IUnknown* owner;
};

// The notifications return nothing, so an override cannot report a failure to the sender.
class VXM_API WIAdviseSink : public IAdviseSink {
 public:
  explicit WIAdviseSink(IUnknown* owner);
  virtual ~WIAdviseSink();
  VX_DELEGATED_IUNKNOWN
  STDMETHOD_(void, OnDataChange)(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHOD_(void, OnViewChange)(DWORD aspect, LONG index) override;
  STDMETHOD_(void, OnRename)(IMoniker* moniker) override;
  STDMETHOD_(void, OnSave)() override;
  STDMETHOD_(void, OnClose)() override;

  LONG refCount;
  IUnknown* owner;
};

// The owner may be null here. The object's lifetime then hangs on its own count instead of the
// owner's.
class VXM_API WIDropSource : public IDropSource {
 public:
  explicit WIDropSource(IUnknown* owner);
  virtual ~WIDropSource();
  VX_DELEGATED_IUNKNOWN
  STDMETHOD(QueryContinueDrag)(BOOL escapePressed, DWORD keyState) override;
  STDMETHOD(GiveFeedback)(DWORD effect) override;

  // Decides the lifetime only while owner is null.
  LONG refCount;
  IUnknown* owner;
  WByte started;
  DWORD startButtons;
};

class VXM_API WIDropTarget : public IDropTarget {
 public:
  explicit WIDropTarget(IUnknown* owner);
  virtual ~WIDropTarget();
  VX_DELEGATED_IUNKNOWN
  STDMETHOD(DragEnter)(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  // Neither this call nor DragLeave receives the data object, so whatever a drag needs from it
  // must be kept from DragEnter on. The effect is read and written: the allowed effects come in,
  // the chosen one goes out.
  STDMETHOD(DragOver)(DWORD keyState, POINTL point, DWORD* effect) override;
  STDMETHOD(DragLeave)() override;
  STDMETHOD(Drop)(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

  LONG refCount;
  IUnknown* owner;
  void* reserved[2];  // the derived drop target's drag in progress
};

class VXM_API WIDispatch : public IDispatch {
 public:
  explicit WIDispatch(IUnknown* owner);
  virtual ~WIDispatch();
  VX_DELEGATED_IUNKNOWN
  STDMETHOD(GetTypeInfoCount)(UINT* count) override;
  STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) override;
  STDMETHOD(GetIDsOfNames)
  (REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  // Callers may pass null for result, exception and argumentError. The arguments in params stand
  // in reverse order, the last one first.
  STDMETHOD(Invoke)
  (DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
   EXCEPINFO* exception, UINT* argumentError) override;

  LONG refCount;
  IUnknown* owner;
};

class VXM_API WIOleInPlaceUIWindow : public IOleInPlaceUIWindow {
 public:
  WIOleInPlaceUIWindow(IUnknown* owner, HWND window);
  virtual ~WIOleInPlaceUIWindow();
  VX_DELEGATED_IUNKNOWN
  STDMETHOD(GetWindow)(HWND* window) override;
  STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
  STDMETHOD(GetBorder)(RECT* border) override;
  STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS widths) override;
  // Null and a record of four zeros are different requests: with null the container may leave its
  // own tools in place.
  STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS widths) override;
  STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* object, LPCOLESTR name) override;

  // Null while no object is active. A pointer kept beyond SetActiveObject needs its own reference.
  IOleInPlaceActiveObject* activeObject;
  WString* activeName;
  LONG refCount;
  IUnknown* owner;
  HWND window;
};

// Derives from the system interface and not from WIOleInPlaceUIWindow, so the six window methods
// and the fields are declared again. A change to one class does not reach the other.
class VXM_API WIOleInPlaceFrame : public IOleInPlaceFrame {
 public:
  WIOleInPlaceFrame(IUnknown* owner, HWND window);
  virtual ~WIOleInPlaceFrame();
  VX_DELEGATED_IUNKNOWN
  STDMETHOD(GetWindow)(HWND* window) override;
  STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
  STDMETHOD(GetBorder)(RECT* border) override;
  STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS widths) override;
  STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS widths) override;
  STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* object, LPCOLESTR name) override;
  // The shared menu is built here, shown by SetMenu and emptied by RemoveMenus. The container
  // fills widths 0, 2 and 4, the object 1, 3 and 5.
  STDMETHOD(InsertMenus)(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
  STDMETHOD(SetMenu)(HMENU shared, HOLEMENU holemenu, HWND activeObject) override;
  STDMETHOD(RemoveMenus)(HMENU shared) override;
  STDMETHOD(SetStatusText)(LPCOLESTR text) override;
  STDMETHOD(EnableModeless)(BOOL enable) override;
  // The Windows headers define this name as a macro for the A or W function, so the override
  // matches only when the interface was declared under the same setting.
  STDMETHOD(TranslateAccelerator)(LPMSG message, WORD id) override;

  IOleInPlaceActiveObject* activeObject;
  WString* activeName;
  LONG refCount;
  IUnknown* owner;
  HWND window;
};

class VXM_API WIOleInPlaceSite : public IOleInPlaceSite {
 public:
  WIOleInPlaceSite(IUnknown* owner, HWND window);
  virtual ~WIOleInPlaceSite();
  VX_DELEGATED_IUNKNOWN
  STDMETHOD(GetWindow)(HWND* window) override;
  STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
  STDMETHOD(CanInPlaceActivate)() override;
  STDMETHOD(OnInPlaceActivate)() override;
  STDMETHOD(OnUIActivate)() override;
  STDMETHOD(GetWindowContext)
  (IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
   LPOLEINPLACEFRAMEINFO frameInfo) override;
  STDMETHOD(Scroll)(SIZE extent) override;
  STDMETHOD(OnUIDeactivate)(BOOL undoable) override;
  STDMETHOD(OnInPlaceDeactivate)() override;
  STDMETHOD(DiscardUndoState)() override;
  STDMETHOD(DeactivateAndUndo)() override;
  STDMETHOD(OnPosRectChange)(LPCRECT position) override;

  LONG refCount;
  IUnknown* owner;
  HWND window;
};

class VXM_API WIOleControlSite : public IOleControlSite {
 public:
  explicit WIOleControlSite(IUnknown* owner);
  virtual ~WIOleControlSite();
  VX_DELEGATED_IUNKNOWN
  STDMETHOD(OnControlInfoChanged)() override;
  // Locks nest: each call with true is balanced by one with false.
  STDMETHOD(LockInPlaceActive)(BOOL lock) override;
  STDMETHOD(GetExtendedControl)(IDispatch** dispatch) override;
  // The flags choose the direction, so either pointer can be the input and the other the output.
  STDMETHOD(TransformCoords)(POINTL* himetric, POINTF* container, DWORD flags) override;
  STDMETHOD(TranslateAccelerator)(MSG* message, DWORD modifiers) override;
  STDMETHOD(OnFocus)(BOOL gotFocus) override;
  STDMETHOD(ShowPropertyFrame)() override;

  LONG refCount;
  IUnknown* owner;
};

class VXM_API WIPropertyNotifySink : public IPropertyNotifySink {
 public:
  explicit WIPropertyNotifySink(IUnknown* owner);
  virtual ~WIPropertyNotifySink();
  VX_DELEGATED_IUNKNOWN
  STDMETHOD(OnChanged)(DISPID member) override;
  // Asked before a property changes, where S_FALSE refuses the change; OnChanged comes afterwards.
  STDMETHOD(OnRequestEdit)(DISPID member) override;

  LONG refCount;
  IUnknown* owner;
};

class VXM_API WISimpleFrameSite : public ISimpleFrameSite {
 public:
  explicit WISimpleFrameSite(IUnknown* owner);
  virtual ~WISimpleFrameSite();
  VX_DELEGATED_IUNKNOWN
  STDMETHOD(PreMessageFilter)
  (HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
   DWORD* cookie) override;
  // Takes by value the cookie that PreMessageFilter wrote for the same message, which ties the two
  // calls together.
  STDMETHOD(PostMessageFilter)
  (HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result, DWORD cookie) override;

  LONG refCount;
  IUnknown* owner;
};
