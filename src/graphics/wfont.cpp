// Fonts: stock fonts, shared font records with copy on update, measurement and conversions.
#include <limits.h>
#include <string.h>

#include <new>
#include <vexmol/wfont.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>

#include "app/vxapp.hpp"
#include "graphics/vxfont.hpp"
#include "vxinternal.hpp"

// Implements fonts as light objects that name either a stock font or a counted record, never both;
// with neither, the font is the null font. A record holds the logical font, a canvas for its
// resolution, and a GDI handle that is created on first use. Copies of a font share the record,
// and a setter first gives its font a record of its own through PrepareForUpdate, then marks the
// handle for recreation. Attribute getters on a stock font turn it into a record around the stock
// handle. Sizes are measured on demand and cached, per record or in tables for the stock fonts.
W_CLASS_IMPLEMENT(WFont, WObject)

namespace {

const int kFirstStock = 10;
const int kLastStock = 17;

// Stock handles and measurement caches for the values 10 to 17, filled at start-up.
HGDIOBJ g_stockHandles[kLastStock - kFirstStock + 1];
// A negative entry means not measured yet; zero is a valid cached result.
WInt g_stockWidth[kLastStock - kFirstStock + 1];
WInt g_stockHeight[kLastStock - kFirstStock + 1];

bool IsTableStock(WLong stock) { return stock >= kFirstStock && stock <= kLastStock; }

// Returns null both for values outside the table and for the slot that has no font, so callers
// must expect null.
HGDIOBJ StartupStockHandle(WLong stock) {
  return IsTableStock(stock) ? g_stockHandles[stock - kFirstStock] : nullptr;
}

struct WFontStaticInit {
  WFontStaticInit() {
    // The order must follow the stock values from 10 up, because lookups index by value minus
    // kFirstStock. Value 15 is the stock palette, not a font, so its slot holds -1 and gets a null
    // handle.
    static const int objects[] = {OEM_FIXED_FONT,    ANSI_FIXED_FONT,     ANSI_VAR_FONT,
                                  SYSTEM_FONT,       DEVICE_DEFAULT_FONT, -1,
                                  SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT};
    for (int i = 0; i <= kLastStock - kFirstStock; ++i) {
      g_stockHandles[i] = objects[i] < 0 ? nullptr : ::GetStockObject(objects[i]);
      // Static storage starts at zero, which MeasureStock would take for a finished measurement,
      // so both caches need this explicit -1.
      g_stockWidth[i] = -1;
      g_stockHeight[i] = -1;
    }
  }
};
WFontStaticInit g_fontStaticInit VX_INIT_LEVEL(45);
WFont g_nullFont VX_INIT_LEVEL(45)(WFSNone);
WFont g_systemFont VX_INIT_LEVEL(45)(WFSSystem);
WFont g_defaultGUIFont VX_INIT_LEVEL(45)(WFSDefaultGUI);

// A context on the desktop for conversions without a canvas; released by the destructor.
class DesktopContext {
 public:
  explicit DesktopContext(WDeviceHandle given) : _context(given), _window(nullptr) {
    // Only a context obtained here sets _window, and the destructor uses that to leave a context
    // passed in by the caller alone. Get can still return null if GetDC fails.
    if (!_context) {
      _window = ::GetDesktopWindow();
      _context = ::GetDC(_window);
    }
  }
  ~DesktopContext() {
    if (_window && _context) ::ReleaseDC(_window, _context);
  }
  DesktopContext(const DesktopContext&) = delete;
  DesktopContext& operator=(const DesktopContext&) = delete;
  WDeviceHandle Get() const { return _context; }

 private:
  WDeviceHandle _context;
  HWND _window;
};

// The index is not checked here: callers must test IsTableStock first. The slot without a font
// measures as 0 by 0, and that result is cached like any other.
void MeasureStock(WLong stock) {
  int i = stock - kFirstStock;
  if (g_stockWidth[i] >= 0 && g_stockHeight[i] >= 0) return;
  WInt width = 0, height = 0;
  WFont::CalcAverageCharSize(static_cast<WFontHandle>(g_stockHandles[i]), nullptr, &width, &height);
  g_stockWidth[i] = width;
  g_stockHeight[i] = height;
}

}  // namespace

// The names run parallel to the handle table, so a change to one order must be made in both.
const char* VxFontStockName(WLong stock) {
  static const char* const names[] = {"OEMFixed",    "AnsiFixed",     "Ansi",
                                      "System",      "DeviceDefault", "DefaultPalette",
                                      "SystemFixed", "DefaultGUI"};
  return IsTableStock(stock) ? names[stock - kFirstStock] : nullptr;
}

// ---- WFontReference --------------------------------------------------------------------

WFontReference::WFontReference()
    : count(0),
      logicalFont(),
      handle(nullptr),
      ownsHandle(true),
      needsRecreation(true),
      pointSize(0),
      averageWidth(-1),
      characterHeight(-1) {}

// The count starts at zero; the record belongs to nobody until WFont::Hold raises it to one.
// Without a handle the record is marked for recreation, and GetHandle builds the font later.
WFontReference::WFontReference(const LOGFONTA* logFont, WInt points, const WInfoCanvas* from,
                               WFontHandle font, WBool autoDestroy)
    : count(0),
      logicalFont(),
      handle(font),
      ownsHandle(autoDestroy),
      needsRecreation(font == nullptr),
      pointSize(points),
      averageWidth(-1),
      characterHeight(-1) {
  W_TRACE_SCOPE(
      "WFontReference::WFontReference(const LOGFONTA*, WInt, const WInfoCanvas*, WFontHandle, "
      "WBool)");
  if (logFont) logicalFont = *logFont;
  // A caller's LOGFONTA may fill the whole face array, so the last byte is forced to zero to end
  // the string.
  logicalFont.lfFaceName[LF_FACESIZE - 1] = 0;
  if (from) canvas.Create(*from);
}

WFontReference::~WFontReference() {
  W_TRACE_SCOPE("WFontReference::~WFontReference()");
  if (handle && ownsHandle) ::DeleteObject(handle);
  handle = nullptr;
  textualName.Clear();
  canvas.Clear();
  count = 0;
}

// Builds the record in storage from WMemory, so it must be freed through Delete and not with a
// plain delete expression. Returns null when the allocation fails.
WFontReference* WFontReference::New(const LOGFONTA* logFont, WInt points, const WInfoCanvas* from,
                                    WFontHandle font, WBool autoDestroy) {
  void* storage = WMemory::Allocate(sizeof(WFontReference), false);
  if (!storage) return nullptr;
  return new (storage) WFontReference(logFont, points, from, font, autoDestroy);
}

void WFontReference::Delete(WFontReference* record) {
  if (!record) return;
  record->~WFontReference();
  WMemory::Deallocate(record, false);
}

// The copy takes the logical font, point size and canvas but not the handle, so the two records
// never own the same GDI object. The textual name and measured sizes are not carried over either.
WFontReference* WFontReference::CopyFontReference() const {
  W_TRACE_SCOPE("WFontReference* WFontReference::CopyFontReference() const");
  return New(&logicalFont, pointSize, &canvas, nullptr, true);
}

// Creates the GDI font lazily, so several setters in a row cost one creation. If creation fails
// the handle stays null, and the next call tries again.
WFontHandle WFontReference::GetHandle() {
  if (handle && !needsRecreation) return handle;
  W_TRACE_SCOPE("WFontHandle WFontReference::GetHandle()");
  // A borrowed handle, such as a stock font, is dropped without being deleted. From here on the
  // record owns the font it made itself.
  if (handle && ownsHandle) ::DeleteObject(handle);
  handle = ::CreateFontIndirectA(&logicalFont);
  ownsHandle = true;
  needsRecreation = false;
  // The old sizes belong to the old handle and must not outlive it.
  averageWidth = -1;
  characterHeight = -1;
  return handle;
}

WString WFontReference::GetFaceName() const {
  WString face;
  face.CreateAnsi(logicalFont.lfFaceName, VxFontFaceLength(logicalFont));
  return face;
}

// Goes through GetHandle, so measuring also creates a pending font. GetHandle resets both sizes,
// which is why the results are stored after the call.
void WFontReference::Measure() {
  WInt width = 0, height = 0;
  WFont::CalcAverageCharSize(GetHandle(), canvas.GetHandle(), &width, &height);
  averageWidth = width;
  characterHeight = height;
}

WInt WFontReference::GetWidth() {
  // A size that came out as zero is measured again on each call and reported as 1, so callers can
  // divide by it.
  if (averageWidth <= 0) Measure();
  return averageWidth == 0 ? 1 : averageWidth;
}

WInt WFontReference::GetHeight() {
  if (characterHeight <= 0) Measure();
  return characterHeight == 0 ? 1 : characterHeight;
}

WString WFontReference::GetName(WBool) const {
  W_TRACE_SCOPE("WString WFontReference::GetName(WBool) const");
  // A font created from a name gives back that exact text until an update clears it. Otherwise the
  // name is written from the logical font, and the parameter has no effect.
  if (!textualName.GetEmpty()) return textualName;
  char text[VX_FONT_NAME_MAX];
  VxFontWriteName(logicalFont, pointSize, canvas.GetHandle(), text, sizeof(text));
  WString name;
  name.CreateAnsi(text, static_cast<WULong>(-1));
  return name;
}

// ---- WFont: creation -------------------------------------------------------------------

WFont::WFont(WFStockFont stock) : _stock(WFSNone), _reference(nullptr) { Create(stock); }

WFont::WFont(const char* name, const WInfoCanvas* canvas) : _stock(WFSNone), _reference(nullptr) {
  Create(name, canvas);
}

WFont::WFont(const WString& name, const WInfoCanvas* canvas)
    : _stock(WFSNone), _reference(nullptr) {
  Create(name, canvas);
}

WFont::WFont(const WFont& other) : WObject(other), _stock(WFSNone), _reference(nullptr) {
  Create(other);
}

WFont::WFont(WFontHandle handle, WBool autoDestroy) : _stock(WFSNone), _reference(nullptr) {
  Create(handle, autoDestroy);
}

WFont::WFont(const LOGFONTA* logFont, WInt pointSize, const WInfoCanvas* canvas)
    : _stock(WFSNone), _reference(nullptr) {
  Create(logFont, pointSize, canvas);
}

WFont::WFont(const WString& face, WInt pointSize, const WInfoCanvas* canvas, WInt height,
             WInt width, WInt escapement, WInt orientation, WFBoldType weight, WBool italic,
             WBool underline, WBool strikeOut, WFCharSetType charSet, WFOutPrecType outPrecision,
             WFClipPrecType clipPrecision, WFQualityType quality, WFPitchType pitch,
             WFFamilyType family)
    : _stock(WFSNone), _reference(nullptr) {
  Create(face, pointSize, canvas, height, width, escapement, orientation, weight, italic, underline,
         strikeOut, charSet, outPrecision, clipPrecision, quality, pitch, family);
}

WFont::~WFont() { Clear(); }

WFont& WFont::operator=(const WFont& other) {
  Create(other);
  return *this;
}

// Only for a font that holds no record: the old pointer is overwritten without lowering its count.
// Callers run Clear first.
void WFont::Hold(WFontReference* record) {
  _reference = record;
  if (record) ++record->count;
}

// Leaves the null font and gives up one count. The members are emptied before the count drops, so
// code reached from the release finds nothing left to free here.
WBool WFont::Clear() {
  W_TRACE_SCOPE("WBool WFont::Clear()");
  WFontReference* record = _reference;
  _reference = nullptr;
  _stock = WFSNone;
  if (!record) return true;
  if (--record->count <= 0) {
    WFontReference::Delete(record);
  } else {
    // The copies left may be those a canvas keeps of a font made for itself.
    WCanvasReference::ReleaseHeldThrough(record->canvas);
  }
  return true;
}

// Stores only the stock value; the handle is looked up when GetHandle is called.
WBool WFont::Create(WFStockFont stock) {
  W_TRACE_SCOPE("WBool WFont::Create(WFStockFont)");
  Clear();
  _stock = stock;
  return true;
}

// Copies share the record, and no GDI font is made. Two fonts already on the same record return
// early, so neither count nor record is touched.
WBool WFont::Create(const WFont& other) {
  W_TRACE_SCOPE("WBool WFont::Create(const WFont&)");
  if (&other == this) return true;
  if (other._reference && other._reference == _reference) return true;
  WFStockFont stock = other._stock;
  WFontReference* record = other._reference;
  if (record) ++record->count;  // held across Clear, in case this font holds the last count
  Clear();
  _stock = stock;
  _reference = record;
  return true;
}

// With autoDestroy the record deletes the handle when its last font lets go; without it the caller
// must keep the handle alive. A false return means no record took the handle over, so it still
// belongs to the caller. A null handle gives the null font and counts as success.
WBool WFont::Create(WFontHandle handle, WBool autoDestroy) {
  W_TRACE_SCOPE("WBool WFont::Create(WFontHandle, WBool)");
  Clear();
  if (!handle) return true;
  LOGFONTA logFont;
  if (!LogFontFromHandle(handle, &logFont)) return false;
  WFontReference* record = WFontReference::New(&logFont, 0, nullptr, handle, autoDestroy);
  if (!record) return false;
  Hold(record);
  return true;
}

WBool WFont::Create(const LOGFONTA* logFont, WInt pointSize, const WInfoCanvas* canvas) {
  W_TRACE_SCOPE("WBool WFont::Create(const LOGFONTA*, WInt, const WInfoCanvas*)");
  Clear();
  if (!logFont) return false;
  WFontReference* record = WFontReference::New(logFont, pointSize, canvas, nullptr, true);
  if (!record) return false;
  Hold(record);
  return true;
}

// The old content is cleared before the name is parsed, so a failure leaves the null font, not the
// earlier one.
WBool WFont::Create(const char* name, const WInfoCanvas* canvas) {
  W_TRACE_SCOPE("WBool WFont::Create(const char*, const WInfoCanvas*)");
  Clear();
  if (!name) return false;
  LOGFONTA logFont;
  WFStockFont stock = WFSNone;
  WInt pointSize = 0;
  if (!ParseName(name, &logFont, &stock, &pointSize, canvas ? canvas->GetHandle() : nullptr))
    return false;
  // A name that stands for a stock font needs no record; the stock value says it all.
  if (stock != WFSNone) {
    _stock = stock;
    return true;
  }
  WFontReference* record = WFontReference::New(&logFont, pointSize, canvas, nullptr, true);
  if (!record) return false;
  // Keeps the text as written so that GetName can return it unchanged.
  record->textualName.CreateAnsi(name, static_cast<WULong>(-1));
  Hold(record);
  return true;
}

WBool WFont::Create(const WString& name, const WInfoCanvas* canvas) {
  if (name.GetEmpty()) {
    Clear();
    return false;
  }
  return Create(name.GetAnsiText(), canvas);
}

// Fills a LOGFONTA from the separate values and passes it to the LOGFONTA variant. A point size
// other than zero takes precedence over the height argument, which is then ignored.
WBool WFont::Create(const WString& face, WInt pointSize, const WInfoCanvas* canvas, WInt height,
                    WInt width, WInt escapement, WInt orientation, WFBoldType weight, WBool italic,
                    WBool underline, WBool strikeOut, WFCharSetType charSet,
                    WFOutPrecType outPrecision, WFClipPrecType clipPrecision, WFQualityType quality,
                    WFPitchType pitch, WFFamilyType family) {
  W_TRACE_SCOPE("WBool WFont::Create(const WString&, WInt, const WInfoCanvas*, ...)");
  LOGFONTA logFont = {};
  logFont.lfHeight =
      pointSize != 0 ? PointsToHeight(pointSize, canvas ? canvas->GetHandle() : nullptr) : height;
  logFont.lfWidth = width;
  logFont.lfEscapement = escapement;
  logFont.lfOrientation = orientation;
  logFont.lfWeight = weight;
  logFont.lfItalic = italic ? 1 : 0;
  logFont.lfUnderline = underline ? 1 : 0;
  logFont.lfStrikeOut = strikeOut ? 1 : 0;
  logFont.lfCharSet = static_cast<BYTE>(charSet);
  logFont.lfOutPrecision = static_cast<BYTE>(outPrecision);
  logFont.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  logFont.lfQuality = static_cast<BYTE>(quality);
  // Pitch sits in the low bits and family in the high four, so one byte holds both.
  logFont.lfPitchAndFamily = static_cast<BYTE>(pitch | family);
  // The structure was zeroed above, so copying at most LF_FACESIZE - 1 characters always leaves a
  // terminating zero.
  strncpy(logFont.lfFaceName, face.GetAnsiText(), LF_FACESIZE - 1);
  return Create(&logFont, 0, canvas);
}

WBool WFont::SetName(const char* name) { return Create(name, nullptr); }

// ---- WFont: handles and names ----------------------------------------------------------

WFontHandle WFont::GetHandle(WBool systemIfNull) const {
  // A record wins over the stock value, and this call may create its GDI font.
  if (_reference) return _reference->GetHandle();
  // The default GUI font is chosen here by system type, ahead of the table lookup, which would
  // give DEFAULT_GUI_FONT in every case.
  if (_stock == WFSDefaultGUI)
    return static_cast<WFontHandle>(
        ::GetStockObject(VxOSType() == 2 ? DEFAULT_GUI_FONT : SYSTEM_FONT));
  if (IsTableStock(_stock)) return static_cast<WFontHandle>(StartupStockHandle(_stock));
  // Only the null font falls back to the system font, and only on request. GetValid passes false
  // so that the null font counts as invalid.
  if (_stock == WFSNone && systemIfNull)
    return static_cast<WFontHandle>(StartupStockHandle(WFSSystem));
  return nullptr;
}

WBool WFont::GetValid() const { return GetHandle(false) != nullptr; }

WBool WFont::GetStock() const { return !_reference && _stock != WFSNone; }

WString WFont::GetFaceName() const {
  if (_reference) return _reference->GetFaceName();
  WString face;
  // For a stock font this is the name from the stock table, not the typeface that Windows uses for
  // it.
  if (const char* name = VxFontStockName(_stock)) face.CreateAnsi(name, static_cast<WULong>(-1));
  return face;
}

WBool WFont::SetFaceName(const WString& face) {
  W_TRACE_SCOPE("WBool WFont::SetFaceName(const WString&)");
  if (face.GetNull()) return false;
  if (!PrepareForUpdate()) return false;
  // Clearing the whole array first removes the tail of a longer old name and provides the final
  // zero, since strncpy is limited to one character less than the array.
  memset(_reference->logicalFont.lfFaceName, 0, LF_FACESIZE);
  strncpy(_reference->logicalFont.lfFaceName, face.GetAnsiText(), LF_FACESIZE - 1);
  return true;
}

WString WFont::GetName(WBool full) const {
  if (_reference) return _reference->GetName(full);
  WString name;
  if (const char* stock = VxFontStockName(_stock)) name.CreateAnsi(stock, static_cast<WULong>(-1));
  return name;
}

WBool WFont::CopyToLogicalFont(LOGFONTA* out) const {
  // Unlike the attribute getters, this does not convert a stock font, so it returns false for one
  // and leaves the output untouched.
  if (!out || !_reference) return false;
  *out = _reference->logicalFont;
  return true;
}

// Gives a stock font a record that borrows the stock handle, so its attributes can be read. This
// changes the object despite the const: afterwards GetStock returns false. The null font stays as
// it is and yields false.
WBool WFont::PrepareForRead() const {
  if (_reference) return _reference->GetHandle() != nullptr;
  if (_stock == WFSNone) return false;
  WFont* self = const_cast<WFont*>(this);
  return self->Create(static_cast<WFontHandle>(StartupStockHandle(_stock)), false);
}

// Every setter must call this first and stop on false. It replaces the record, so fonts that
// shared the old one keep their look, and any pointer or reference into the old logical font must
// not be used afterwards.
WBool WFont::PrepareForUpdate() const {
  W_TRACE_SCOPE("WBool WFont::PrepareForUpdate() const");
  WFont* self = const_cast<WFont*>(this);
  if (_reference && _reference->count >= 1) {
    // The copy is made before Clear, so a failed allocation leaves the font unchanged.
    WFontReference* copy = _reference->CopyFontReference();
    if (!copy) return false;
    self->Clear();
    self->Hold(copy);
  } else if (_stock != WFSNone) {
    self->Create(static_cast<WFontHandle>(StartupStockHandle(_stock)), false);
    // Create reports success for a null stock handle without making a record, so the record itself
    // has to be tested.
    if (!_reference) return false;
  } else if (!_reference) {
    return false;
  }
  // The next GetHandle builds a font from the changed values. A stock handle is only borrowed, so
  // it is replaced then and not deleted.
  _reference->needsRecreation = true;
  _reference->textualName.Clear();
  return true;
}

// The pointer belongs to the record and lasts only until this font is changed or cleared. Null
// means there is no record to read, and each getter then returns its own default.
LOGFONTA* WFont::ReadLogFont() const {
  PrepareForRead();
  return _reference ? &_reference->logicalFont : nullptr;
}

// ---- WFont: attributes -----------------------------------------------------------------

WBool WFont::GetBold() const {
  const LOGFONTA* lf = ReadLogFont();
  // Any weight from FW_BOLD up counts as bold, so a heavier font also answers true, while SetBold
  // writes exactly FW_BOLD or FW_NORMAL.
  return lf ? lf->lfWeight >= FW_BOLD : false;
}
WLong WFont::GetWeight() const {
  const LOGFONTA* lf = ReadLogFont();
  return lf ? lf->lfWeight : FW_NORMAL;
}
WBool WFont::GetItalic() const {
  const LOGFONTA* lf = ReadLogFont();
  return lf ? lf->lfItalic != 0 : false;
}
WBool WFont::GetUnderline() const {
  const LOGFONTA* lf = ReadLogFont();
  return lf ? lf->lfUnderline != 0 : false;
}
WBool WFont::GetStrikeOut() const {
  const LOGFONTA* lf = ReadLogFont();
  return lf ? lf->lfStrikeOut != 0 : false;
}
WFCharSetType WFont::GetCharacterSet() const {
  const LOGFONTA* lf = ReadLogFont();
  return static_cast<WFCharSetType>(lf ? lf->lfCharSet : DEFAULT_CHARSET);
}
WFOutPrecType WFont::GetOutputPrecision() const {
  const LOGFONTA* lf = ReadLogFont();
  return static_cast<WFOutPrecType>(lf ? lf->lfOutPrecision : 0);
}
WFClipPrecType WFont::GetClipPrecision() const {
  const LOGFONTA* lf = ReadLogFont();
  return static_cast<WFClipPrecType>(lf ? lf->lfClipPrecision : 0);
}
WFQualityType WFont::GetQuality() const {
  const LOGFONTA* lf = ReadLogFont();
  return static_cast<WFQualityType>(lf ? lf->lfQuality : 0);
}
WFFamilyType WFont::GetFamily() const {
  const LOGFONTA* lf = ReadLogFont();
  // Family is the high four bits of the shared byte and pitch the low four; the setters keep the
  // other half when they write one.
  return static_cast<WFFamilyType>(lf ? lf->lfPitchAndFamily & 0xF0 : 0);
}
WFPitchType WFont::GetPitch() const {
  const LOGFONTA* lf = ReadLogFont();
  return static_cast<WFPitchType>(lf ? lf->lfPitchAndFamily & 0x0F : 0);
}
WInt WFont::GetPointSize() const {
  const LOGFONTA* lf = ReadLogFont();
  if (!lf) return -1;
  // A logical font implies a record, so _reference is not null here. The result is derived from
  // the height and the canvas resolution, not from the stored pointSize.
  return HeightToPoints(lf->lfHeight, _reference->canvas.GetHandle());
}

WBool WFont::SetBold(WBool bold) {
  if (!PrepareForUpdate()) return false;
  _reference->logicalFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  return true;
}
WBool WFont::SetWeight(WLong weight) {
  if (!PrepareForUpdate()) return false;
  _reference->logicalFont.lfWeight = weight;
  return true;
}
WBool WFont::SetItalic(WBool italic) {
  if (!PrepareForUpdate()) return false;
  _reference->logicalFont.lfItalic = italic ? 1 : 0;
  return true;
}
WBool WFont::SetUnderline(WBool underline) {
  if (!PrepareForUpdate()) return false;
  _reference->logicalFont.lfUnderline = underline ? 1 : 0;
  return true;
}
WBool WFont::SetStrikeOut(WBool strikeOut) {
  if (!PrepareForUpdate()) return false;
  _reference->logicalFont.lfStrikeOut = strikeOut ? 1 : 0;
  return true;
}
WBool WFont::SetCharacterSet(WFCharSetType charSet) {
  if (!PrepareForUpdate()) return false;
  _reference->logicalFont.lfCharSet = static_cast<BYTE>(charSet);
  return true;
}
WBool WFont::SetOutputPrecision(WFOutPrecType precision) {
  if (!PrepareForUpdate()) return false;
  _reference->logicalFont.lfOutPrecision = static_cast<BYTE>(precision);
  return true;
}
WBool WFont::SetClipPrecision(WFClipPrecType precision) {
  if (!PrepareForUpdate()) return false;
  _reference->logicalFont.lfClipPrecision = static_cast<BYTE>(precision);
  return true;
}
WBool WFont::SetQuality(WFQualityType quality) {
  if (!PrepareForUpdate()) return false;
  _reference->logicalFont.lfQuality = static_cast<BYTE>(quality);
  return true;
}
WBool WFont::SetFamily(WFFamilyType family) {
  if (!PrepareForUpdate()) return false;
  // The reference must be taken after PrepareForUpdate, which puts a new record in place of the
  // old one.
  BYTE& bits = _reference->logicalFont.lfPitchAndFamily;
  bits = static_cast<BYTE>((family & 0xF0) | (bits & 0x0F));
  return true;
}
WBool WFont::SetPitch(WFPitchType pitch) {
  if (!PrepareForUpdate()) return false;
  BYTE& bits = _reference->logicalFont.lfPitchAndFamily;
  bits = static_cast<BYTE>((pitch & 0x0F) | (bits & 0xF0));
  return true;
}
WBool WFont::SetPointSize(WInt points) {
  if (!PrepareForUpdate()) return false;
  // The height is computed for the resolution of the record's own canvas, or of the desktop if
  // that canvas has no handle.
  _reference->logicalFont.lfHeight = PointsToHeight(points, _reference->canvas.GetHandle());
  // The written name leads with the point size: keep it in step with the height.
  _reference->pointSize = points;
  return true;
}

// ---- WFont: measurement ----------------------------------------------------------------

WInt WFont::GetWidth() const {
  if (_reference) return _reference->GetWidth();
  // The null font has no table entry and reports 0, which the unit conversions below rely on.
  // Records, by contrast, report at least 1.
  if (!IsTableStock(_stock)) return 0;
  MeasureStock(_stock);
  return g_stockWidth[_stock - kFirstStock];
}

WInt WFont::GetHeight() const {
  if (_reference) return _reference->GetHeight();
  if (!IsTableStock(_stock)) return 0;
  MeasureStock(_stock);
  return g_stockHeight[_stock - kFirstStock];
}

WLong WFont::HorizDUToPixel(WLong units) const {
  // A horizontal dialog unit is a quarter of the average character width: with a width of 7, 10
  // units give 17.5 and round to 18 pixels.
  return RoundToLong(static_cast<double>(units) * GetWidth() * 0.25);
}

WLong WFont::VertDUToPixel(WLong units) const {
  // A vertical dialog unit is an eighth of the character height: with a height of 16, 5 units make
  // 10 pixels.
  return RoundToLong(static_cast<double>(units) * GetHeight() * 0.125);
}

// A font without a size (the null font) converts every pixel count to 0 units.
WLong WFont::PixelToHorizDU(WLong pixels) const {
  WInt width = GetWidth();
  // Multiplying as double avoids integer overflow for large counts. With a width of 7, 18 pixels
  // give 10.29 and round to 10 units.
  return width ? RoundToLong(static_cast<double>(pixels) * 4 / width) : 0;
}

WLong WFont::PixelToVertDU(WLong pixels) const {
  WInt height = GetHeight();
  return height ? RoundToLong(static_cast<double>(pixels) * 8 / height) : 0;
}

WLong WFont::RoundToLong(double value) {
  // Converting a double that does not fit into the integer type is undefined, so values at or
  // beyond the limits are clamped before the cast.
  if (value >= 2147483647.0) return LONG_MAX;
  if (value <= -2147483648.0) return LONG_MIN;
  WLong whole = static_cast<WLong>(value);
  double rest = value - whole;
  // The cast cuts toward zero, and these two tests are not symmetric: exact halves go up. So 2.5
  // becomes 3, -2.5 becomes -2 and -2.6 becomes -3.
  if (rest >= 0.5) ++whole;
  if (rest < -0.5) --whole;
  return whole;
}

// Measures by selecting the font into a context. Both results stay 0 when there is no font, no
// context can be made, or the metrics calls fail. Either output pointer may be null.
void WFont::CalcAverageCharSize(WFontHandle font, WDeviceHandle context, WInt* width,
                                WInt* height) {
  W_TRACE_SCOPE("void WFont::CalcAverageCharSize(WFontHandle, WDeviceHandle, WInt*, WInt*)");
  WInt w = 0, h = 0;
  HDC made = nullptr;
  if (font) {
    // Only a context created here is kept in made and deleted at the end; one from the caller
    // stays open.
    if (!context) context = made = ::CreateCompatibleDC(nullptr);
    if (context) {
      HGDIOBJ previous = ::SelectObject(context, font);
      TEXTMETRICA metrics;
      if (::GetTextMetricsA(context, &metrics)) h = metrics.tmHeight;
      static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
      SIZE extent = {0, 0};
      BOOL measured = VxOSType() == 3 ? ::GetTextExtentPointA(context, letters, 52, &extent)
                                      : ::GetTextExtentPoint32A(context, letters, 52, &extent);
      // Averages the 52 letters and rounds to the nearest pixel in integers: an extent of 345
      // gives 13 per pair of letters, then (13 + 1) / 2 = 7.
      if (measured) w = (extent.cx / 26 + 1) / 2;
      // The caller's context gets its own font back, and a font must not stay selected in a
      // context when it is deleted later.
      if (previous) ::SelectObject(context, previous);
      if (made) ::DeleteDC(made);
    }
  }
  if (width) *width = w;
  if (height) *height = h;
}

WInt WFont::PointsToHeight(WInt points, WDeviceHandle context) {
  DesktopContext dc(context);
  if (!dc.Get()) return 0;
  // A negative lfHeight asks for character height without internal leading, which is what a point
  // size describes. At 96 dots per inch, 12 points become -16.
  return -::MulDiv(points, ::GetDeviceCaps(dc.Get(), LOGPIXELSY), 72);
}

// The sign of the height is dropped, so cell heights and character heights convert alike. At 96
// dots per inch, -16 gives 12; 13 points become -17 and come back as 13 through rounding.
WInt WFont::HeightToPoints(WInt height, WDeviceHandle context) {
  DesktopContext dc(context);
  if (!dc.Get()) return 0;
  // INT_MIN has no positive counterpart, and negating it would overflow, so it is replaced by
  // INT_MAX.
  WInt magnitude = height == INT_MIN ? INT_MAX : (height < 0 ? -height : height);
  return ::MulDiv(magnitude, 72, ::GetDeviceCaps(dc.Get(), LOGPIXELSY));
}

// ---- WFont: handles --------------------------------------------------------------------

WBool WFont::IsValidHandle(WFontHandle handle, WBool nullIsValid) {
  // A null handle cannot be tested by selection, so the caller decides what it means.
  if (!handle) return nullIsValid;
  HWND desktop = ::GetDesktopWindow();
  // The lock flag lets the context be obtained even while another call has locked updates of the
  // window.
  HDC context = ::GetDCEx(desktop, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  // Without a context no test is possible, and the handle is given the benefit of the doubt.
  if (!context) return true;
  HGDIOBJ previous = ::SelectObject(context, handle);
  // SelectObject returns null or HGDI_ERROR on failure. Only a successful selection changed the
  // context, so only then is there something to put back.
  WBool valid = previous != nullptr && previous != HGDI_ERROR;
  if (valid) ::SelectObject(context, previous);
  ::ReleaseDC(desktop, context);
  ::SetLastError(0);
  return valid;
}

WBool WFont::LogFontFromHandle(WFontHandle handle, LOGFONTA* logFont) {
  W_TRACE_SCOPE("WBool WFont::LogFontFromHandle(WFontHandle, LOGFONTA*)");
  if (!logFont) return false;
  memset(logFont, 0, sizeof(LOGFONTA));
  // GetObjectA normally fills the whole structure. If it returns 0, the description is rebuilt
  // below from what a context reports with the font selected.
  if (::GetObjectA(handle, sizeof(LOGFONTA), logFont) != 0) return true;
  HWND desktop = ::GetDesktopWindow();
  HDC screen = ::GetDC(desktop);
  if (!screen) return false;
  HDC memory = ::CreateCompatibleDC(screen);
  ::ReleaseDC(desktop, screen);
  if (!memory) return false;
  HGDIOBJ previous = ::SelectObject(memory, handle);
  ::GetTextFaceA(memory, LF_FACESIZE, logFont->lfFaceName);
  logFont->lfFaceName[LF_FACESIZE - 1] = 0;
  TEXTMETRICA metrics;
  if (::GetTextMetricsA(memory, &metrics)) {
    // The metrics give the cell height, so the value stays positive here, as LOGFONTA expects for
    // a cell height.
    logFont->lfHeight = metrics.tmHeight;
    logFont->lfWidth = metrics.tmAveCharWidth;
    logFont->lfWeight = metrics.tmWeight;
    logFont->lfItalic = metrics.tmItalic;
    logFont->lfUnderline = metrics.tmUnderlined;
    logFont->lfStrikeOut = metrics.tmStruckOut;
    logFont->lfCharSet = metrics.tmCharSet;
    // In text metrics a set lowest bit means variable pitch, despite the name of its constant,
    // whereas LOGFONTA uses separate pitch values. The bit is translated, and the family bits are
    // kept.
    logFont->lfPitchAndFamily =
        static_cast<BYTE>((metrics.tmPitchAndFamily & 0xF0) |
                          ((metrics.tmPitchAndFamily & 1) ? VARIABLE_PITCH : FIXED_PITCH));
  }
  // The font is taken out of the memory context before that context is deleted, so the handle
  // stays usable for its owner.
  if (previous) ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  return true;
}

// These return references to shared static objects, so a caller who wants to change one should
// work on a copy.
const WFont& WFont::GetNullFont() { return g_nullFont; }
const WFont& WFont::GetSystemFont() { return g_systemFont; }
const WFont& WFont::GetDefaultGUIFont() { return g_defaultGUIFont; }
