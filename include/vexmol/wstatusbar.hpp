// The status bar of the common controls ("msctls_statusbar32"): parts with their own texts and
// drawing types, or one simple-mode text. It docks only at the bottom.
#pragma once
#include "warray.hpp"
#include "wcontrol.hpp"
#include "wstring.hpp"

// The drawing type of a part (high byte of the part index): 0 sunken.
enum WStatusBarItemType : WULong {
  WSBSunken = 0,
  WSBNoBorders = 0x100,
  WSBPopOut = 0x200,
  WSBOwnerDraw = 0x1000
};

class VXM_API WStatusBar : public WControl {
  W_CLASS_IDENTITY(WStatusBar)
 public:
  // No window; may float or dock at the bottom edge only.
  WStatusBar();
  // Destroys the window first.
  virtual ~WStatusBar();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;
  virtual WStyle GetDefaultExtendedStyle() const override;
  // The text of the single pane (simple mode) or of the first part.
  virtual WBool SetText(const WString& text) override;
  virtual WString GetText() const override;
  // The bar's own rectangle, whatever the proposal: the control sizes itself.
  virtual WRect CalculateSize(const WRect& rectangle, WBool move) override;
  // Carries simple mode, parts, texts and drawing types.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;

  WBool GetSimpleMode() const { return _simpleMode; }
  WBool SetSimpleMode(WBool simple);
  // The right edges of the parts (-1: to the right end).
  WLongArray GetItemEdges() const;
  WBool SetItemEdges(const WLongArray& edges);
  // Part 255 is the simple-mode text.
  WBool SetText(WULong part, const WString& text, WStatusBarItemType type = WSBSunken);
  WString GetText(WULong part) const;
  WULong GetLength(WULong part) const;
  WStatusBarItemType GetType(WULong part) const;

 protected:
  WBool _simpleMode;
};
