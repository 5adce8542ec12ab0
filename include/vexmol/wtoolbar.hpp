// The toolbar of the common controls ("ToolbarWindow32") and the description of its items.
#pragma once
#include "warray.hpp"
#include "wcontrol.hpp"

// The item's command id; separators have 0.
typedef WLong WToolbarItemHandle;

// The kind of a toolbar item.
enum WToolbarItemStyle : WLong {
  WTISButton = 0,      // TBSTYLE_BUTTON
  WTISCheck = 1,       // TBSTYLE_CHECK
  WTISCheckGroup = 2,  // TBSTYLE_CHECKGROUP
  WTISGroup = 3,       // TBSTYLE_GROUP
  WTISSeparator = 4    // TBSTYLE_SEP
};

// One toolbar item: a plain record, copied member by member (the text shared).
class VXM_API WToolbarItemInfo {
 public:
  WToolbarItemInfo();
  WToolbarItemInfo(const WToolbarItemInfo& other);
  WToolbarItemInfo& operator=(const WToolbarItemInfo& other);
  ~WToolbarItemInfo();

  WToolbarItemStyle style;
  WLong bitmapIndex;
  WLong stringIndex;
  WBool enabled;
  WBool checked;
  WBool pressed;
  WBool indeterminate;
  WBool hidden;
  WBool lineBreak;  // the next item starts a new row
  WLong userData;
  WToolbarItemHandle handle;  // -1: an automatic one
  WBool onToolbar;            // false: only offered by the customise dialog
  WString text;               // shown by the customise dialog
};

class VXM_API WToolbar : public WControl {
  W_CLASS_IDENTITY(WToolbar)
 public:
  WToolbar();
  virtual ~WToolbar();

  // The size the toolbar wants in the rectangle (the container's parent's client
  // coordinates); with move, the container and the toolbar take it.
  virtual WRect CalculateSize(const WRect& rectangle, WBool move) override;

 protected:
  WSize _buttonSize;       // 24 x 22
  WBool _holdsSeparators;  // set for good by the first separator added
  WForm* _container;       // the private container form, owned; null while there is none
};
