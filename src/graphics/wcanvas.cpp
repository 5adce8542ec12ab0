// Canvas kinds and their creation: information, drawing, window and printer canvases.
#include <vexmol/wbitmap.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wgeometry.hpp>
#include <vexmol/wglobmem.hpp>
#include <vexmol/wpalette.hpp>
#include <vexmol/wpen.hpp>
#include <vexmol/wprinter.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

#include "app/vxapp.hpp"

// Builds canvases over Windows device contexts and forwards the work on them to a counted
// WCanvasReference that copies share. Creation gets a reference from WCanvasReference::Allocate,
// stores the context in it together with how to release it, and the context goes when the last
// share is dropped. Drawing contexts also have their initial objects recorded by StoreDefaults, so
// that selections can be undone. A display canvas adds a window pointer; a printer canvas adds a
// local view of the print job, checked against the shared reference before use. A document runs
// StartDocument, StartPage, EndPage, EndDocument while the context is held.
W_CLASS_IMPLEMENT(WInfoCanvas, WObject)
W_CLASS_IMPLEMENT(WCanvas, WInfoCanvas)
W_CLASS_IMPLEMENT(WDisplayCanvas, WCanvas)
W_CLASS_IMPLEMENT(WPrinterCanvas, WCanvas)

// ---- WInfoCanvas -----------------------------------------------------------------------

WInfoCanvas::WInfoCanvas() : _reference(nullptr) {}

WInfoCanvas::WInfoCanvas(const WInfoCanvas& other) : WObject(other), _reference(nullptr) {
  WInfoCanvas::Create(other);
}

// Unlike WCanvas::Create, this records no initial objects: the handle is only stored, and
// autoDestroy decides whether the last share releases it.
WInfoCanvas::WInfoCanvas(WDeviceHandle handle, WBool autoDestroy) : _reference(nullptr) {
  W_TRACE_SCOPE("WInfoCanvas::WInfoCanvas(WDeviceHandle, WBool)");
  _reference = WCanvasReference::Allocate();
  if (_reference) {
    _reference->deviceContext = handle;
    _reference->ownsContext = autoDestroy;
  }
}

WInfoCanvas::WInfoCanvas(const char* driver, const char* device, const void* deviceMode)
    : _reference(nullptr) {
  WInfoCanvas::Create(driver, device, deviceMode);
}

WInfoCanvas::~WInfoCanvas() { WInfoCanvas::Clear(); }

WInfoCanvas& WInfoCanvas::operator=(const WInfoCanvas& other) {
  Create(other);
  return *this;
}

// The member is emptied before the share is dropped, so anything the release sets off finds this
// canvas already without a reference. Calling it again does nothing.
void WInfoCanvas::Clear() {
  W_TRACE_SCOPE("void WInfoCanvas::Clear()");
  WCanvasReference* reference = _reference;
  _reference = nullptr;
  if (reference) reference->Unreference();
}

// A null handle gives false but still leaves a reference behind, so the selection forwarders must
// cope with a reference that has no context.
WBool WInfoCanvas::Create(WDeviceHandle handle, WBool autoDestroy) {
  W_TRACE_SCOPE("WBool WInfoCanvas::Create(WDeviceHandle, WBool)");
  Clear();
  _reference = WCanvasReference::Allocate();
  if (!_reference) return false;
  _reference->deviceContext = handle;
  _reference->ownsContext = autoDestroy;
  return handle != nullptr;
}

WBool WInfoCanvas::Create(const char* driver, const char* device, const void* deviceMode) {
  W_TRACE_SCOPE("WBool WInfoCanvas::Create(const char*, const char*, const void*)");
  Clear();
  _reference = WCanvasReference::Allocate();
  if (!_reference) return false;
  // CreateICA gives an information context, good for queries such as GetDeviceCaps but not for
  // drawing. WCanvas::Create uses CreateDCA for the same arguments.
  _reference->deviceContext =
      ::CreateICA(driver, device, nullptr, static_cast<const DEVMODEA*>(deviceMode));
  _reference->ownsContext = true;
  return _reference->deviceContext != nullptr;
}

// Shares the context instead of duplicating it: selections made through one canvas show in the
// other. An empty source empties this canvas and gives false. Clear is not called, so derived
// classes must settle their own window or job around this call.
WBool WInfoCanvas::Create(const WInfoCanvas& other) {
  W_TRACE_SCOPE("WBool WInfoCanvas::Create(const WInfoCanvas&)");
  if (&other != this && other._reference != _reference) {
    WCanvasReference* old = _reference;
    // The new share is counted before the old one is dropped, since dropping it can destroy the
    // old context and the objects kept with it.
    _reference = other._reference;
    if (_reference) _reference->Reference();
    if (old) old->Unreference();
  }
  return _reference && _reference->deviceContext;
}

WDeviceHandle WInfoCanvas::GetHandle() const {
  return _reference ? _reference->deviceContext : nullptr;
}

// HORZRES and VERTRES are pixels of the whole device, or of the printable area on a printer, not
// of a window's client area.
WRect WInfoCanvas::GetSize() const {
  WRect size;
  WDeviceHandle context = GetHandle();
  if (context) {
    size.width = ::GetDeviceCaps(context, HORZRES);
    size.height = ::GetDeviceCaps(context, VERTRES);
  }
  return size;
}

// The 0 given without a context can also be a real answer of GetDeviceCaps, so check GetHandle
// when the difference matters.
WInt WInfoCanvas::QueryCapability(WCanvasCapabilities index) const {
  WDeviceHandle context = GetHandle();
  return context ? ::GetDeviceCaps(context, index) : 0;
}

// Where the system type is 3 every value passes, even null with nullIsValid false. Elsewhere a
// device context is recognised by having a current pen, for which GetCurrentObject returns null
// when the handle is no context.
WBool WInfoCanvas::IsValidHandle(WDeviceHandle handle, WBool nullIsValid) {
  if (VxOSType() == 3) return true;
  if (!handle) return nullIsValid;
  return ::GetCurrentObject(handle, OBJ_PEN) != nullptr;
}

// ---- WCanvas ---------------------------------------------------------------------------

WCanvas::WCanvas() {}

WCanvas::WCanvas(WDeviceHandle handle, WBool autoDestroy) { WCanvas::Create(handle, autoDestroy); }

WCanvas::WCanvas(const char* driver, const char* device, const void* deviceMode) {
  WCanvas::Create(driver, device, deviceMode);
}

WCanvas::WCanvas(const WCanvas& other, WBool compatible) : WInfoCanvas() {
  WCanvas::Create(other, compatible);
}

// Drops the share here; the base destructor then finds no reference and does nothing.
WCanvas::~WCanvas() { WInfoCanvas::Clear(); }

// Goes straight to the base Create, so assigning an empty canvas empties this one, whereas
// WCanvas::Create(other, false) refuses such a source and leaves this canvas as it was.
WCanvas& WCanvas::operator=(const WCanvas& other) {
  WInfoCanvas::Create(other);
  return *this;
}

WBool WCanvas::Create(WDeviceHandle handle, WBool autoDestroy) {
  W_TRACE_SCOPE("WBool WCanvas::Create(WDeviceHandle, WBool)");
  WBool created = WInfoCanvas::Create(handle, autoDestroy);
  // The initial objects must be read before anything is selected through the canvas, or a reset
  // would bring back the wrong ones.
  if (created) _reference->StoreDefaults();
  return created;
}

WBool WCanvas::Create(const char* driver, const char* device, const void* deviceMode) {
  W_TRACE_SCOPE("WBool WCanvas::Create(const char*, const char*, const void*)");
  Clear();
  _reference = WCanvasReference::Allocate();
  if (!_reference) return false;
  _reference->deviceContext =
      ::CreateDCA(driver, device, nullptr, static_cast<const DEVMODEA*>(deviceMode));
  _reference->ownsContext = true;
  if (!_reference->deviceContext) return false;
  _reference->StoreDefaults();
  return true;
}

// With compatible false the two canvases share one context. With compatible true this canvas gets
// its own memory context, which starts with a 1 by 1 monochrome bitmap, so a bitmap has to be
// selected before useful drawing.
WBool WCanvas::Create(const WCanvas& other, WBool compatible) {
  W_TRACE_SCOPE("WBool WCanvas::Create(const WCanvas&, WBool)");
  if (&other == this || !other.GetHandle()) return false;
  if (!compatible) return WInfoCanvas::Create(other);
  return Create(::CreateCompatibleDC(other.GetHandle()), true);
}

// ---- selection forwarders --------------------------------------------------------------

WBool WCanvas::SetPalette(const WPalette& palette, WBool forceBackground) {
  return _reference ? _reference->SetPalette(palette, forceBackground) : false;
}
WBool WCanvas::SetBrush(const WBrush& brush) {
  return _reference ? _reference->SetBrush(brush) : false;
}
WBool WCanvas::SetFont(const WFont& font) { return _reference ? _reference->SetFont(font) : false; }
WBool WCanvas::SetPen(const WPen& pen) { return _reference ? _reference->SetPen(pen) : false; }
WBool WCanvas::SetBitmap(const WBitmap& bitmap) {
  return _reference ? _reference->SetBitmap(bitmap) : false;
}
WPalette WCanvas::GetPalette() const { return _reference ? _reference->GetPalette() : WPalette(); }
WBrush WCanvas::GetBrush() const { return _reference ? _reference->GetBrush() : WBrush(); }
WPen WCanvas::GetPen() const { return _reference ? _reference->GetPen() : WPen(); }
WFont WCanvas::GetFont() const { return _reference ? _reference->GetFont() : WFont(WFSNone); }
WBitmap WCanvas::GetBitmap() const { return _reference ? _reference->GetBitmap() : WBitmap(); }
// The 0 for an empty canvas is also the failure value of Save, and Restore(0) returns false
// without touching the context, so the result can be passed on unchecked.
WInt WCanvas::Save() { return _reference ? _reference->Save() : 0; }
WBool WCanvas::Restore(WInt level) { return _reference ? _reference->Restore(level) : false; }
WBool WCanvas::Reset(WBool all) { return _reference ? _reference->Reset(all) : false; }
WBool WCanvas::UpdateColors() { return _reference ? _reference->UpdateColors() : false; }
// The -1 equals what a failed RealizePalette gives after the cast in the shared reference, so
// callers test one value for both cases.
WInt WCanvas::RealizePalette() { return _reference ? _reference->RealizePalette() : -1; }
WBool WCanvas::SetPolygonFillMode(WPolygonFillMode mode) {
  return _reference ? _reference->SetPolygonFillMode(mode) : false;
}
// Answers from the value remembered in the shared reference, not from the context; -1 means there
// is no reference.
WPolygonFillMode WCanvas::GetPolygonFillMode() const {
  return _reference ? _reference->polygonFillMode : -1;
}

// ---- WDisplayCanvas --------------------------------------------------------------------

WDisplayCanvas::WDisplayCanvas() : _window(nullptr) {}

WDisplayCanvas::WDisplayCanvas(const WDisplayCanvas& other) : WCanvas(), _window(nullptr) {
  WDisplayCanvas::Create(other);
}

WDisplayCanvas::WDisplayCanvas(WDeviceHandle handle, WBool autoDestroy, const WWindow* window)
    : WCanvas(handle, autoDestroy), _window(window) {}

WDisplayCanvas::WDisplayCanvas(const char* driver, const char* device, const void* deviceMode)
    : WCanvas(driver, device, deviceMode), _window(nullptr) {}

WDisplayCanvas::WDisplayCanvas(const WWindow* window, WBool paint, WBool wholeWindow)
    : _window(nullptr) {
  WDisplayCanvas::Create(window, paint, wholeWindow);
}

// The qualified call clears the window along with the share before the base destructors run.
WDisplayCanvas::~WDisplayCanvas() { WDisplayCanvas::Clear(); }

WDisplayCanvas& WDisplayCanvas::operator=(const WDisplayCanvas& other) {
  WDisplayCanvas::Create(other);
  return *this;
}

void WDisplayCanvas::Clear() {
  WCanvas::Clear();
  _window = nullptr;
}

WBool WDisplayCanvas::Create(WDeviceHandle handle, WBool autoDestroy, const WWindow* window) {
  W_TRACE_SCOPE("WBool WDisplayCanvas::Create(WDeviceHandle, WBool, const WWindow*)");
  // WCanvas::Create clears the canvas (and its window) first; the window is stored after.
  WBool created = WCanvas::Create(handle, autoDestroy);
  _window = window;
  return created;
}

// The window is taken over only on success. A source without a context gives false and leaves both
// the context and the window of this canvas in place.
WBool WDisplayCanvas::Create(const WDisplayCanvas& other) {
  W_TRACE_SCOPE("WBool WDisplayCanvas::Create(const WDisplayCanvas&)");
  if (&other == this) return false;
  WBool created = WCanvas::Create(other, false);
  if (created) _window = other._window;
  return created;
}

// Gets the context by one of three calls and records which release it needs: BeginPaint is paired
// with EndPaint, while GetWindowDC and GetDC are paired with ReleaseDC. Paint wins when both flags
// are set. The window pointer is stored, not owned.
WBool WDisplayCanvas::Create(const WWindow* window, WBool paint, WBool wholeWindow) {
  W_TRACE_SCOPE("WBool WDisplayCanvas::Create(const WWindow*, WBool, WBool)");
  Clear();
  _reference = WCanvasReference::Allocate();
  if (!_reference || !window) return false;
  _window = window;
  WWindowHandle handle = window->GetHandle();
  _reference->window = handle;
  _reference->ownsContext = true;
  _reference->fromBeginPaint = false;
  if (paint) {
    // The paint record is kept in the shared reference because EndPaint needs the same one, and
    // that call comes only when the last canvas sharing the context lets go.
    _reference->deviceContext = ::BeginPaint(handle, &_reference->paintRecord);
    _reference->fromBeginPaint = true;
  } else if (wholeWindow) {
    _reference->deviceContext = ::GetWindowDC(handle);
  } else {
    _reference->deviceContext = ::GetDC(handle);
  }
  _reference->StoreDefaults();
  return _reference->deviceContext != nullptr;
}

// ---- WPrinterCanvas --------------------------------------------------------------------

WPrinterCanvas::WPrinterCanvas() : _pageOpen(false), _document(0), _pageCount(0) {}

WPrinterCanvas::WPrinterCanvas(const WPrinterCanvas& other)
    : WCanvas(), _pageOpen(false), _document(0), _pageCount(0) {
  WPrinterCanvas::Create(other);
}

WPrinterCanvas::WPrinterCanvas(WDeviceHandle handle, WBool autoDestroy)
    : WCanvas(handle, autoDestroy), _pageOpen(false), _document(0), _pageCount(0) {}

WPrinterCanvas::WPrinterCanvas(const char* driver, const char* device, const void* deviceMode)
    : WCanvas(driver, device, deviceMode), _pageOpen(false), _document(0), _pageCount(0) {}

WPrinterCanvas::WPrinterCanvas(const WPrinterData& data)
    : _pageOpen(false), _document(0), _pageCount(0) {
  WPrinterCanvas::Create(data);
}

// The job has to be settled here, since the base destructors know nothing of it and would just
// drop the context.
WPrinterCanvas::~WPrinterCanvas() { WPrinterCanvas::Clear(); }

WPrinterCanvas& WPrinterCanvas::operator=(const WPrinterCanvas& other) {
  WPrinterCanvas::Create(other);
  return *this;
}

// The print job belongs to the context's shared record, not to a canvas: a canvas holds it while
// its job number is the one open there (copies made during it hold it too; job numbers are not
// reused). Whatever ends the job leaves every copy holding nothing, and the last holder to let
// go ends an open page and the document, whoever else (an older copy, a font made for the
// canvas, a plain canvas copy) still shares the context.
WCanvasReference* WPrinterCanvas::OpenJob() const {
  return _document > 0 && _reference && _reference->document == _document ? _reference : nullptr;
}

// Brings the local job fields in line with the shared reference and returns it, or null when this
// canvas holds no job. If two copies hold job 7 and one ends it, the shared number becomes 0; the
// other copy's next call sees 7 against 0 and clears its own number, page flag and count.
WCanvasReference* WPrinterCanvas::HeldJob() {
  WCanvasReference* job = OpenJob();
  if (!job) _document = 0;
  _pageOpen = job && job->pageOpen;
  _pageCount = job ? job->pageCount : 0;
  return job;
}

// Gives up this canvas's hold without telling the printer. With two holders the count goes from 2
// to 1 and the job stays open; from 1 to 0 the shared job fields are cleared.
void WPrinterCanvas::ReleaseDocument() {
  WCanvasReference* job = HeldJob();
  if (job && --job->documentHolders <= 0) job->ForgetDocument();
  _document = 0;
  _pageOpen = false;
  _pageCount = 0;
}

void WPrinterCanvas::EndSharedDocument() {
  WCanvasReference* job = HeldJob();
  // Only the last holder ends the document. EndDocument clears the shared fields, so the
  // ReleaseDocument that follows finds no job and just resets the local ones.
  if (job && job->documentHolders <= 1) EndDocument();
  ReleaseDocument();
}

void WPrinterCanvas::Clear() {
  W_TRACE_SCOPE("void WPrinterCanvas::Clear()");
  // The document must end while the reference is still attached, because EndDoc needs its context.
  EndSharedDocument();
  WCanvas::Clear();
}

WBool WPrinterCanvas::Create(WDeviceHandle handle, WBool autoDestroy) {
  W_TRACE_SCOPE("WBool WPrinterCanvas::Create(WDeviceHandle, WBool)");
  return WCanvas::Create(handle, autoDestroy);
}

// Makes this canvas a further holder of the source's job. A source without a context is refused
// before anything changes, so the current job survives that failure.
WBool WPrinterCanvas::Create(const WPrinterCanvas& other) {
  W_TRACE_SCOPE("WBool WPrinterCanvas::Create(const WPrinterCanvas&)");
  if (&other == this) return false;
  if (!other.GetHandle()) return false;
  WCanvasReference* job = HeldJob();
  // When both already hold the same job, this canvas is counted once and stays so; counting it
  // again would leave a holder that never lets go.
  const WBool sameJob = job && other.OpenJob() == job;
  // The old job needs the old context, so it is settled before the share is replaced.
  if (!sameJob) EndSharedDocument();
  WBool created = WCanvas::Create(other, false);
  if (!sameJob && (job = other.OpenJob()) != nullptr) {
    _document = job->document;
    ++job->documentHolders;
  }
  HeldJob();
  return created;
}

WBool WPrinterCanvas::Create(const WPrinterData& data) {
  W_TRACE_SCOPE("WBool WPrinterCanvas::Create(const WPrinterData&)");
  WGlobalMemory* block = data.deviceMode;
  const void* deviceMode = nullptr;
  // The mode pointer is good only while the block is locked, so the unlock waits until the context
  // exists. Without a block the driver's default settings apply.
  if (block && block->Lock()) deviceMode = block->pointer;
  WString driver = data.GetDriverName();
  WString device = data.GetDeviceName();
  WBool created = Create(driver.GetAnsiText(), device.GetAnsiText(), deviceMode);
  if (deviceMode) block->Unlock();
  return created;
}

WBool WPrinterCanvas::StartDocument(const WChar* name, const WChar* output) {
  W_TRACE_SCOPE("WBool WPrinterCanvas::StartDocument(const WChar*, const WChar*)");
  if (!name) name = "Document";
  // An open document is ended here even if other copies hold it too; they find out at their next
  // HeldJob.
  if (HeldJob()) EndDocument();
  ReleaseDocument();
  WDeviceHandle context = GetHandle();
  if (context) {
    DOCINFOA info = {};
    info.cbSize = sizeof(DOCINFOA);
    info.lpszDocName = name;
    info.lpszOutput = output;
    int job = ::StartDocA(context, &info);
    if (job > 0) {
      // Clears the page flag and page count left in the shared reference before the new job is
      // entered with this canvas as its one holder.
      _reference->ForgetDocument();
      _reference->document = job;
      _reference->documentHolders = 1;
      _reference->unabortedJob = false;
      _document = job;
    } else if (_reference->unabortedJob) {
      WError::SetLastError(WErrorPrintJobNotAborted);
    }
  }
  return _document > 0;
}

WBool WPrinterCanvas::StartPage(WBool keepState) {
  W_TRACE_SCOPE("WBool WPrinterCanvas::StartPage(WBool)");
  WCanvasReference* job = HeldJob();
  if (!job) return false;
  if (job->pageOpen) EndPage();
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  // StartPage resets the context's attributes on some Windows systems; saving and restoring around
  // it carries the selected objects over to the new page.
  WInt saved = keepState ? Save() : 0;
  int started = ::StartPage(context);
  if (keepState) Restore(saved);
  if (started > 0) {
    // Only a page that really started is marked open and counted, so EndDocument does not end one
    // that failed.
    job->pageOpen = true;
    ++job->pageCount;
  }
  HeldJob();
  return started > 0;
}

WBool WPrinterCanvas::EndPage() {
  W_TRACE_SCOPE("WBool WPrinterCanvas::EndPage()");
  // The flag is dropped whatever the system answers, so a failed EndPage is not repeated by
  // StartPage or EndDocument. Without a held job the call still goes to the context.
  if (WCanvasReference* job = HeldJob()) job->pageOpen = false;
  _pageOpen = false;
  WDeviceHandle context = GetHandle();
  return context ? ::EndPage(context) > 0 : false;
}

// Only the document open on the context is ended or aborted: a call without one would end a
// job that is not this canvas's, or print one the system refused to abort.
WBool WPrinterCanvas::EndDocument() {
  W_TRACE_SCOPE("WBool WPrinterCanvas::EndDocument()");
  WCanvasReference* job = HeldJob();
  if (!job) return false;
  if (job->pageOpen) EndPage();
  // The shared fields are cleared before EndDoc, so the document counts as closed for every copy
  // even if EndDoc fails; HeldJob then clears the local fields.
  job->ForgetDocument();
  HeldJob();
  WDeviceHandle context = GetHandle();
  return context ? ::EndDoc(context) > 0 : false;
}

// A job the system refused to abort is forgotten all the same: nothing ends it, so its pages
// never print, and releasing the context drops it.
WBool WPrinterCanvas::AbortDocument() {
  W_TRACE_SCOPE("WBool WPrinterCanvas::AbortDocument()");
  WCanvasReference* job = HeldJob();
  if (!job) return false;
  job->ForgetDocument();
  HeldJob();
  WDeviceHandle context = GetHandle();
  if (!context) return false;
  WBool aborted = ::AbortDoc(context) > 0;
  // Remembered so that a later StartDocument that fails on this context can report the refused
  // abort as the reason.
  job->unabortedJob = !aborted;
  return aborted;
}
