// Data transfer of a container: the data object of copied and dragged objects,
// its format enumerator, the private record containers of this library
// exchange, and the drop target.
#pragma once
#include <ole2.h>

#include "wcombase.hpp"
#include "wdrag.hpp"
#include "woleembed.hpp"
#include "wstring.hpp"

// Moves embedded objects between containers through the clipboard and by drag and drop. On the
// source side WOleDataXferObj presents an object as an IDataObject, and OLESTDENUMFMTETC walks an
// array of formats for a consumer. On the receiving side the drop target keeps state from
// DragEnter until DragLeave or Drop: Rule works from the key state, and Decide takes a rule
// together with the event, the drag record and a client point. The private record adds position,
// size and creation details that the standard formats do not carry in this form.
class WOleEmbeddedObject;
class WOleEmbeddedObjectHandler;

// The "WOLEDIHClipFormat" record, 52 bytes.
#pragma pack(push, 4)
struct WOlePrivateClipRecord {
  LONG x;
  LONG y;
  LONG dragX;
  LONG dragY;
  LONG width;
  LONG height;
  WORD cf;
  // Fills the gap between the 16-bit cf and the next 4-byte field, so that the fields from cf to
  // tymed lie as in a 32-bit FORMATETC.
  WORD padding;
  // Stands where FORMATETC has its device pointer, and an address would mean nothing in another
  // process.
  DWORD targetDevice;  // always 0
  DWORD aspect;
  LONG lindex;
  DWORD tymed;
  LONG kind;
  DWORD options;
};
#pragma pack(pop)
// Six LONGs take 24 bytes, the two WORDs 4 and the last six fields 24, which makes 52. Containers
// exchange the record as raw bytes, so a changed field must stop the build here.
static_assert(sizeof(WOlePrivateClipRecord) == 52, "private record layout");

// Reads the private record from data in the given format; false unless the data
// offers a global block of at least the record's size.
VXM_API WBool WOleReadPrivateRecord(IDataObject* data, CLIPFORMAT format,
                                    WOlePrivateClipRecord& record);

class VXM_API OLESTDENUMFMTETC : public IEnumFORMATETC {
 public:
  static WBool Create(ULONG count, const FORMATETC* rows, IEnumFORMATETC** out);
  OLESTDENUMFMTETC();
  virtual ~OLESTDENUMFMTETC();
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(Next)(ULONG count, FORMATETC* rows, ULONG* fetched) override;
  STDMETHOD(Skip)(ULONG count) override;
  STDMETHOD(Reset)() override;
  STDMETHOD(Clone)(IEnumFORMATETC** out) override;
  // Takes the rows that the constructor does not, and reports failure by its result, which a
  // constructor cannot do.
  WBool Initialize(ULONG count, const FORMATETC* rows);

  LONG refCount;
  // Position of the enumeration, counted from 0: with a rowCount of 3, an index of 2 leaves one
  // row and an index of 3 leaves none.
  ULONG index;
  ULONG rowCount;
  FORMATETC* rows;
};

class VXM_API WOleDataXferObj : public IDataObject {
 public:
  static WOleDataXferObj* Create(WOleEmbeddedObject* object, const POINT* dragOffset,
                                 CLIPFORMAT privateFormat, const WString* containerName,
                                 HGLOBAL record, DWORD aspect);
  WOleDataXferObj();
  virtual ~WOleDataXferObj();
  STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;
  STDMETHOD(GetData)(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHOD(GetDataHere)(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHOD(QueryGetData)(FORMATETC* format) override;
  STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* in, FORMATETC* out) override;
  STDMETHOD(SetData)
  (FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  STDMETHOD(EnumFormatEtc)(DWORD direction, IEnumFORMATETC** out) override;
  STDMETHOD(DAdvise)
  (FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* cookie) override;
  STDMETHOD(DUnadvise)(DWORD cookie) override;
  STDMETHOD(EnumDAdvise)(IEnumSTATDATA** out) override;

  LONG refCount;
  LONG width;
  LONG height;
  POINT dragOffset;
  IStorage* temporary;
  IOleObject* copy;
  WString containerName;
  // Passed in at run time because Windows assigns the number of a registered clipboard format when
  // its name is registered, so it cannot be a constant.
  CLIPFORMAT privateFormat;
  HGLOBAL record;
  DWORD aspect;
};

class VXM_API WOleEmbeddedObjectHandler_IDT : public WIDropTarget {
 public:
  WOleEmbeddedObjectHandler_IDT(WOleEmbeddedObjectHandler* site);
  virtual ~WOleEmbeddedObjectHandler_IDT();
  STDMETHOD(DragEnter)
  (IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  // OLE passes no data object here, so whatever the decision needs from it must have been kept
  // since DragEnter.
  STDMETHOD(DragOver)(DWORD keyState, POINTL point, DWORD* effect) override;
  STDMETHOD(DragLeave)() override;
  STDMETHOD(Drop)
  (IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

  // Const, so working out a rule leaves the state of the drag unchanged.
  DWORD Rule(DWORD keyState) const;
  WDragInfo* Record();
  // Expects client coordinates, whereas OLE gives the drop target's methods screen coordinates, so
  // the point must be converted first.
  DWORD Decide(WEventID event, WDragInfo* record, const POINT& client, DWORD rule);
  void DrawFeedback(const POINT& client);
  void EraseFeedback();

  IDataObject* data;
  WByte inside;
  WOleEmbeddedObjectHandler* site;
  SIZE feedbackSize;
  FORMATETC format;
  POINT dragOffset;
  // Kept between calls because EraseFeedback takes no point and can find the drawn place only from
  // stored state.
  RECT feedback;
  DWORD options;
  WByte feedbackEnabled;
  WByte feedbackDrawn;
  WByte recordPresent;
  WByte linkPossible;
  WDragInfo info;
  FORMATETC chosen;
  WOleCreationKind chosenKind;
};
