// Controls that show a picture: the push button with a bitmap or an icon, and the static picture
// box with an icon, a metafile, a bitmap or a cursor. On Windows NT the picture box, and on Windows
// NT and Win32s the picture button, paint the picture themselves.
#pragma once
#include "wbitmap.hpp"
#include "wbutton.hpp"
#include "wicon.hpp"
#include "wlabel.hpp"
#include "wmetafile.hpp"

class WPaintEventData;
class WDataSource;
class WDataTargetCell;
class WDataOpenEventData;
class WDataCloseEventData;
class WDataAvailableEventData;
class WDataRequestEventData;

class VXM_API WPictureButton : public WCommandButton {
  W_CLASS_IDENTITY(WPictureButton)
 public:
  WPictureButton();
  virtual ~WPictureButton();

  // The push-button style with BS_BITMAP.
  virtual WStyle GetDefaultStyle() const override;
  // Creates the window hidden, hands it the picture, then shows it.
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;
  // Re-creates the window and hands the new one the picture shown.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  // Makes the button 4 pixels wider and higher than its picture.
  virtual WBool AutoSize() override;

  // Shows the bitmap (BS_BITMAP) / the icon (BS_ICON); the other picture is kept. True.
  WBool SetBitmap(const WBitmap& bitmap);
  WBool SetIcon(const WIcon& icon);
  WBitmap GetBitmap() const;
  WIcon GetIcon() const;

  // Paints the picture centred on the back colour (Windows NT and Win32s); false.
  WBool PaintEventHandler(WPictureButton* source, WPaintEventData* event);

 protected:
  WBitmap* _bitmap;
  WIcon* _icon;
  WBool _showsBitmap;
};

// The kinds of picture a picture box shows.
enum WPictureKind : int {
  WPKNone = -1,
  WPKIcon = 0,
  WPKMetafile = 1,
  WPKBitmap = 2,
  WPKCursor = 3
};

class VXM_API WPictureBox : public WStatic {
  W_CLASS_IDENTITY(WPictureBox)
 public:
  WPictureBox();
  virtual ~WPictureBox();

  // WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_ICON.
  virtual WStyle GetDefaultStyle() const override;
  virtual WStyle GetDefaultExtendedStyle() const override;
  // On Windows NT the window is made owner-drawn (SS_OWNERDRAW), whatever type was asked.
  virtual WBool MakeWindow(WWindow* parent, WUInt id, const char* className, const char* text,
                           const WRect& rectangle, WStyle style, WStyle extendedStyle,
                           void* createParameter) override;
  virtual WBool LoadWindow(WWindow* parent, const WResourceID& id, const WModule* module) override;
  // Re-creates the window and hands the new one the picture shown.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;

  // Each shows its picture and keeps the pictures of the other kinds; true.
  WBool SetIcon(const WIcon& icon);
  WBool SetMetafile(const WMetafile& metafile);
  WBool SetBitmap(const WBitmap& bitmap);
  WBool SetCursor(const WCursor& cursor);
  // The window's own cursor setter stays reachable beside the picture's.
  using WWindow::SetCursor;
  WIcon GetIcon() const;
  WMetafile GetMetafile() const;
  WBitmap GetBitmap() const;
  WCursor GetCursor() const;
  WPictureKind GetPictureKind() const { return _kind; }

  // Paints the picture on the back colour (Windows NT only; false elsewhere).
  WBool PaintEventHandler(WPictureBox* source, WPaintEventData* event);

  // Binding to a column that names bitmap files. False when the target cannot be made.
  WBool SetDataSource(WDataSource* source);
  WBool SetDataColumns(const WString& columns);
  WDataSource* GetDataSource() const;
  WString GetDataColumns() const;

  // The data handlers, installed when the target is made.
  WBool DataCloseHandler(WPictureBox* source, WDataCloseEventData* event);
  WBool DataOpenHandler(WPictureBox* source, WDataOpenEventData* event);
  WBool DataAvailableHandler(WPictureBox* source, WDataAvailableEventData* event);
  WBool DataRequestHandler(WPictureBox* source, WDataRequestEventData* event);

  static const WEventHandlerList DataHandlerList[];

 protected:
  // Sets the window's static type and hands it the image.
  void ShowImage(WStyle type, UINT imageType, HANDLE image);

  WIcon _iconPicture;
  WBitmap _bitmapPicture;
  WCursor _cursorPicture;
  WMetafile _metafilePicture;
  WPictureKind _kind;
  WDataTargetCell* _dataTarget;
};
