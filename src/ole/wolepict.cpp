// WIPicture over an IPicture of the OLE property library, and WPictureDisp over a picture's
// IDispatch.
#include <vexmol/wolepict.hpp>

#include "vxole.hpp"

namespace {

// Wraps OLE pictures in two ways. WIPicture holds one counted IPicture pointer, made from a
// picture description, loaded from a stream or storage file, or shared with another holder; its
// property and drawing calls go to that pointer and return false while it is null. The description
// route runs through PictDescOf, CreateOlePicture and, for constructors, NewOlePicture.
// WPictureDisp reaches picture properties through IDispatch instead, with accessors built by a
// macro on WOleDispatchHelper.
PICTDESC PictDescOf(const WPictDesc& d) {
  PICTDESC pd = {};
  pd.cbSizeofstruct = sizeof(PICTDESC);
  pd.picType = d.type;
  // word1 to word3 mean different things by type: a bitmap uses two of them for handles, a
  // metafile uses a handle and two extents, an icon one handle. Other types leave the union
  // zeroed.
  switch (d.type) {
    case PICTYPE_BITMAP:
      pd.bmp.hbitmap = reinterpret_cast<HBITMAP>(d.word1);
      pd.bmp.hpal = reinterpret_cast<HPALETTE>(d.word2);
      break;
    case PICTYPE_METAFILE:
      pd.wmf.hmeta = reinterpret_cast<HMETAFILE>(d.word1);
      pd.wmf.xExt = static_cast<int>(d.word2);
      pd.wmf.yExt = static_cast<int>(d.word3);
      break;
    case PICTYPE_ICON:
      pd.icon.hicon = reinterpret_cast<HICON>(d.word1);
      break;
    default:
      break;
  }
  return pd;
}

// OleCreatePictureIndirect's answer: S_FALSE while the property library is not bound.
HRESULT CreateOlePicture(const WPictDesc* desc, WBool own, IPicture** picture) {
  *picture = nullptr;
  PICTDESC pd = desc ? PictDescOf(*desc) : PICTDESC();
  HRESULT hr = VxOleCreatePictureIndirect(desc ? &pd : nullptr, IID_IPicture, own ? TRUE : FALSE,
                                          reinterpret_cast<void**>(picture));
  // Any answer but S_OK leaves the caller a null pointer, so S_FALSE cannot be mistaken for a
  // picture by those who look at the pointer.
  if (hr != S_OK) *picture = nullptr;
  return hr;
}

// Drops the HRESULT, since a constructor cannot return it; failure shows as a null _picture.
IPicture* NewOlePicture(const WPictDesc* desc, WBool own) {
  IPicture* picture = nullptr;
  CreateOlePicture(desc, own, &picture);
  return picture;
}

}  // namespace

WPictDesc::WPictDesc() : type(PICTYPE_NONE), word1(0), word2(0), word3(0) {}

WIPicture::WIPicture() : _picture(NewOlePicture(nullptr, false)) {}

WIPicture::WIPicture(const WPictDesc& desc, WBool own) : _picture(NewOlePicture(&desc, own)) {}

WIPicture::WIPicture(const _wWPIPicture* picture) : _picture(const_cast<IPicture*>(picture)) {
  if (_picture) _picture->AddRef();
}

WIPicture::WIPicture(const WIPicture& other) : _picture(other._picture) {
  if (_picture) _picture->AddRef();
}

WIPicture::~WIPicture() {
  if (_picture) _picture->Release();
}

// S_FALSE passes the FAILED test, so the result can be a WIPicture that holds no picture; null
// comes back only for a real error code.
WIPicture* WIPicture::CreatePicture() {
  IPicture* picture = nullptr;
  if (FAILED(CreateOlePicture(nullptr, false, &picture))) return nullptr;
  // The typed null selects the constructor that takes an interface. Storing the pointer afterwards
  // takes over the existing reference; passing it to the constructor would add a second one.
  WIPicture* w = new WIPicture(static_cast<const _wWPIPicture*>(nullptr));
  w->_picture = picture;
  return w;
}

WIPicture* WIPicture::CreatePictureIndirect(const WPictDesc& desc, WBool own) {
  IPicture* picture = nullptr;
  if (FAILED(CreateOlePicture(&desc, own, &picture))) return nullptr;
  WIPicture* w = new WIPicture(static_cast<const _wWPIPicture*>(nullptr));
  w->_picture = picture;
  return w;
}

// Stricter than CreatePicture: anything but S_OK with a non-null picture gives null, so a returned
// wrapper holds a picture.
WIPicture* WIPicture::LoadPicture(const _wWPIStream* stream, WLong size, WBool runnable) {
  IPicture* picture = nullptr;
  if (VxOleLoadPicture(const_cast<IStream*>(stream), size, runnable ? TRUE : FALSE, IID_IPicture,
                       reinterpret_cast<void**>(&picture)) != S_OK ||
      !picture)
    return nullptr;
  WIPicture* w = new WIPicture(static_cast<const _wWPIPicture*>(nullptr));
  w->_picture = picture;
  return w;
}

// Accepts only a compound storage file with a stream named CONTENTS; a plain image file fails the
// first test and gives null.
WIPicture* WIPicture::LoadPicture(const WString& path, WLong size, WBool runnable) {
  const WCHAR* name = path.GetUnicodeText();
  if (StgIsStorageFile(name) != S_OK) return nullptr;
  IStorage* storage = nullptr;
  if (FAILED(
          StgOpenStorage(name, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &storage)) ||
      !storage)
    return nullptr;
  // A stream inside a storage is opened exclusively; other share modes are refused.
  IStream* stream = nullptr;
  if (FAILED(storage->OpenStream(L"CONTENTS", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                 &stream)) ||
      !stream) {
    storage->Release();
    return nullptr;
  }
  // The stream overload does the loading; w may be null, and the stream and storage are released
  // either way.
  WIPicture* w = LoadPicture(stream, size, runnable);
  stream->Release();
  storage->Release();
  return w;
}

WBool WIPicture::QueryInterface(const WString& iid, void** out) {
  return VxQueryInterfaceByText(_picture, iid, out);
}

WULong WIPicture::AddRef() { return _picture ? _picture->AddRef() : 0; }

WULong WIPicture::Release() { return VxReleaseHeld(_picture); }

// The returned pointer carries an added reference that the caller must release.
_wWPIPicture* WIPicture::GetIPicture() const {
  if (_picture) _picture->AddRef();
  return _picture;
}

// The value is read into the system's own type first and stored only on success, so a failed call
// leaves the caller's variable alone. The C-style cast serves integers and handles alike.
#define VX_PICTURE_GET(Name, Type, SysType)             \
  WBool WIPicture::get_##Name(Type& value) {            \
    if (!_picture) return false;                        \
    SysType v;                                          \
    if (FAILED(_picture->get_##Name(&v))) return false; \
    value = (Type)(v);                                  \
    return true;                                        \
  }

VX_PICTURE_GET(Handle, WUInt, OLE_HANDLE)
VX_PICTURE_GET(hPal, WUInt, OLE_HANDLE)
VX_PICTURE_GET(Type, WShort, SHORT)
VX_PICTURE_GET(Width, WLong, OLE_XSIZE_HIMETRIC)
VX_PICTURE_GET(Height, WLong, OLE_YSIZE_HIMETRIC)
VX_PICTURE_GET(CurDC, WDeviceHandle, HDC)
VX_PICTURE_GET(Attributes, WULong, DWORD)
#undef VX_PICTURE_GET

WBool WIPicture::set_hPal(WUInt palette) {
  return _picture && SUCCEEDED(_picture->set_hPal(palette));
}

WBool WIPicture::Render(WDeviceHandle dc, WLong x, WLong y, WLong cx, WLong cy, WLong xSrc,
                        WLong ySrc, WLong cxSrc, WLong cySrc, WRect& bounds) {
  if (!_picture) return false;
  // The RECT is a copy going in and coming back; bounds changes only when drawing succeeds.
  RECT r = bounds.GetRECT();
  if (FAILED(_picture->Render(dc, x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, &r))) return false;
  bounds = r;
  return true;
}

WBool WIPicture::SelectPicture(WDeviceHandle dc, WDeviceHandle& oldDC, WUInt& bitmap) {
  if (!_picture) return false;
  HDC old = oldDC;
  OLE_HANDLE bmp = bitmap;
  if (FAILED(_picture->SelectPicture(dc, &old, &bmp))) return false;
  oldDC = old;
  bitmap = bmp;
  return true;
}

WBool WIPicture::get_KeepOriginalFormat(WBool& keep) {
  if (!_picture) return false;
  BOOL v = FALSE;
  if (FAILED(_picture->get_KeepOriginalFormat(&v))) return false;
  keep = v != 0;
  return true;
}

WBool WIPicture::put_KeepOriginalFormat(WBool keep) {
  return _picture && SUCCEEDED(_picture->put_KeepOriginalFormat(keep ? TRUE : FALSE));
}

WBool WIPicture::PictureChanged() { return _picture && SUCCEEDED(_picture->PictureChanged()); }

WBool WIPicture::SaveAsFile(const _wWPIStream* stream, WBool saveCopy, WLong& size) {
  if (!_picture) return false;
  LONG n = size;
  if (FAILED(_picture->SaveAsFile(const_cast<IStream*>(stream), saveCopy ? TRUE : FALSE, &n)))
    return false;
  size = n;
  return true;
}

// ---- WPictureDisp ------------------------------------------------------------------------

W_CLASS_IMPLEMENT(WPictureDisp, WOleDispatchHelper)

WPictureDisp::WPictureDisp() {}
WPictureDisp::WPictureDisp(const _wWPIDispatch* d, bool adopt, bool load)
    : WOleDispatchHelper(d, adopt, load) {}
WPictureDisp::WPictureDisp(const _wWPIUnknown* u, bool release, bool load)
    : WOleDispatchHelper(u, release, load) {}

// v starts at 0, so a getter whose PropertyGet stores nothing returns 0, which cannot be told from
// a real 0. The setter widens each value to long, the short Type included.
#define VX_PICTURE_DISP(Name, Id, Type, CType) \
  CType WPictureDisp::Get##Name() {            \
    CType v = 0;                               \
    PropertyGet(Id, Type, &v);                 \
    return v;                                  \
  }                                            \
  WBool WPictureDisp::Set##Name(CType v) { return PropertyPut(Id, Type, static_cast<long>(v)); }

// Handles are OLE_HANDLE, 32 bits.
VX_PICTURE_DISP(Handle, DISPID_PICT_HANDLE, VT_I4, long)
VX_PICTURE_DISP(HPal, DISPID_PICT_HPAL, VT_I4, long)
VX_PICTURE_DISP(Type, DISPID_PICT_TYPE, VT_I2, short)
VX_PICTURE_DISP(Width, DISPID_PICT_WIDTH, VT_I4, long)
VX_PICTURE_DISP(Height, DISPID_PICT_HEIGHT, VT_I4, long)
#undef VX_PICTURE_DISP

WBool WPictureDisp::Render(WDeviceHandle dc, long x, long y, long cx, long cy, long xSrc, long ySrc,
                           long cxSrc, long cySrc, WRect& bounds) {
  RECT r = bounds.GetRECT();
  // Every value as VT_I4, the device handle and the RECT's address included: the system's
  // picture objects refuse any other type (under Wine: DISP_E_TYPEMISMATCH for a VT_INT
  // handle or a VT_BYREF bounds argument). Handles and pointers are 32 bits here.
  WVarType types[10] = {VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4};
  // The values must stay in step with the ten entries of types. r is passed by address as a
  // number, so it has to live until Method returns, after which it may hold new bounds.
  WBool ok = Method(DISPID_PICT_RENDER, 10, types, VT_EMPTY, nullptr,
                    static_cast<long>(reinterpret_cast<LONG_PTR>(dc)), x, y, cx, cy, xSrc, ySrc,
                    cxSrc, cySrc, static_cast<long>(reinterpret_cast<LONG_PTR>(&r)));
  if (ok) bounds = r;
  return ok;
}
