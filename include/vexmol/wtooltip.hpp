// The tooltip of the common controls ("tooltips_class32"): tools are whole windows or
// rectangles of an owner window, with a stored text or one asked for when the tip shows.
#pragma once
#include "wcontrol.hpp"

// How a tool is identified: by the tool window's handle, or by a numeric id and a rectangle.
enum WToolTipIdentifierType : WInt { WTTWindow = 0, WTTRectangle = 1 };

class VXM_API WToolTip : public WControl {
  W_CLASS_IDENTITY(WToolTip)
 public:
  WToolTip();
  virtual ~WToolTip();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;

  // Adds one tool owned by the window (TTM_ADDTOOLA) and makes this the tooltip of the owner
  // and of the tool window; with textOnDemand the text is asked for each time
  // (NeedToolTipTextEvent). True when the control took the tool.
  WBool Add(WWindow* owner, WToolTipIdentifierType kind, const WRect& rectangle, const char* text,
            WWindow* tool, WLong id, WBool textOnDemand);
};
