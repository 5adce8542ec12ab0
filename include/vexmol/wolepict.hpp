// OLE picture objects: the IPicture wrapper and the standard picture properties through
// automation.
#pragma once
#include <olectl.h>

#include "wgeometry.hpp"
#include "woleauto.hpp"

typedef IPicture _wWPIPicture;
typedef IStream _wWPIStream;

// A picture type (PICTYPE_*) and three words whose meaning depends on it: bitmap and palette;
// metafile, x and y extent; icon.
class VXM_API WPictDesc {
 public:
  WPictDesc();

  WULong type;
  WULong word1;
  WULong word2;
  WULong word3;
};

// Holds one reference to an IPicture, or none.
class VXM_API WIPicture {
 public:
  WIPicture();
  WIPicture(const WPictDesc& desc, WBool own);
  WIPicture(const _wWPIPicture* picture);
  WIPicture(const WIPicture& other);
  virtual ~WIPicture();
  WIPicture& operator=(const WIPicture& other) = delete;

  static WIPicture* CreatePicture();
  static WIPicture* CreatePictureIndirect(const WPictDesc& desc, WBool own);
  static WIPicture* LoadPicture(const _wWPIStream* stream, WLong size, WBool runnable);
  static WIPicture* LoadPicture(const WString& path, WLong size, WBool runnable);

  WBool QueryInterface(const WString& iid, void** out);
  WULong AddRef();
  WULong Release();
  _wWPIPicture* GetIPicture() const;

  WBool get_Handle(WUInt& handle);
  WBool get_hPal(WUInt& palette);
  WBool get_Type(WShort& type);
  WBool get_Width(WLong& width);
  WBool get_Height(WLong& height);
  WBool get_CurDC(WDeviceHandle& dc);
  WBool get_Attributes(WULong& attributes);
  WBool set_hPal(WUInt palette);
  WBool Render(WDeviceHandle dc, WLong x, WLong y, WLong cx, WLong cy, WLong xSrc, WLong ySrc,
               WLong cxSrc, WLong cySrc, WRect& bounds);
  WBool SelectPicture(WDeviceHandle dc, WDeviceHandle& oldDC, WUInt& bitmap);
  WBool get_KeepOriginalFormat(WBool& keep);
  WBool put_KeepOriginalFormat(WBool keep);
  WBool PictureChanged();
  WBool SaveAsFile(const _wWPIStream* stream, WBool saveCopy, WLong& size);

 private:
  IPicture* _picture;
};

// The standard picture properties of any picture object, through its IDispatch. Handles are
// 32-bit OLE_HANDLE values.
class VXM_API WPictureDisp : public WOleDispatchHelper {
  W_CLASS_IDENTITY(WPictureDisp)
 public:
  WPictureDisp();
  WPictureDisp(const _wWPIDispatch* dispatch, bool adopt = false, bool loadTypeInfo = false);
  WPictureDisp(const _wWPIUnknown* unknown, bool releaseUnknown = false, bool loadTypeInfo = false);

  long GetHandle();
  WBool SetHandle(long handle);
  long GetHPal();
  WBool SetHPal(long palette);
  short GetType();
  WBool SetType(short type);
  long GetWidth();
  WBool SetWidth(long width);
  long GetHeight();
  WBool SetHeight(long height);
  WBool Render(WDeviceHandle dc, long x, long y, long cx, long cy, long xSrc, long ySrc, long cxSrc,
               long cySrc, WRect& bounds);
};
