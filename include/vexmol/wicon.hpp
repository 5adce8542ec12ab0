// Icons and cursors: stock, from handles, files, executables or resources, or built from a
// bitmap; and the services of the mouse cursor itself.
#pragma once
#include "wgeometry.hpp"
#include "wgraphic.hpp"

class WResourceID;
class WModule;
class WIconReference;
class WCursorReference;

// Index into the table of the system's icons (IDI_APPLICATION ...).
enum WStockIcon {
  WSIApplication = 0,
  WSIAsterisk = 1,
  WSIExclamation = 2,
  WSIHand = 3,
  WSIQuestion = 4
};

// Index into the table of the system's cursors (IDC_ARROW ...).
enum WStockCursor {
  WSCArrow = 0,
  WSCCross = 1,
  WSCIBeam = 2,
  WSCSizeAll = 3,
  WSCSizeNESW = 4,
  WSCSizeNS = 5,
  WSCSizeNWSE = 6,
  WSCSizeWE = 7,
  WSCWait = 8
};

// How a cursor shows the bitmap it is built from (white: pixels equal to white).
enum WCursorColor {
  WCCWhite = 0,  // the white pixels show white, the others are transparent
  WCCBlack = 1,  // the other pixels show black, the white ones are transparent
  WCCColor = 2   // the whole bitmap, nothing transparent
};

class VXM_API WIcon : public WObject {
  W_CLASS_IDENTITY(WIcon)
 public:
  WIcon();
  WIcon(const WIcon& other);
  WIcon(WIconHandle handle, bool autoDestroy);
  WIcon(const WResourceID& id, const WModule* module);
  WIcon(const char* executableFile, const WResourceID& index);
  WIcon(const char* fileName, bool monochrome);
  WIcon(WStockIcon stock);
  WIcon(const WBitmap& bitmap, WPoint hotSpot, bool color);
  virtual ~WIcon();
  WIcon& operator=(const WIcon& other);

  WBool Create(WIconHandle handle, WBool autoDestroy);
  WBool Create(const WResourceID& id, const WModule* module);
  // The icon at the index of an executable, library or icon file.
  WBool Create(const WChar* executableFile, const WResourceID& index);
  // An icon file.
  WBool Create(const WChar* fileName, WBool monochrome);
  WBool Create(WStockIcon stock);
  // An icon of the system's icon size drawn from the bitmap, in colour or monochrome.
  WBool Create(const WBitmap& bitmap, WPoint hotSpot, WBool color);
  WBool Create(const WIcon& other);
  void Clear();

  WIconHandle GetHandle() const;

  // The number of icons in an executable, library or icon file; 0 for a null name.
  static WUInt GetIconCount(const char* executableFile);
  static const WIcon& GetNullIcon();
  static WBool IsValidHandle(WIconHandle handle, WBool answerForNull);

 private:
  WIconReference* _reference;
};

class VXM_API WCursor : public WObject {
  W_CLASS_IDENTITY(WCursor)
 public:
  WCursor();
  WCursor(const WCursor& other);
  WCursor(const WResourceID& id, const WModule* module);
  WCursor(WCursorHandle handle, bool autoDestroy);
  WCursor(WStockCursor stock);
  WCursor(const char* fileName, bool monochrome);
  WCursor(const WBitmap& bitmap, WPoint hotSpot, WCursorColor mode);
  virtual ~WCursor();
  WCursor& operator=(const WCursor& other);

  WBool Create(const WResourceID& id, const WModule* module);
  WBool Create(WStockCursor stock);
  WBool Create(WCursorHandle handle, WBool autoDestroy);
  // A cursor file (.cur or .ani).
  WBool Create(const WChar* fileName, WBool monochrome);
  // A cursor of the system's cursor size drawn from the bitmap in the colour mode.
  WBool Create(const WBitmap& bitmap, WPoint hotSpot, WCursorColor mode);
  WBool Create(const WCursor& other);
  void Clear();

  WCursorHandle GetHandle() const;

  // ---- the mouse cursor -----------------------------------------------------------------
  // Position in screen coordinates.
  static WPoint GetPosition();
  static WBool SetPosition(const WPoint& position);
  static WRect GetClipArea();
  // An area of width or height 0 frees the cursor.
  static WBool SetClipArea(const WRect& area);
  // The new display count.
  static WInt Hide();
  static WInt Show();

 private:
  WCursorReference* _reference;
};
