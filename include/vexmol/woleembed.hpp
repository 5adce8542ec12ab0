// The implementation objects behind WOleContainer and WOleObject: control
// automation and event sinks, the embedded object with its site interfaces, the
// container site with its document, and the links-dialog container.
#pragma once
#include <ocidl.h>
#include <ole2.h>
#include <oledlg.h>

#include "wcombase.hpp"
#include "wicon.hpp"
#include "wllist.hpp"
#include "woleobject.hpp"

// Holds the COM half of an OLE container. WOleIContainer has a site, WOleEmbeddedObjectHandler,
// which keeps the document's root storage and an array of WOleEmbeddedObject; each of those holds
// the interfaces of one embedded object, and the small site classes take that object's calls and
// reach it through a back pointer. An object has to be loaded before its misc flags and link state
// count, as those queries answer false until then. Its id gives the name of its storage.
// Automation calls go out through WOleIDispatchHandler, and events come in through the sinks of
// WOleEventHandler.
class WOleInvokeHelper;
class WOleIContainer;
class WOleEmbeddedObjectHandler;
class WForm;
class WDragInfo;
class WMenu;
class WMessageFilterData;
class WContextMenuEventData;
class WCharacterPressEventData;
struct WOlePrivateClipRecord;

inline WSize VxSize(WLong cx, WLong cy) {
  WSize s;
  s.cx = cx;
  s.cy = cy;
  return s;
}
inline WPoint VxPoint(WLong x, WLong y) {
  WPoint p;
  p.x = x;
  p.y = y;
  return p;
}

// ---- control automation and event sinks
// ------------------------------------------------------

class VXM_API WOleIDispatchHandler {
 public:
  explicit WOleIDispatchHandler(IUnknown* object);
  virtual ~WOleIDispatchHandler();
  WOleIDispatchHandler(const WOleIDispatchHandler&) = delete;
  WOleIDispatchHandler& operator=(const WOleIDispatchHandler&) = delete;

  WBool Connect();
  WBool ConnectDispatch();
  WBool ConnectDefaultInterface();
  WBool InvokeParmList(WDispIndex index, WMemberID id, WDispatchFlag flags, WVariant* result,
                       WVarType resultType, WOleParmList& parms);
  WBool InvokeVarArgs(WDispIndex index, WMemberID id, WDispatchFlag flags, int limit,
                      unsigned count, const WVarType* types, WVarType resultType, WVariant* result,
                      char** arguments);
  WBool IDofName(WDispIndex index, const WString& name, WMemberID& id);
  WVariant GetLastResult(WDispIndex index) const;
  WVarType GetLastResultType(WDispIndex index) const;
  WOleAutomationErrorInfo GetErrorInfo(WDispIndex index) const;
  WDispIndex GetInterfaceIndex() const { return _index; }

  // The coclass type information of an object, and its type library.
  static ITypeInfo* GetClassInfo(IUnknown* object);
  static ITypeLib* GetObjectTypeLib(IUnknown* object);
  static ITypeLib* LoadTypeLibForClass(REFCLSID clsid);

 private:
  // An _index of -1 accepts any interface number, otherwise only its own: with _index 2, Serves(2)
  // is true and Serves(0) is false. The wildcard works one way, since an argument of -1 matches
  // only an _index of -1.
  WBool Serves(WDispIndex index) const { return _index == -1 || _index == index; }
  IUnknown* _object;
  WOleInvokeHelper* _engine;
  WDispIndex _index;
  WByte _connected;
};

class WOleEventHandler;

// One sink stands for one event interface. A connection point queries the sink it is given for
// that interface, so the sink carries the iid it was made for besides being an IDispatch.
class VXM_API WOleEventHandler_IDispatch : public IDispatch {
 public:
  WOleEventHandler_IDispatch(WOleEventHandler* owner, REFIID iid, WInt row);
  virtual ~WOleEventHandler_IDispatch();
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetTypeInfoCount)(UINT* count) override;
  STDMETHOD(GetTypeInfo)(UINT index, LCID locale, ITypeInfo** info) override;
  STDMETHOD(GetIDsOfNames)
  (REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  STDMETHOD(Invoke)
  (DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
   EXCEPINFO* exception, UINT* argumentError) override;

  LONG refCount;
  WOleEventHandler* owner;
  IID iid;
  WInt row;
};

class VXM_API WOleEventHandler {
 public:
  struct SourceRow {
    WOleEventHandler_IDispatch* sink;
    WDispIndex index;
    IID iid;
    // Unadvise needs the value that Advise returned on the same connection point, so a row must
    // keep it for as long as its sink is connected.
    DWORD cookie;
  };
  // A handler is looked up by index and dispid together, so dispid 1 on interface 0 and dispid 1
  // on interface 1 are separate entries. The target is a plain pointer and has to outlive its
  // node.
  struct HandlerNode {
    HandlerNode* prev;
    HandlerNode* next;
    WObject* target;
    WDispIndex index;
    WDispID dispid;
    WControlEventHandler handler;
  };

  WOleEventHandler();
  virtual ~WOleEventHandler();
  WOleEventHandler(const WOleEventHandler&) = delete;
  WOleEventHandler& operator=(const WOleEventHandler&) = delete;

  WBool Connect(IUnknown* control);
  void Disconnect();
  WBool SetHandler(WObject* target, WDispIndex index, WDispID dispid, WControlEventHandler handler);
  HandlerNode* FindHandler(WDispIndex index, WDispID dispid) const;
  WInt GetSourceCount() const { return _sourceCount; }
  // Gives a pointer into the table, valid only while the table stays in place. With three sources,
  // rows 0 to 2 succeed, while -1 and 3 give null.
  const SourceRow* GetSource(WInt row) const {
    return row >= 0 && row < _sourceCount ? &_sources[row] : nullptr;
  }

 private:
  IUnknown* _control;
  WInt _sourceCount;
  SourceRow* _sources;
  wllist_header _handlers;
  IConnectionPointContainer* _points;
};

// ---- the embedded object's site interfaces
// -----------------------------------------------------

class WOleEmbeddedObject;

// Interface methods not overridden here, such as GetContainer, come from the base class. The outer
// unknown is passed in because COM wants the interfaces of one site to share a single identity and
// lifetime.
class VXM_API WOleEmbeddedObject_ICS : public WIOleClientSite {
 public:
  WOleEmbeddedObject_ICS(WOleEmbeddedObject* object, IUnknown* outer);
  STDMETHOD(SaveObject)() override;
  STDMETHOD(GetMoniker)(DWORD assign, DWORD which, IMoniker** moniker) override;
  STDMETHOD(OnShowWindow)(BOOL show) override;
  STDMETHOD(RequestNewObjectLayout)() override;
  WOleEmbeddedObject* object;
};

class VXM_API WOleEmbeddedObject_IAS : public WIAdviseSink {
 public:
  WOleEmbeddedObject_IAS(WOleEmbeddedObject* object, IUnknown* outer);
  STDMETHOD_(void, OnViewChange)(DWORD aspect, LONG index) override;
  STDMETHOD_(void, OnDataChange)(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHOD_(void, OnSave)() override;
  WOleEmbeddedObject* object;
};

// An in-place object calls these in order: CanInPlaceActivate, OnInPlaceActivate, then
// OnUIActivate when it takes over menus and tools. Leaving runs the other way, OnUIDeactivate
// before OnInPlaceDeactivate, so state set up in one step has to be undone in its counterpart.
class VXM_API WOleEmbeddedObject_IPS : public WIOleInPlaceSite {
 public:
  WOleEmbeddedObject_IPS(WOleEmbeddedObject* object, IUnknown* outer, HWND window);
  STDMETHOD(CanInPlaceActivate)() override;
  STDMETHOD(OnInPlaceActivate)() override;
  STDMETHOD(OnUIActivate)() override;
  STDMETHOD(GetWindowContext)
  (IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
   LPOLEINPLACEFRAMEINFO frameInfo) override;
  STDMETHOD(OnUIDeactivate)(BOOL undoable) override;
  STDMETHOD(OnInPlaceDeactivate)() override;
  // The object only proposes the rectangle here; under the OLE protocol it moves when the
  // container answers with SetObjectRects.
  STDMETHOD(OnPosRectChange)(LPCRECT position) override;
  WOleEmbeddedObject* object;
};

class VXM_API WOleEmbeddedObject_IOCS : public WIOleControlSite {
 public:
  WOleEmbeddedObject_IOCS(WOleEmbeddedObject* object, IUnknown* outer);
  STDMETHOD(OnControlInfoChanged)() override;
  // Locks nest: after two calls with TRUE, the object may be deactivated only once two calls with
  // FALSE have come.
  STDMETHOD(LockInPlaceActive)(BOOL lock) override;
  STDMETHOD(TransformCoords)
  (POINTL* himetric, POINTF* container, DWORD flags) override;
  STDMETHOD(OnFocus)(BOOL gotFocus) override;
  STDMETHOD(ShowPropertyFrame)() override;
  WOleEmbeddedObject* object;
};

class VXM_API WOleEmbeddedObject_IPNS : public WIPropertyNotifySink {
 public:
  WOleEmbeddedObject_IPNS(WOleEmbeddedObject* object, IUnknown* outer);
  STDMETHOD(OnChanged)(DISPID member) override;
  STDMETHOD(OnRequestEdit)(DISPID member) override;
  WOleEmbeddedObject* object;
};

// The two filter calls enclose the control's own handling of a message. The cookie written by
// PreMessageFilter comes back in PostMessageFilter, so state for one message can travel there
// without a shared field.
class VXM_API WOleEmbeddedObject_ISFS : public WISimpleFrameSite {
 public:
  WOleEmbeddedObject_ISFS(WOleEmbeddedObject* object, IUnknown* outer);
  STDMETHOD(PreMessageFilter)
  (HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
   DWORD* cookie) override;
  STDMETHOD(PostMessageFilter)
  (HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result, DWORD cookie) override;
  WOleEmbeddedObject* object;
};

// Controls read ambient properties by dispid through Invoke, so this is the one IDispatch method
// overridden; name lookup and type information stay with the base class.
class VXM_API WOleEmbeddedObject_IDispAmbient : public WIDispatch {
 public:
  WOleEmbeddedObject_IDispAmbient(WOleEmbeddedObject* object, IUnknown* outer);
  STDMETHOD(Invoke)
  (DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
   EXCEPINFO* exception, UINT* argumentError) override;
  WOleEmbeddedObject* object;
};

// ---- the embedded object
// ----------------------------------------------------------------------

// WOleCreationKind: 1 static, 2 new, 3 from a file, 4 from data, 5 link, 6 link
// to a file, 7 link from data.
typedef long WOleCreationKind;
typedef unsigned long WOleOptionFlags;
typedef unsigned short WOleMiscFlags;

// One record of the "WOleObjectList" stream (56 bytes).
#pragma pack(push, 4)
struct WOleObjectRecord {
  DWORD size;
  LONG id;
  // These numbers are part of the file format, so a creation kind may be added but an existing one
  // must not be renumbered.
  LONG kind;
  DWORD options;
  LONG left, top, right, bottom;
  WORD format;
  // Fills offset 34 explicitly, so that targetDevice starts at offset 36 without relying on
  // implicit padding.
  WORD padding;
  // FORMATETC has a pointer in this place, which takes 4 or 8 bytes depending on the build. A
  // DWORD keeps the record at 56 bytes in both.
  DWORD targetDevice;
  DWORD aspect;
  LONG lindex;
  DWORD tymed;
  LONG autoVerb;
};
struct WOleObjectListHeader {
  DWORD size;
  // With 3 records of 56 bytes the list takes 12 + 3 * 56 = 180 bytes, this 12-byte header
  // included.
  DWORD count;
  DWORD idStart;
};
#pragma pack(pop)

class VXM_API WOleEmbeddedObject : public IUnknown {
 public:
  // WOleEmbeddedObject is a COM object and not a WObject, so this member object receives toolkit
  // events on its behalf. Its object pointer is null until the owner sets it.
  class VXM_API EventHandler : public WObject {
    W_CLASS_IDENTITY(EventHandler)
   public:
    EventHandler() : object(nullptr) {}
    WBool VerbEventHandler(WObject* source, WEventData* data);
    WOleEmbeddedObject* object;
  };

  WOleEmbeddedObject(WOleObject* front, IUnknown* outer);
  virtual ~WOleEmbeddedObject();
  WOleEmbeddedObject(const WOleEmbeddedObject&) = delete;
  WOleEmbeddedObject& operator=(const WOleEmbeddedObject&) = delete;
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  // identity and state
  WOleObject* GetOleObject() const { return front; }
  WLong GetObjectID() const { return id; }
  WBool GetLoaded() const { return loaded != 0; }
  WString GetStorageName() const;
  // Static, so a record's id yields the storage name before there is an object for it.
  static WString StorageName(WLong id);
  IUnknown* GetObjectInterface() const;
  WBool GetUsingAutomation() const { return automation != nullptr; }
  WBool GetOleControl() const { return control != nullptr; }
  WBool GetSelected() const { return (stateBits & 0x1) != 0; }
  // Either sign is enough: an in-place interface is held, or bit 0x2 is set. A stateBits value of
  // 0x3 therefore means selected and active even while inPlaceObject is null.
  WBool GetActive() const { return inPlaceObject != nullptr || (stateBits & 0x2) != 0; }
  WBool GetModified() const;
  // Kinds 5 to 7 are the links, so a loaded object of kind 4 answers false. Before loading, even
  // kind 5 answers false.
  WBool GetLinked() const { return loaded && creationKind >= 5 && creationKind <= 7; }
  WString GetClass() const;
  WString GetObjectClassID() const;
  WString GetUserType(WOleUserType form) const;
  WIcon GetIconicAspect() const { return icon; }
  WOleEmbeddedObjectHandler* GetSite() const { return site; }

  // option flags
  WBool SetOption(WOleOptionFlags bit, WBool on);
  // True if any bit of the mask is set, so a mask of several bits cannot test for all of them at
  // once. Unlike the misc flag queries, it does not look at loaded.
  WBool GetOption(WOleOptionFlags bit) const { return (options & bit) != 0; }
  WBool SetAllowInplaceActive(WBool on);
  WBool SetVisible(WBool on);
  WBool SetUseObjectExtents(WBool on);
  WBool SetHotLink(WBool on);
  WBool GetHotLink();
  // Both bits are required: options of 0x024 passes once loaded, while 0x020 or 0x004 alone does
  // not.
  WBool GetDrawSelectHandles() const { return loaded && GetOption(0x020) && GetOption(0x004); }
  WBool SetAutoActivateAction(WOleAutoActivateAction action);
  WOleAutoActivateAction GetAutoActivateAction() const;
  void ActivateOnShow();
  void OnDesignModeChanged();

  // misc flags
  WBool GetInsideOut() const { return loaded && (misc & 0x01) && GetOption(0x001); }
  // Both bits: 0x80 alone is OLEMISC_ALIGNABLE.
  WBool GetActivateWhenVisible() const {
    return loaded && (misc & 0x82) == 0x82 && GetOption(0x001);
  }
  WBool GetInvisibleAtRuntime() const { return loaded && (misc & 0x04); }
  WBool GetActsLikeButton() const { return loaded && (misc & 0x10); }
  WBool GetActsLikeLabel() const { return loaded && (misc & 0x20); }
  WBool GetNoUIActivate() const { return loaded && (misc & 0x40); }
  // Bit 0x80 is also half of the pair tested by GetActivateWhenVisible: a misc value of 0x82
  // passes both queries if option 0x001 is on, while 0x80 passes only this one.
  WBool GetAlignable() const { return loaded && (misc & 0x80); }
  WBool GetSimpleFrame() const { return loaded && (misc & 0x100); }

  // container binding, creation and persistence
  WBool SetContainer(WOleIContainer* container);
  WBool CreateByClass(WOleIContainer* container, const WString& className, const WRect* rect);
  WBool CreateByClassID(WOleIContainer* container, REFCLSID clsid, const WRect* rect);
  WBool CreateWithDialog(WOleIContainer* container, const WRect* rect);
  WBool CreateFromFileByName(WOleIContainer* container, const WString& path, const WRect* rect);
  WBool CreateLinkByName(WOleIContainer* container, const WString& name, const WRect* rect);
  WBool CreateNew(IStorage* storage, REFCLSID clsid, FORMATETC* fmt, HGLOBAL icon);
  WBool CreateFromFile(IStorage* storage, const WString& path, FORMATETC* fmt, HGLOBAL icon);
  WBool CreateFromData(IStorage* storage, IDataObject* data, FORMATETC* fmt, HGLOBAL icon);
  WBool CreateLinkFromData(IStorage* storage, IDataObject* data, FORMATETC* fmt, HGLOBAL icon);
  WBool CreateLinkToFile(IStorage* storage, const WString& path, FORMATETC* fmt, HGLOBAL icon);
  WBool CreateLink(IStorage* storage, IMoniker* moniker, FORMATETC* fmt, HGLOBAL icon);
  WBool CreateStaticFromData(IStorage* storage, IDataObject* data, FORMATETC* fmt, HGLOBAL icon);
  WBool LoadObject(IStorage* storage, IStorage* source, const WOleObjectRecord& record,
                   WBool apply);
  // Give ReleaseStorage the same containerStorage later, because a sub-storage is an element of
  // its parent and can be destroyed only through that parent.
  WBool OpenStorage(IStorage* containerStorage, IStorage* source);
  void ReleaseStorage(IStorage* containerStorage, WBool destroy);
  WBool AttachObject(IUnknown* unknown, const FORMATETC* fmt, const void* transfer, HGLOBAL icon,
                     WBool position);
  void Destroy();
  WBool Update();
  void Close(WBool save, WBool invalidate, WBool keepStorage = false);
  WBool DoVerb(WOleObjectVerb verb, MSG* message);
  void DeactivateInplace(WBool keepUI);
  WBool UpdateLink();
  WBool BreakLink();
  void MakeStatic();
  void SetHostNames();
  void SetContainerMoniker(IMoniker* moniker);
  void FreezeEvents(WBool freeze);
  WBool SaveRecord(WOleObjectRecord& record) const;
  WBool SaveToFile(const WString* path);
  WBool LoadFromFile(WOleIContainer* container, const WString& path, WBool apply);
  WBool LoadFromResource(WOleIContainer* container, const WResourceID& id, const WModule* module,
                         WBool apply);
  WBool LoadFromStorage(WOleIContainer* container, IStorage* storage, WBool apply);
  WBool LoadInContainer(const WOleObjectRecord& record);
  // A connected control holds references to the sinks it was given. DisconnectControl has to end
  // those connections before the object goes away, or the control and its site could keep each
  // other alive.
  WBool ConnectControl(IUnknown* unknown);
  void DisconnectControl();
  WBool TranslateControlAccelerator(const MSG& message);

  // display, geometry and user actions
  WBool IsDrawLocked() const;
  void Select(WBool selected, WBool activate);
  void Invalidate(WBool erase, WBool force);
  void Repaint();
  void Draw(HDC dc);
  WRect GetRectangle(WBool screen) const;
  // The stored rect is in HIMETRIC with y growing upwards, so pixel access has to scale and also
  // turn the y axis round. At 96 dpi, 96 pixels are 2540 units, and in the stored form top is the
  // larger of the two y values. Code that mixes the two forms gets both size and direction wrong.
  RECT GetPixelRect() const;
  void SetPixelRect(const RECT& pixels);
  void SetRectangle(const WRect& rect, WBool setExtent);
  void Move(const WPoint& point);
  void SetSize(const WPoint& size);
  WSize GetSize() const;
  WSize GetObjectExtent() const;
  WBool UpdateExtents(SIZEL* size, WBool force);
  // Keeps an extent inside the coordinate range the document stores.
  void ClampExtent(SIZEL& size) const;
  // IOleObject::SetExtent of the rectangle's size, the object run first.
  void SetObjectExtent();
  void OnPosRectChange(const RECT* rect);
  void SetObjectRects(const RECT* rect);
  WBool SetUseIconicAspect(WBool on);
  WBool SetIconicAspect(const WIcon& icon);
  WBool RefreshIconicAspect();
  WBool ConvertObject();
  // The values first and last bound the command ids open to the verbs. They are 16 bits wide
  // because WM_COMMAND carries a menu id in a low word.
  WBool AppendVerbMenu(WMenu* menu, unsigned short first, unsigned short last, WBool flag);
  WBool DoAutoActivate(WMouseEventData* data);
  void SetShowObjectType(WBool on);
  void SetOpenState(WBool on);
  WBool FireMouseEvent(WMouseEventData* data);
  WBool OnClick(WMouseEventData* data);
  WBool OnDoubleClick(WMouseEventData* data, WBool dragPending);
  WBool RaiseEvent(WEventID event, WEventData* data) const;
  WBool OnContextMenu(WContextMenuEventData* data);

  // Data transfer.
  WBool Clip(WBool cut);
  HGLOBAL BuildPrivateRecord(const POINT* dragOffset) const;
  IDataObject* CreateDataObject(const POINT* dragOffset);
  WBool DoDrag(WDragInfo* info);
  WByte libraryMade = 0;  // the WOleObject came from the library (paste, drop, load)

  EventHandler eventHandler;
  IStorage* storage;
  IOleObject* oleObject;
  RECT rect;  // HIMETRIC, y upwards
  WOleIContainer* container;
  WForm* form;
  WByte viewChanged;
  WByte loaded;
  WByte uiActive;
  WOleOptionFlags options;
  WOleMiscFlags misc;
  WULong drawLock;
  WOleObjectVerb autoVerb;
  WOleCreationKind creationKind;
  WByte stateBits;
  FORMATETC format;
  CLSID classId;
  WString progId;
  WIcon icon;
  // A control calls OnControlInfoChanged when its accelerator table has changed, which makes an
  // earlier copy in controlInfo stale. This flag tells whether the copy may be used.
  WByte controlInfoValid;
  CONTROLINFO controlInfo;
  WULong inPlaceLocks;
  WByte deactivatePending;
  // This and the interface pointers around it are raw. One obtained by QueryInterface carries its
  // own reference and needs one Release; the pointer has to be nulled then, because GetActive and
  // GetOleControl decide by a null test on inPlaceObject and control.
  IUnknown* objectUnknown;
  IViewObject* viewObject;
  IOleInPlaceObject* inPlaceObject;
  IOleControl* control;
  IConnectionPointContainer* points;
  IMoniker* containerMoniker;
  WOleObject* front;
  IUnknown* outer;
  LONG refCount;
  WByte created;
  WLong id;
  CLIPFORMAT privateFormat;
  DWORD adviseCookie;
  DWORD notifyCookie;
  WString* path;
  WOleEmbeddedObjectHandler* site;
  WOleIDispatchHandler* automation;
  WOleEventHandler* events;
  WByte sourceAvailable;
  // The site objects from here to ambient point back through their object field. The embedded
  // object can hold references to them, so that field must not be followed once this object is
  // gone.
  WOleEmbeddedObject_IPS* inPlaceSite;
  WOleEmbeddedObject_ICS* clientSite;
  WOleEmbeddedObject_IAS* adviseSink;
  WOleEmbeddedObject_IOCS* controlSite;
  WOleEmbeddedObject_IPNS* notifySink;
  WOleEmbeddedObject_ISFS* frameSite;
  WOleEmbeddedObject_IDispAmbient* ambient;
  WByte storageCreated;  // OpenStorage made the sub-storage (it did not exist)
};

// ---- the links-dialog container
// -----------------------------------------------------------------

class VXM_API WIOleUILinkContainer : public IOleUILinkContainerA {
 public:
  // Presents the site's links to the standard OLE links dialog. The dialog names a link by a
  // DWORD, too narrow for a pointer in a 64-bit build, and LinkOf turns such a value back into an
  // IOleLink.
  WIOleUILinkContainer();
  virtual ~WIOleUILinkContainer();
  WBool SetSite(WOleEmbeddedObjectHandler* site);
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  // Zero is reserved: passed in, it asks for the first link, and returned, it ends the walk, so no
  // link may be numbered 0.
  STDMETHOD_(DWORD, GetNextLink)(DWORD link) override;
  STDMETHOD(SetLinkUpdateOptions)(DWORD link, DWORD options) override;
  STDMETHOD(GetLinkUpdateOptions)(DWORD link, DWORD* options) override;
  STDMETHOD(SetLinkSource)
  (DWORD link, LPSTR displayName, ULONG lenFileName, ULONG* eaten, BOOL validate) override;
  STDMETHOD(GetLinkSource)
  (DWORD link, LPSTR* displayName, ULONG* lenFileName, LPSTR* fullType, LPSTR* shortType,
   BOOL* sourceAvailable, BOOL* selected) override;
  STDMETHOD(OpenLinkSource)(DWORD link) override;
  STDMETHOD(UpdateLink)(DWORD link, BOOL errorMessage, BOOL reserved) override;
  STDMETHOD(CancelLink)(DWORD link) override;

  LONG refCount;
  WOleEmbeddedObjectHandler* site;
  WByte changed;

 private:
  IOleLink* LinkOf(DWORD link) const;
  HRESULT BringUpToDate(WOleEmbeddedObject* object) const;
};

// ---- the container site with its document
// ----------------------------------------------------------

class VXM_API WOleEmbeddedObjectHandler : public IUnknown {
 public:
  WOleEmbeddedObjectHandler(WForm* form, WOleIContainer* container);
  virtual ~WOleEmbeddedObjectHandler();
  WOleEmbeddedObjectHandler(const WOleEmbeddedObjectHandler&) = delete;
  WOleEmbeddedObjectHandler& operator=(const WOleEmbeddedObjectHandler&) = delete;
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  WBool Initialize(const WString* path);
  void Uninitialize(WBool save);
  WBool Save(const WString* path);
  WBool LoadObjects();
  WBool SaveObjectList();
  // Const, so asking does not use up a number: add the new object before asking again, or the same
  // id may come back. Two objects with one id would share a storage name.
  WLong NewObjectID() const;
  // except: an object not counted.
  WBool ObjectIDInUse(WLong id, const WOleEmbeddedObject* except = nullptr) const;
  WBool AddObject(WOleEmbeddedObject* object);
  void RemoveObject(WOleEmbeddedObject* object);
  void BringToFront(WOleEmbeddedObject* object);
  void ReleaseObject(WOleEmbeddedObject* object, WBool save, WBool deleteWOleObject);
  void DeleteObject(WOleEmbeddedObject* object, WBool deleteWOleObject);
  void DestroyObjects(WBool save, WBool deleteWOleObjects);
  WOleEmbeddedObject* GetFirstObject() const;
  WOleEmbeddedObject* GetNextObject(WOleEmbeddedObject* object) const;
  WInt GetObjectCount() const { return _count; }
  // Slots from _count up to _capacity hold no object, so the check is against _count. With three
  // objects in room for eight, index 2 is the last valid one and 3 gives null.
  WOleEmbeddedObject* GetObjectAt(WInt index) const {
    return index >= 0 && index < _count ? _objects[index] : nullptr;
  }
  WOleEmbeddedObject* GetCurrentObject() const { return current; }
  void SelectObject(WOleEmbeddedObject* object);
  void UpdateHostNames();
  WBool GetHasLinks() const;
  void SetDocFile(const WString* path);
  WString GetDocFile() const { return docPath; }
  WBool GetDirty() const { return modified != 0; }
  void SetDirty(WBool on) { modified = on; }
  WBool UpdateLinks();
  WBool EditLinks();
  WString GetApplicationTitle() const;
  WString GetDocumentTitle() const;
  WBool CreateMessageWindow();
  void PostUpdate();
  IStorage* GetRootStorage() const { return root; }
  static CLIPFORMAT GetPrivateFormat();
  void SetShowObjectType(WBool on);
  void SetAllowInplaceActive(WBool on);
  void SetDesignMode(WBool on);
  void NotifyAmbientChanged(DISPID dispid);
  void NotifyAmbientsChanged(const DISPID* dispids, WInt count);
  WOleObject* NewEmbeddedObject();
  void FireNewObject(WOleObject* object);

  // Painting, mouse, context menu and the command window.
  WBool Paint(HDC dc, const RECT& clip);
  WOleEmbeddedObject* HitTest(const POINT& point) const;
  WInt CountOverlaps(const RECT& rect) const;
  WBool OnMouseEvent(WMouseEventData* data);
  WBool OnContextMenu(WContextMenuEventData* data);
  WBool OnCharPress(WCharacterPressEventData* data);
  WBool ShowContextMenu(WOleEmbeddedObject* object, const POINT& screen);
  void OnCommand(WUShort id);
  void DeactivateUI(WOleEmbeddedObject* object);
  WBool SelectCurrent(WOleEmbeddedObject* object);
  WBool Owns(const WOleEmbeddedObject* object) const;
  // Clipboard, paste, drag and drop.
  WBool ClipSelected(WBool cut);
  WBool QueryPaste();
  WBool QueryPasteLink();
  WBool Paste();
  WBool PasteLink();
  WBool PasteSpecial(WBool allowLink);
  // On success format and kind describe the form chosen from what the data offers. PasteFromData
  // takes the same two as plain inputs, so query first and pass the results on.
  WBool QueryCreateFromData(IDataObject* data, FORMATETC* format, WOleCreationKind* kind);
  WBool QueryLinkFromData(IDataObject* data, FORMATETC* format, WOleCreationKind* kind);
  WBool PasteFromData(IDataObject* data, const FORMATETC* format, WOleCreationKind kind,
                      const WOlePrivateClipRecord* record, HGLOBAL icon, WBool useDescriptor);
  WBool CreateObjectFromData(WOleCreationKind kind, IDataObject* data, FORMATETC* format,
                             const WOlePrivateClipRecord* record, HGLOBAL icon);
  WBool StartDrag(WOleEmbeddedObject* object, WULong argument, WDragInfo* info);
  WBool CanDropAt(const POINT& point) const;
  WBool SetDisableOleDragDrop(WBool on);
  // Deletes the WOleObject of a cut, moved or deleted object when the library made it.
  void DisposeFront(WOleEmbeddedObject* object);

  // The drag state has initialisers here and so begins idle. The scalar fields from refCount on
  // have none, so the constructor has to set them, including one added later.
  WByte dragPending = 0;
  DWORD dragTime = 0;
  WOleEmbeddedObject* pendingObject = nullptr;
  POINT downPoint = {0, 0};
  WByte dragAttempted = 0;
  WByte ownDrag = 0;
  WByte movedInPlace = 0;
  POINT movedTo = {0, 0};
  WDragInfo* dragInfo = nullptr;
  WULong dragArgument = 0;

  // Reading the object list; false for a stream that is damaged or does not fit
  // its counts.
  static WBool ReadObjectListHeader(IStream* stream, WOleObjectListHeader& header);
  static WBool ReadObjectRecords(IStream* stream, WOleObjectRecord** records, DWORD count);

  LONG refCount;
  WOleIContainer* owner;
  WOleIContainer* frameContainer;
  WForm* form;
  HWND formWindow;
  HWND commandWindow;
  WLong idStart;
  WByte allowInplace;
  WByte disableDragDrop;
  WULong busy;
  WString docPath;
  WOleEmbeddedObject* current;
  IStorage* root;
  // Registered clipboard formats get their numbers at run time, so these are fields and not
  // constants.
  CLIPFORMAT embeddedFormat, descriptorFormat, linkSourceFormat, linkDescriptorFormat;
  WByte modified;
  WByte showObjectType;
  WOleEmbeddedObject* dragged;
  WIOleInPlaceUIWindow* uiWindow;
  WIDropTarget* dropTarget;
  WIOleUILinkContainer* linkContainer;

 private:
  // Keeps _count from passing _capacity. Growing may move the array, so the address of a slot does
  // not survive an AddObject, although the object pointers in the slots do.
  WBool Grow();
  WOleEmbeddedObject** _objects;
  WInt _count;
  WInt _capacity;
};

// The implementation object of a WOleContainer.
class VXM_API WOleIContainer : public IUnknown {
 public:
  WOleIContainer(IUnknown* outer, WOleContainer* front, WForm* form);
  virtual ~WOleIContainer();
  WOleIContainer(const WOleIContainer&) = delete;
  WOleIContainer& operator=(const WOleIContainer&) = delete;
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  WBool InitializeContainer(const WString* path);
  WBool CreateContainerSite();
  WOleEmbeddedObjectHandler* GetContainerSite() const { return site; }
  WForm* GetForm() const { return form; }
  WOleContainer* GetContainer() const { return front; }
  // The flags field packs this setting in bit 0x1 and GetNegotiateMenus in bit 0x2, so 0x3 means
  // both are on. Change one by its mask, or the other is lost.
  WBool GetAllowInplaceActive() const { return (flags & 0x1) != 0; }
  // The container's message filter while objects are in place (counted).
  WBool InstallMsgFilter();
  void UninstallMsgFilter();

  // In-place frame, menu groups and the container's message filter.
  WBool CreateInPlaceFrame();
  void DestroyInPlaceFrame();
  WBool GetNegotiateMenus() const { return (flags & 0x2) != 0; }
  void BuildMenuGroups();
  WBool RenegotiateBorder();
  WString GetActiveObjectName() const;
  WBool FilterMessage(WMessageFilterData* data);
  WOleIContainer* FrameContainer() const;
  // Writing class before the name declares WOleIContainer_IPF in the enclosing namespace and not
  // as a nested class, so its definition belongs outside this class.
  class WOleIContainer_IPF* frame = nullptr;
  // The shared menu of in-place activation has six groups: the container supplies numbers 0, 2 and
  // 4, and the object 1, 3 and 5. Hence three entries here.
  WMenu* groups[3] = {nullptr, nullptr, nullptr};

  IUnknown* outer;
  LONG refCount;
  WULong flags;
  WString documentTitle;
  WForm* form;
  WOleContainer* front;
  WOleEmbeddedObject* uiActiveObject;
  WOleEmbeddedObjectHandler* site;
  // After two installs the first uninstall takes the count from 2 to 1 and the filter is still
  // needed; only the step to 0 ends it. The count is unsigned, so going below 0 would wrap to a
  // huge number.
  WULong filterCount;
};
