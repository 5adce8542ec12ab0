// Enhanced metafiles: recording through a canvas, files, copies and playing.
#include <string.h>

#include <vexmol/wgeometry.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wmetafile.hpp>
#include <vexmol/wtrace.hpp>

// Records drawing into an enhanced metafile, loads or copies one, and plays it onto a canvas. A
// WMetafile is a counted pointer to a WMetafileReference, which holds either a recording canvas or
// a finished metafile handle. Recording starts in the long Create, the caller draws through the
// canvas it returns, and Close turns the recording into a handle; until then GetHandle gives null
// and Play fails. Copied objects share one reference, so closing through one of them finishes the
// recording for the others too.
W_CLASS_IMPLEMENT(WMetafile, WObject)

// ---- WMetafileReference ----------------------------------------------------------------

WMetafileReference::WMetafileReference(WMetafileHandle h, bool owns)
    : handle(h), ownsHandle(owns) {}

WMetafileReference::WMetafileReference(const char* fileName) : handle(nullptr), ownsHandle(true) {
  W_TRACE_SCOPE("WMetafileReference::WMetafileReference(const char*)");
  if (fileName) handle = ::GetEnhMetaFileA(fileName);
}

// Starts a recording. The handle stays null and unowned until Close() obtains the finished
// metafile, and the recorder passed back points into this object, so it must not outlive it.
WMetafileReference::WMetafileReference(const char* fileName, const char* title,
                                       const char* application, const WInfoCanvas* reference,
                                       const WRect* bounds, WCanvas** recorder)
    : handle(nullptr), ownsHandle(false) {
  W_TRACE_SCOPE(
      "WMetafileReference::WMetafileReference(const char*, const char*, const char*, const "
      "WInfoCanvas*, const WRect*, WCanvas**)");
  // Cleared first so that the early return below and a failed context both leave the caller with
  // null.
  if (recorder) *recorder = nullptr;
  // Description: application, zero, title, zero, zero.
  char* description = nullptr;
  if (title || application) {
    size_t applicationLength = application ? strlen(application) : 0;
    size_t titleLength = title ? strlen(title) : 0;
    // The 3 extra bytes are the zeros after each text and the closing one. With "App" and "Doc"
    // that is 3 + 3 + 3 = 9 bytes: zeros at 3, 7 and 8, the title at 4 to 6. With no application
    // the block starts with a zero and the title follows at 1.
    description = static_cast<char*>(
        WMemory::Allocate(static_cast<WULong>(applicationLength + titleLength + 3), true));
    if (!description) return;
    if (applicationLength) memcpy(description, application, applicationLength);
    description[applicationLength] = 0;
    if (titleLength) memcpy(description + applicationLength + 1, title, titleLength);
    description[applicationLength + 1 + titleLength] = 0;
    description[applicationLength + 2 + titleLength] = 0;
  }
  HDC referenceContext = reference ? reference->GetHandle() : nullptr;
  RECT frame;
  if (bounds) frame = bounds->GetRECT();
  HDC context =
      ::CreateEnhMetaFileA(referenceContext, fileName, bounds ? &frame : nullptr, description);
  if (description) WMemory::Deallocate(description, true);
  if (context) {
    recordingCanvas.Create(context, false, nullptr);
    if (recorder) *recorder = &recordingCanvas;
  }
}

WMetafileReference::~WMetafileReference() {
  W_TRACE_SCOPE("WMetafileReference::~WMetafileReference()");
  // Runs before the deletion because an unfinished recording only gets its handle here, and
  // Close() marks that handle as owned. For a metafile kept on disk, the deletion ends the handle
  // but leaves the file.
  Close();
  if (handle && ownsHandle) ::DeleteEnhMetaFile(handle);
  handle = nullptr;
  recordingCanvas.Clear();
}

// Finishes a recording if there is one. Without a recording context it changes nothing and just
// tells whether a handle exists, so it also suits loaded or adopted metafiles.
WBool WMetafileReference::Close() {
  W_TRACE_SCOPE("WBool WMetafileReference::Close()");
  WDeviceHandle context = recordingCanvas.GetHandle();
  if (context) {
    // The canvas first selects its objects back, so the recording ends in a clean state.
    recordingCanvas.Reset(true);
    // This call ends the device context and yields the metafile in its place; a null result makes
    // Close() return false.
    handle = ::CloseEnhMetaFile(context);
    ownsHandle = true;
    // The closed context is gone: copies of the canvas a program kept now have none.
    if (recordingCanvas._reference) recordingCanvas._reference->deviceContext = nullptr;
    recordingCanvas.Clear();
  }
  return handle != nullptr;
}

// ---- WMetafile -------------------------------------------------------------------------

WMetafile::WMetafile() : _reference(nullptr) {}

WMetafile::WMetafile(const WMetafile& other) : WObject(other), _reference(nullptr) {
  Create(other);
}

WMetafile::WMetafile(const WChar* fileName, const WChar* title, const WChar* application,
                     const WInfoCanvas* reference, const WRect* bounds)
    : _reference(nullptr) {
  Create(fileName, title, application, reference, bounds);
}

WMetafile::WMetafile(WMetafileHandle handle, WBool autoDestroy) : _reference(nullptr) {
  Create(handle, autoDestroy);
}

WMetafile::~WMetafile() { Clear(); }

WMetafile& WMetafile::operator=(const WMetafile& other) {
  Create(other);
  return *this;
}

void WMetafile::Clear() {
  W_TRACE_SCOPE("void WMetafile::Clear()");
  // The member is emptied before the count drops, so this object no longer points at a reference
  // that may be destroyed by the call.
  WMetafileReference* reference = _reference;
  _reference = nullptr;
  if (reference) reference->Unreference();
}

WBool WMetafile::Close() { return _reference ? _reference->Close() : false; }

// Shares the reference of the other metafile instead of copying the picture. The result is null
// even on success, since only the recording overload has a canvas to give.
WCanvas* WMetafile::Create(const WMetafile& other) {
  W_TRACE_SCOPE("WCanvas* WMetafile::Create(const WMetafile&)");
  if (&other == this || other._reference == _reference) return nullptr;
  WMetafileReference* reference = other._reference;
  // Counted before Clear() so the new reference is held before the old one is let go. An empty
  // source leaves this object empty.
  if (reference) reference->Reference();
  Clear();
  _reference = reference;
  return nullptr;
}

WCanvas* WMetafile::Create(WMetafileHandle handle, WBool autoDestroy) {
  W_TRACE_SCOPE("WCanvas* WMetafile::Create(WMetafileHandle, WBool)");
  Clear();
  _reference = new WMetafileReference(handle, autoDestroy);
  _reference->Reference();
  return nullptr;
}

WCanvas* WMetafile::Create(const WChar* fileName, const WChar* title, const WChar* application,
                           const WInfoCanvas* reference, const WRect* bounds) {
  W_TRACE_SCOPE(
      "WCanvas* WMetafile::Create(const WChar*, const WChar*, const WChar*, const WInfoCanvas*, "
      "const WRect*)");
  Clear();
  WCanvas* recorder = nullptr;
  // The reference is kept even when no context could be made; the caller sees that failure as a
  // null recorder. The canvas belongs to the reference and must not be deleted by the caller.
  _reference = new WMetafileReference(fileName, title, application, reference, bounds, &recorder);
  _reference->Reference();
  return recorder;
}

// Drops the current metafile first, so a null name or an unreadable file loses it as well. After a
// failed read the object holds a reference whose handle is null.
WBool WMetafile::Load(const WChar* fileName) {
  W_TRACE_SCOPE("WBool WMetafile::Load(const WChar*)");
  Clear();
  if (!fileName) return false;
  _reference = new WMetafileReference(fileName);
  _reference->Reference();
  return _reference->handle != nullptr;
}

WMetafile* WMetafile::Copy(const WChar* fileName) {
  W_TRACE_SCOPE("WMetafile* WMetafile::Copy(const WChar*)");
  // A running recording has no handle to copy, so it is ended here, which also ends it for objects
  // sharing the reference.
  Close();
  WMetafileHandle handle = GetHandle();
  if (!handle) return nullptr;
  WMetafileHandle copy = ::CopyEnhMetaFileA(handle, fileName);
  if (!copy) return nullptr;
  // The new object owns the copied handle, and the caller owns the new object.
  return new WMetafile(copy, true);
}

// Scales the picture into the box. It does not call Close(), so a metafile still being recorded
// has a null handle and gives false.
WBool WMetafile::Play(const WCanvas& target, const WRect& box) {
  W_TRACE_SCOPE("WBool WMetafile::Play(const WCanvas&, const WRect&)");
  WMetafileHandle handle = GetHandle();
  WDeviceHandle context = target.GetHandle();
  if (!handle || !context) return false;
  RECT rect = box.GetRECT();
  return ::PlayEnhMetaFile(context, handle, &rect) != 0;
}

WMetafileHandle WMetafile::GetHandle() const { return _reference ? _reference->handle : nullptr; }
