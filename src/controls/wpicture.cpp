// The picture button and the picture box: the pictures they keep, the images handed to the system
// controls, and the self-painting of Windows NT (and Win32s for the button).
#include <vexmol/wapplication.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wfilepath.hpp>
#include <vexmol/wpicture.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwinevent.hpp>

#include "controls/vxbinding.hpp"
#include "vxinternal.hpp"

// Shows pictures in a button (bitmap or icon) and in a static control (icon, cursor, bitmap or
// metafile). Each setter stores the picture, records which kind is current, adjusts the control's
// style and sends the image handle to the window if there is one. On Windows NT, and on Win32s for
// the button, a paint handler draws the stored picture as well, so the stored object and the
// recorded kind must agree. The box can also be bound to a data source, whose text is taken as the
// path of a bitmap file.
W_CLASS_IMPLEMENT(WPictureButton, WCommandButton)
W_CLASS_IMPLEMENT(WPictureBox, WStatic)

namespace {

// The low bits hold one type number and not separate flags, so the old type must be cleared before
// a new one is set. Or-ing SS_BITMAP (14) onto SS_ICON (3) would give 15, which is SS_ENHMETAFILE.
const WStyle kStaticTypeMask = 0xF;

// The window's back colour; the colour -2 stands for the nearest ancestor's, which the
// control-colour selection finds.
WColor BackColor(WWindow* window, WCanvas& canvas) {
  WColor color = window->GetBackColor();
  if (color.GetColorValue() == WColorNone) {
    HDC device = canvas.GetHandle();
    // The selection delivers its colour by setting it in the device context. It is read back from
    // there, and the former back colour is then restored.
    COLORREF saved = ::GetBkColor(device);
    window->SelectControlColors(device, nullptr, true, true);
    color.SetRGB(::GetBkColor(device));
    ::SetBkColor(device, saved);
  }
  return color;
}

// Fills the rectangle with a solid brush of the colour, made the canvas's brush and back colour
// first.
void FillBackground(WCanvas& canvas, const WRect& client, const WColor& color) {
  WBrush brush(color, WBPSolid);
  canvas.SetBackColor(color);
  canvas.SetBrush(brush);
  canvas.FillRectangle(client, &brush);
}

// Draws the bitmap at its own size, centred in the client rectangle.
void DrawCentredBitmap(WCanvas& canvas, const WRect& client, const WBitmap& bitmap) {
  // Signed sizes let the offset go below zero. A bitmap 40 wide in a client area of 100 starts at
  // 30; one 60 wide in an area of 40 starts at -10 and loses 10 on both sides.
  WLong width = static_cast<WLong>(bitmap.GetWidth());
  WLong height = static_cast<WLong>(bitmap.GetHeight());
  canvas.DrawBitmap(bitmap,
                    VxRect((client.width - width) / 2, (client.height - height) / 2, width, height),
                    false, SRCCOPY);
}

// The corner that centres a cursor-sized picture in the client rectangle.
WPoint CursorCorner(const WRect& client) {
  // With a cursor width of 32, a client area 100 wide gives x = 34. The paint handlers use this
  // corner for icons too.
  WPoint at;
  at.x = (client.width - ::GetSystemMetrics(SM_CXCURSOR)) / 2;
  at.y = (client.height - ::GetSystemMetrics(SM_CYCURSOR)) / 2;
  return at;
}

}  // namespace

// ---- WPictureButton ----------------------------------------------------------------------

WPictureButton::WPictureButton() : _bitmap(nullptr), _icon(nullptr), _showsBitmap(true) {
  W_TRACE_SCOPE("WPictureButton::WPictureButton()");
  WOSType os = WApplication::OSType();
  // On other systems no handler is set, and the button control draws the image it got through
  // BM_SETIMAGE.
  if (os == WOSWindowsNT || os == WOSWin32s)
    SetEventHandler(PaintEvent, this, W_EVENT_HANDLER(&WPictureButton::PaintEventHandler));
}

WPictureButton::~WPictureButton() {
  delete _bitmap;
  _bitmap = nullptr;
  delete _icon;
  _icon = nullptr;
}

// BS_BITMAP matches the initial _showsBitmap of true. SetBitmap relies on this when it leaves the
// style alone.
WStyle WPictureButton::GetDefaultStyle() const {
  return WCommandButton::GetDefaultStyle() | BS_BITMAP;
}

// Keeps the button's own bitmap object, creating it on the first call and refilling it later. An
// icon set earlier is kept but no longer shown. Without a window only the object and the flag
// change, and MakeWindow sends the image later.
WBool WPictureButton::SetBitmap(const WBitmap& bitmap) {
  W_TRACE_SCOPE("WBool WPictureButton::SetBitmap(const WBitmap&)");
  if (!_bitmap)
    _bitmap = new WBitmap(bitmap);
  else
    _bitmap->Create(bitmap, 0, 0);
  // The style needs switching only when an icon was current. The old bit goes first, so that
  // BS_ICON and BS_BITMAP are not set together.
  if (!_showsBitmap) {
    ChangeStyle(BS_ICON, false);
    ChangeStyle(BS_BITMAP, true);
  }
  if (_handle)
    ::SendMessageA(_handle, BM_SETIMAGE, IMAGE_BITMAP,
                   reinterpret_cast<LPARAM>(_bitmap->GetHandle()));
  _showsBitmap = true;
  return true;
}

// Mirrors SetBitmap: the bitmap stays stored, and _showsBitmap turns false so that painting,
// sizing and window creation use the icon.
WBool WPictureButton::SetIcon(const WIcon& icon) {
  W_TRACE_SCOPE("WBool WPictureButton::SetIcon(const WIcon&)");
  if (!_icon)
    _icon = new WIcon(icon);
  else
    _icon->Create(icon);
  if (_showsBitmap) {
    ChangeStyle(BS_BITMAP, false);
    ChangeStyle(BS_ICON, true);
  }
  if (_handle)
    ::SendMessageA(_handle, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(_icon->GetHandle()));
  _showsBitmap = false;
  return true;
}

// The caller gets an object of its own, built from the null bitmap when none was set. The stored
// bitmap is returned even while the icon is the one shown.
WBitmap WPictureButton::GetBitmap() const {
  return _bitmap ? WBitmap(*_bitmap) : WBitmap(WBitmap::GetNullBitmap());
}

WIcon WPictureButton::GetIcon() const { return _icon ? WIcon(*_icon) : WIcon(); }

WBool WPictureButton::MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                                 const WRect& rectangle, WStyle style, WStyle extendedStyle,
                                 void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WPictureButton::MakeWindow(WWindow*, WUInt, const "
      "char*, const char*, const WRect&, "
      "WStyle, WStyle, void*)");
  // The window is created hidden so that its image is in place before it first appears. The
  // caller's WS_VISIBLE is honoured at the end.
  WBool made = WControl::MakeWindow(parent, id, className, text, rectangle, style & ~WS_VISIBLE,
                                    extendedStyle, createParameter);
  if (_handle) {
    // Nothing is sent if the current kind has no picture yet, even when one of the other kind is
    // stored.
    if (_showsBitmap && _bitmap)
      ::SendMessageA(_handle, BM_SETIMAGE, IMAGE_BITMAP,
                     reinterpret_cast<LPARAM>(_bitmap->GetHandle()));
    else if (!_showsBitmap && _icon)
      ::SendMessageA(_handle, BM_SETIMAGE, IMAGE_ICON,
                     reinterpret_cast<LPARAM>(_icon->GetHandle()));
    if (style & WS_VISIBLE) SetVisible(true);
  }
  return made;
}

WBool WPictureButton::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WPictureButton::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  // The image was given to the earlier window by message, so after cloning it is sent again, with
  // the style bits set to match the current kind whatever style the caller passed.
  WBool made = WCommandButton::CloneWindow(style, extendedStyle, createParameter);
  if (_showsBitmap && _bitmap) {
    ChangeStyle(BS_BITMAP, true);
    ChangeStyle(BS_ICON, false);
    ::SendMessageA(_handle, BM_SETIMAGE, IMAGE_BITMAP,
                   reinterpret_cast<LPARAM>(_bitmap->GetHandle()));
  } else if (!_showsBitmap && _icon) {
    ChangeStyle(BS_ICON, true);
    ChangeStyle(BS_BITMAP, false);
    ::SendMessageA(_handle, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(_icon->GetHandle()));
  }
  return made;
}

// Fits the button to its current picture plus 4 pixels in each direction, keeping its corner: a 32
// by 32 bitmap gives 36 by 36. With no current picture the size becomes 4 by 4.
WBool WPictureButton::AutoSize() {
  W_TRACE_SCOPE("WBool WPictureButton::AutoSize()");
  WRect current = GetRectangle(false);
  WLong width = 0, height = 0;
  if (_showsBitmap && _bitmap) {
    width = static_cast<WLong>(_bitmap->GetWidth());
    height = static_cast<WLong>(_bitmap->GetHeight());
  } else if (!_showsBitmap && _icon) {
    // Icons are measured by the system's icon size and not by the icon itself.
    width = ::GetSystemMetrics(SM_CXICON);
    height = ::GetSystemMetrics(SM_CYICON);
  }
  width += 4;
  height += 4;
  // An unchanged size skips the move and the repaint that comes with it.
  if (width != current.width || height != current.height)
    ::MoveWindow(_handle, current.x, current.y, width, height, TRUE);
  return true;
}

// Draws over the background only when the current kind has a picture; otherwise the canvas is left
// without a fill. The answer is false on every path, unlike the box's handler.
WBool WPictureButton::PaintEventHandler(WPictureButton*, WPaintEventData* event) {
  W_TRACE_SCOPE(
      "WBool WPictureButton::PaintEventHandler(WPictureButton*, "
      "WPaintEventData*)");
  if (!event || !event->canvas) return false;
  WCanvas& canvas = *event->canvas;
  WColor back = BackColor(this, canvas);
  WRect client = GetClientRectangle(false);
  if (_showsBitmap && _bitmap) {
    FillBackground(canvas, client, back);
    DrawCentredBitmap(canvas, client, *_bitmap);
  } else if (!_showsBitmap && _icon) {
    FillBackground(canvas, client, back);
    canvas.DrawIcon(*_icon, CursorCorner(client));
  }
  return false;
}

// ---- WPictureBox -------------------------------------------------------------------------

WPictureBox::WPictureBox() : _kind(WPKNone), _dataTarget(nullptr) {
  W_TRACE_SCOPE("WPictureBox::WPictureBox()");
  // The handler is set on Windows NT only, the same condition under which the window is made
  // owner-drawn.
  if (WApplication::OSType() == WOSWindowsNT)
    SetEventHandler(PaintEvent, this, W_EVENT_HANDLER(&WPictureBox::PaintEventHandler));
}

WPictureBox::~WPictureBox() {
  // The box owns its data target. The pointer is null while nothing is bound, and the data
  // handlers test for that.
  delete _dataTarget;
  _dataTarget = nullptr;
}

// SS_NOTIFY makes the static control report clicks to its parent, which it does not do by default.
WStyle WPictureBox::GetDefaultStyle() const { return WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_ICON; }

WStyle WPictureBox::GetDefaultExtendedStyle() const { return 0; }

// The type bits are changed before the image is sent, because a static control accepts an image
// only if it suits its type. Styles outside the mask, such as SS_NOTIFY, are kept. Without a
// window this does nothing.
void WPictureBox::ShowImage(WStyle type, UINT imageType, HANDLE image) {
  if (_handle) {
    SetStyle((GetStyle() & ~kStaticTypeMask) | type);
    ::SendMessageA(_handle, STM_SETIMAGE, imageType, reinterpret_cast<LPARAM>(image));
  }
}

// The four setters share this pattern: record the kind, show the image, store the picture, then
// repaint on Windows NT.
WBool WPictureBox::SetIcon(const WIcon& icon) {
  W_TRACE_SCOPE("WBool WPictureBox::SetIcon(const WIcon&)");
  _kind = WPKIcon;
  ShowImage(SS_ICON, IMAGE_ICON, icon.GetHandle());
  // Has to come before the repaint, since the paint handler draws from this member.
  _iconPicture = icon;
  if (WApplication::OSType() == WOSWindowsNT) {
    Invalidate(false);
    Update(false);
  }
  return true;
}

WBool WPictureBox::SetMetafile(const WMetafile& metafile) {
  W_TRACE_SCOPE("WBool WPictureBox::SetMetafile(const WMetafile&)");
  _kind = WPKMetafile;
  // Style and message both name the enhanced format, so the handle must be that of an enhanced
  // metafile.
  ShowImage(SS_ENHMETAFILE, IMAGE_ENHMETAFILE, metafile.GetHandle());
  _metafilePicture = metafile;
  if (WApplication::OSType() == WOSWindowsNT) {
    Invalidate(false);
    Update(false);
  }
  return true;
}

WBool WPictureBox::SetBitmap(const WBitmap& bitmap) {
  W_TRACE_SCOPE("WBool WPictureBox::SetBitmap(const WBitmap&)");
  _kind = WPKBitmap;
  ShowImage(SS_BITMAP, IMAGE_BITMAP, bitmap.GetHandle());
  _bitmapPicture = bitmap;
  if (WApplication::OSType() == WOSWindowsNT) {
    Invalidate(false);
    Update(false);
  }
  return true;
}

WBool WPictureBox::SetCursor(const WCursor& cursor) {
  W_TRACE_SCOPE("WBool WPictureBox::SetCursor(const WCursor&)");
  _kind = WPKCursor;
  // Static controls have no cursor type of their own. SS_ICON covers cursors, and IMAGE_CURSOR
  // tells the two apart.
  ShowImage(SS_ICON, IMAGE_CURSOR, cursor.GetHandle());
  _cursorPicture = cursor;
  if (WApplication::OSType() == WOSWindowsNT) {
    Invalidate(false);
    Update(false);
  }
  return true;
}

// Each getter returns the last picture of its kind, even if another kind is shown now. Setting one
// kind does not clear the others.
WIcon WPictureBox::GetIcon() const { return _iconPicture; }

WMetafile WPictureBox::GetMetafile() const { return _metafilePicture; }

WBitmap WPictureBox::GetBitmap() const { return _bitmapPicture; }

WCursor WPictureBox::GetCursor() const { return _cursorPicture; }

WBool WPictureBox::MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                              const WRect& rectangle, WStyle style, WStyle extendedStyle,
                              void* createParameter) {
  W_TRACE_SCOPE(
      "WBool WPictureBox::MakeWindow(WWindow*, WUInt, const char*, "
      "const char*, const WRect&, "
      "WStyle, WStyle, void*)");
  // Owner drawing keeps the system control from painting a picture itself. A style of SS_NOTIFY |
  // SS_ICON, 0x103, becomes 0x10D: the type changes and the notify flag stays.
  if (WApplication::OSType() == WOSWindowsNT) style = (style & ~kStaticTypeMask) | SS_OWNERDRAW;
  return WControl::MakeWindow(parent, id, className, text, rectangle, style, extendedStyle,
                              createParameter);
}

WBool WPictureBox::LoadWindow(WWindow* parent, const WResourceID& id, const WModule* module) {
  W_TRACE_SCOPE(
      "WBool WPictureBox::LoadWindow(WWindow*, const WResourceID&, "
      "const WModule*)");
  WBool loaded = WControl::LoadWindow(parent, id, module);
  // Here the style comes from the resource, so the type can be replaced only after loading, and
  // only if there is a window.
  if (WApplication::OSType() == WOSWindowsNT && _handle)
    SetStyle((GetStyle() & ~kStaticTypeMask) | SS_OWNERDRAW, false);
  return loaded;
}

WBool WPictureBox::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WPictureBox::CloneWindow(WStyle, WStyle, void*)");
  if (!_handle) return false;
  WBool made = WWindow::CloneWindow(style, extendedStyle, createParameter);
  UINT imageType = IMAGE_ICON;
  // Remains null when no picture is set, and the message is then skipped.
  HANDLE image = nullptr;
  switch (_kind) {
    case WPKIcon:
      image = _iconPicture.GetHandle();
      break;
    case WPKCursor:
      image = _cursorPicture.GetHandle();
      break;
    case WPKMetafile:
      imageType = IMAGE_ENHMETAFILE;
      image = _metafilePicture.GetHandle();
      break;
    case WPKBitmap:
      imageType = IMAGE_BITMAP;
      image = _bitmapPicture.GetHandle();
      break;
    default:
      break;
  }
  if (image) ::SendMessageA(_handle, STM_SETIMAGE, imageType, reinterpret_cast<LPARAM>(image));
  return made;
}

// Off Windows NT it returns false without drawing. On NT it returns true in all cases, even with
// no canvas or no picture.
WBool WPictureBox::PaintEventHandler(WPictureBox*, WPaintEventData* event) {
  W_TRACE_SCOPE("WBool WPictureBox::PaintEventHandler(WPictureBox*, WPaintEventData*)");
  if (WApplication::OSType() != WOSWindowsNT) return false;
  if (!event || !event->canvas) return true;
  WCanvas& canvas = *event->canvas;
  WRect client = GetClientRectangle(false);
  WColor back = BackColor(this, canvas);
  // Both the kind and a valid handle are required. If either is missing, the background is not
  // filled.
  if (_kind == WPKIcon && _iconPicture.GetHandle()) {
    FillBackground(canvas, client, back);
    canvas.DrawIcon(_iconPicture, CursorCorner(client));
  } else if (_kind == WPKCursor && _cursorPicture.GetHandle()) {
    FillBackground(canvas, client, back);
    canvas.DrawCursor(_cursorPicture, CursorCorner(client));
  } else if (_kind == WPKBitmap && _bitmapPicture.GetHandle()) {
    FillBackground(canvas, client, back);
    DrawCentredBitmap(canvas, client, _bitmapPicture);
  } else if (_kind == WPKMetafile && _metafilePicture.GetHandle()) {
    FillBackground(canvas, client, back);
    // The metafile is given the whole client rectangle, whereas the other kinds are centred in it.
    _metafilePicture.Play(canvas, client);
  }
  return true;
}

// ---- WPictureBox data binding ------------------------------------------------------------

VX_IMPLEMENT_DATA_BINDING(WPictureBox)

WBool WPictureBox::DataOpenHandler(WPictureBox*, WDataOpenEventData* event) {
  W_TRACE_SCOPE("WBool WPictureBox::DataOpenHandler(WPictureBox*, WDataOpenEventData*)");
  if (!_dataTarget || !VxBindCell(_dataTarget, event)) return false;
  // Cleared so that binding itself does not count as a change to the data.
  _dataTarget->SetDataChanged(false);
  return true;
}

// Loads the bitmap whose path is the bound text. It does nothing unless a target is bound and the
// lowest flag bit is set.
WBool WPictureBox::DataAvailableHandler(WPictureBox*, WDataAvailableEventData* event) {
  W_TRACE_SCOPE("WBool WPictureBox::DataAvailableHandler(WPictureBox*, WDataAvailableEventData*)");
  if (!_dataTarget || !event || !(event->flags & 1)) return false;
  WFilePath path(VxSourceText(_dataTarget).GetAnsiText(), static_cast<WULong>(-1));
  // A path that does not exist as written is searched for, and an empty search result leaves it as
  // it was.
  if (!path.Exists()) {
    WFilePath found = path.Search();
    if (!found.GetEmpty()) path = found;
  }
  // Checked again because the search may have found nothing. A missing or unreadable file leaves
  // the present picture in place, and the handler still returns true.
  if (path.Exists()) {
    WBitmap bitmap;
    if (bitmap.Create(path.GetAnsiText(), false)) SetBitmap(bitmap);
  }
  _dataTarget->SetDataChanged(false);
  return true;
}

// Writes nothing back to the source; the answer only tells whether a target is bound.
WBool WPictureBox::DataRequestHandler(WPictureBox*, WDataRequestEventData*) {
  return _dataTarget != nullptr;
}

// The target is kept when the source closes, and is deleted with the box.
WBool WPictureBox::DataCloseHandler(WPictureBox*, WDataCloseEventData*) {
  return _dataTarget != nullptr;
}
