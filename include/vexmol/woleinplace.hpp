// In-place activation on a container form: the frame the objects negotiate with
// and the event records of that negotiation.
#pragma once
#include <ole2.h>

#include "wcombase.hpp"
#include "wevent.hpp"
#include "wgeometry.hpp"

class WOleIContainer;
class WMenu;
class WOleEmbeddedObjectHandler;

// GetBorderEvent and SetBorderSpaceEvent. For SetBorderSpaceEvent the rectangle
// holds the four widths in the order left, top, bottom, right.
class VXM_API WBorderEventData : public WEventData {
 public:
  WBorderEventData();
  WRect rect;
};

// RequestBorderSpaceEvent; a handler sets result 0 to refuse the space.
class VXM_API WBorderWidthsEventData : public WEventData {
 public:
  WBorderWidthsEventData();
  WLong left;
  WLong top;
  WLong bottom;
  WLong right;
};

// SetStatusTextEvent: the text in ANSI, null when there is none.
class VXM_API WSetStatusTextEventData : public WEventData {
 public:
  WSetStatusTextEventData();
  const char* text;
};

// The frame of a container: turns the frame negotiation into events on the
// container's form and merges the form's menu with the menus of the active
// object.
class VXM_API WOleIContainer_IPF : public WIOleInPlaceFrame {
 public:
  WOleIContainer_IPF(WOleIContainer* container, HWND window, IUnknown* outer);
  virtual ~WOleIContainer_IPF();
  STDMETHOD(ContextSensitiveHelp)(BOOL enter) override;
  STDMETHOD(GetBorder)(RECT* border) override;
  STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS widths) override;
  STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS widths) override;
  STDMETHOD(InsertMenus)(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
  STDMETHOD(SetMenu)
  (HMENU shared, HOLEMENU oleMenu, HWND activeObject) override;
  STDMETHOD(RemoveMenus)(HMENU shared) override;
  STDMETHOD(SetStatusText)(LPCOLESTR text) override;
  STDMETHOD(EnableModeless)(BOOL enable) override;
  STDMETHOD(TranslateAccelerator)(LPMSG message, WORD id) override;

  WOleIContainer* container;
  WMenu* savedMenu;
  WMenu* compositeMenu;
  HWND activeWindow;
  HWND frameWindow;
};

// The document window of a container site: border negotiation as events on the
// site's form.
class VXM_API WOleEmbeddedObjectHandler_IPUIW : public WIOleInPlaceUIWindow {
 public:
  WOleEmbeddedObjectHandler_IPUIW(WOleEmbeddedObjectHandler* site, HWND window);
  STDMETHOD(GetBorder)(RECT* border) override;
  STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS widths) override;
  STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS widths) override;
  WOleEmbeddedObjectHandler* site;
};
