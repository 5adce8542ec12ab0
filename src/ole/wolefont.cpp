// WIFont over an IFont of the OLE property library, and WFontDisp over a font's IDispatch.
#include <vexmol/wolefont.hpp>

#include "vxole.hpp"

namespace {

// OleCreateFontIndirect's answer: S_FALSE while the property library is not bound.
HRESULT CreateOleFont(const WOleFontDesc* desc, IFont** font) {
  *font = nullptr;
  FONTDESC fd = {};
  // Without a desc, fd stays unused and the library gets a null descriptor, which leaves the
  // choice of font to it.
  if (desc) {
    fd.cbSizeofstruct = sizeof(FONTDESC);
    // The cast only satisfies the non-const LPOLESTR field; fd lives no longer than this call, so
    // desc has to stay valid just until it returns.
    fd.lpstrName = const_cast<LPOLESTR>(desc->name.GetUnicodeText());
    fd.cySize = desc->size;
    fd.sWeight = desc->weight;
    fd.sCharset = desc->charset;
    fd.fItalic = desc->italic;
    fd.fUnderline = desc->underline;
    fd.fStrikethrough = desc->strikethrough;
  }
  HRESULT hr =
      VxOleCreateFontIndirect(desc ? &fd : nullptr, IID_IFont, reinterpret_cast<void**>(font));
  // S_FALSE passes FAILED as a success, so the test is against S_OK: whatever the code, a caller
  // gets either a font it owns one reference to or null.
  if (hr != S_OK) *font = nullptr;
  return hr;
}

// Drops the HRESULT, so a constructor cannot report why it failed; the wrapper then holds null and
// its methods answer false or 0.
IFont* NewOleFont(const WOleFontDesc* desc) {
  IFont* font = nullptr;
  CreateOleFont(desc, &font);
  return font;
}

}  // namespace

WOleFontDesc::WOleFontDesc()
    : weight(FW_NORMAL),
      charset(DEFAULT_CHARSET),
      italic(false),
      underline(false),
      strikethrough(false) {
  // A CY counts ten-thousandths, so a 12 point font needs int64 = 120000; zero means that no size
  // has been chosen yet.
  size.int64 = 0;
}

WIFont::WIFont() : _font(NewOleFont(nullptr)) {}

WIFont::WIFont(const WOleFontDesc& desc) : _font(NewOleFont(&desc)) {}

// Shares the caller's font: the added reference is this wrapper's own, and the caller still has to
// release its one.
WIFont::WIFont(const _wWPIFont* font) : _font(const_cast<IFont*>(font)) {
  if (_font) _font->AddRef();
}

WIFont::WIFont(const WIFont& other) : _font(other._font) {
  if (_font) _font->AddRef();
}

WIFont::~WIFont() {
  if (_font) _font->Release();
}

// Returns null only for a failure code. S_FALSE from CreateOleFont passes the FAILED test and
// yields a wrapper that holds no font, so a non-null result does not prove that there is one.
WIFont* WIFont::CreateFontA() {
  IFont* font = nullptr;
  if (FAILED(CreateOleFont(nullptr, &font))) return nullptr;
  // The typed null selects the interface constructor, which creates nothing. The default
  // constructor would make a font of its own, and the assignment below would leak it. The new font
  // already carries the reference that the destructor releases, so no AddRef follows.
  WIFont* w = new WIFont(static_cast<const _wWPIFont*>(nullptr));
  w->_font = font;
  return w;
}

WIFont* WIFont::CreateFontIndirectA(const WOleFontDesc& desc) {
  IFont* font = nullptr;
  if (FAILED(CreateOleFont(&desc, &font))) return nullptr;
  WIFont* w = new WIFont(static_cast<const _wWPIFont*>(nullptr));
  w->_font = font;
  return w;
}

WBool WIFont::QueryInterface(const WString& iid, void** out) {
  return VxQueryInterfaceByText(_font, iid, out);
}

WULong WIFont::AddRef() { return _font ? _font->AddRef() : 0; }

WULong WIFont::Release() { return VxReleaseHeld(_font); }

WBool WIFont::get_Name(WString& name) {
  if (!_font) return false;
  BSTR b = nullptr;
  if (SUCCEEDED(_font->get_Name(&b)) && b) {
    // The length comes from the BSTR's own prefix rather than a search for the terminator, and the
    // BSTR is the caller's to free once copied.
    name.CreateUnicode(b, SysStringLen(b));
    SysFreeString(b);
  }
  return true;
}

WBool WIFont::put_Name(const WString& name) {
  if (!_font) return false;
  // put_Name takes an input BSTR, which stays the caller's, so it is freed here whether or not the
  // call succeeds.
  BSTR b = SysAllocString(name.GetUnicodeText());
  HRESULT hr = _font->put_Name(b);
  SysFreeString(b);
  return SUCCEEDED(hr);
}

// Getter and setter for a number. The getter goes through a local of the system type and assigns
// only after success, so a failed call leaves the caller's variable as it was.
#define VX_FONT_VALUE(Name, Type, SysType)                                     \
  WBool WIFont::get_##Name(Type& value) {                                      \
    if (!_font) return false;                                                  \
    SysType v;                                                                 \
    if (FAILED(_font->get_##Name(&v))) return false;                           \
    value = static_cast<Type>(v);                                              \
    return true;                                                               \
  }                                                                            \
  WBool WIFont::put_##Name(Type value) {                                       \
    return _font && SUCCEEDED(_font->put_##Name(static_cast<SysType>(value))); \
  }

// The same pattern for flags, converting between WBool and the int-sized BOOL, where any nonzero
// value counts as true.
#define VX_FONT_FLAG(Name)                                              \
  WBool WIFont::get_##Name(WBool& value) {                              \
    if (!_font) return false;                                           \
    BOOL v = FALSE;                                                     \
    if (FAILED(_font->get_##Name(&v))) return false;                    \
    value = v != 0;                                                     \
    return true;                                                        \
  }                                                                     \
  WBool WIFont::put_##Name(WBool value) {                               \
    return _font && SUCCEEDED(_font->put_##Name(value ? TRUE : FALSE)); \
  }

VX_FONT_FLAG(Bold)
VX_FONT_FLAG(Italic)
VX_FONT_FLAG(Underline)
VX_FONT_FLAG(Strikethrough)
VX_FONT_VALUE(Weight, WShort, SHORT)
VX_FONT_VALUE(Charset, WShort, SHORT)
#undef VX_FONT_FLAG
#undef VX_FONT_VALUE

WBool WIFont::get_Size(WCurrency& size) {
  if (!_font) return false;
  CY v;
  if (FAILED(_font->get_Size(&v))) return false;
  size = v;
  return true;
}

WBool WIFont::put_Size(const WCurrency& size) { return _font && SUCCEEDED(_font->put_Size(size)); }

WBool WIFont::get_hFont(WFontHandle& font) {
  if (!_font) return false;
  HFONT h = nullptr;
  if (FAILED(_font->get_hFont(&h))) return false;
  font = h;
  return true;
}

// The clone is made before out gives up its old font, so a failed call leaves out unchanged and
// cloning a wrapper onto itself works.
WBool WIFont::Clone(WIFont& out) {
  if (!_font) return false;
  IFont* clone = nullptr;
  if (SUCCEEDED(_font->Clone(&clone)) && clone) {
    if (out._font) out._font->Release();
    out._font = clone;
  }
  return true;
}

WBool WIFont::IsEqual(const WIFont& other) {
  // Two empty wrappers are equal; an empty one never equals one that holds a font.
  if (!_font) return other._font == nullptr;
  if (!other._font) return false;
  IFont* o = other.GetIFont();
  HRESULT hr = _font->IsEqual(o);
  o->Release();
  // IFont::IsEqual reports a difference as S_FALSE, which SUCCEEDED would accept, hence the exact
  // comparison.
  return hr == S_OK;
}

WBool WIFont::SetRatio(WLong logical, WLong himetric) {
  return _font && SUCCEEDED(_font->SetRatio(logical, himetric));
}

WBool WIFont::QueryTextMetrics(WTextMetricOLE& metrics) {
  if (!_font) return false;
  TEXTMETRICOLE tm;
  if (SUCCEEDED(_font->QueryTextMetrics(&tm))) metrics = tm;
  return true;
}

WBool WIFont::AddRefHfont(WFontHandle font) { return _font && SUCCEEDED(_font->AddRefHfont(font)); }

WBool WIFont::ReleaseHfont(WFontHandle font) {
  return _font && SUCCEEDED(_font->ReleaseHfont(font));
}

// Hands out an added reference that the caller must release, as IsEqual does; null stays null.
_wWPIFont* WIFont::GetIFont() const {
  if (_font) _font->AddRef();
  return _font;
}

// ---- WFontDisp ---------------------------------------------------------------------------

W_CLASS_IMPLEMENT(WFontDisp, WOleDispatchHelper)

WFontDisp::WFontDisp() {}
WFontDisp::WFontDisp(const _wWPIDispatch* d, bool adopt, bool load)
    : WOleDispatchHelper(d, adopt, load) {}
WFontDisp::WFontDisp(const _wWPIUnknown* u, bool release, bool load)
    : WOleDispatchHelper(u, release, load) {}

WString WFontDisp::GetName() {
  WString name;
  PropertyGet(DISPID_FONT_NAME, VT_BSTR, &name);
  return name;
}
WBool WFontDisp::SetName(const WString& name) {
  return PropertyPut(DISPID_FONT_NAME, VT_BSTR, &name);
}

WCurrency WFontDisp::GetSize() {
  WCurrency size;
  // Zeroed first because the result of PropertyGet is ignored: a read that stores nothing then
  // returns 0.
  size.int64 = 0;
  PropertyGet(DISPID_FONT_SIZE, VT_CY, &size);
  return size;
}
WBool WFontDisp::SetSize(const WCurrency& size) {
  return PropertyPut(DISPID_FONT_SIZE, VT_CY, size);
}

// Getter and setter for a 16-bit property. The getter's v starts at 0 as the answer for a read
// that stores nothing. In the VT_BOOL uses true is VARIANT_TRUE, which is -1, so test the result
// against zero and not against 1.
#define VX_FONT_DISP(Name, Id, Type) \
  short WFontDisp::Get##Name() {     \
    short v = 0;                     \
    PropertyGet(Id, Type, &v);       \
    return v;                        \
  }                                  \
  WBool WFontDisp::Set##Name(short v) { return PropertyPut(Id, Type, static_cast<int>(v)); }

VX_FONT_DISP(Bold, DISPID_FONT_BOLD, VT_BOOL)
VX_FONT_DISP(Italic, DISPID_FONT_ITALIC, VT_BOOL)
VX_FONT_DISP(Underline, DISPID_FONT_UNDER, VT_BOOL)
VX_FONT_DISP(Strikethrough, DISPID_FONT_STRIKE, VT_BOOL)
VX_FONT_DISP(Weight, DISPID_FONT_WEIGHT, VT_I2)
VX_FONT_DISP(Charset, DISPID_FONT_CHARSET, VT_I2)
#undef VX_FONT_DISP
