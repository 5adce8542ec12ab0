// Retained drawing primitives: rectangles, ellipses, lines and texts kept with their own pens,
// brushes, fonts and modes, and painted on a window at each of its paints by a group.
#pragma once
#include "wcanvas.hpp"
#include "wvector.hpp"

class WWindow;
class WPaintEventData;

// A drawing instruction. Its own memory context carries the drawing state the program sets
// through the canvas interface; Draw draws the geometry on a target that took that state.
class VXM_API WDrawPrimitive : public WCanvas {
 public:
  WDrawPrimitive();
  virtual ~WDrawPrimitive();

  virtual WBool Draw(WCanvas* target);

 private:
  WDrawPrimitive(const WDrawPrimitive&) = delete;
  WDrawPrimitive& operator=(const WDrawPrimitive&) = delete;
};

class VXM_API WDrawRectangle : public WDrawPrimitive {
 public:
  WDrawRectangle();
  WDrawRectangle(const WRect& rectangle, WBool filled);
  virtual ~WDrawRectangle();
  virtual WBool Draw(WCanvas* target) override;

  WRect rectangle;
  WBool filled;
};

class VXM_API WDrawEllipse : public WDrawPrimitive {
 public:
  WDrawEllipse();
  WDrawEllipse(const WRect& rectangle, WBool filled);
  virtual ~WDrawEllipse();
  virtual WBool Draw(WCanvas* target) override;

  WRect rectangle;
  WBool filled;
};

class VXM_API WDrawLine : public WDrawPrimitive {
 public:
  WDrawLine();
  // From the target's current position.
  explicit WDrawLine(const WPoint& to);
  WDrawLine(const WPoint& from, const WPoint& to);
  virtual ~WDrawLine();
  virtual WBool Draw(WCanvas* target) override;

  WPoint from;
  WPoint to;
  WBool twoPoints;
};

// The text is borrowed: it must stay valid while the primitive exists.
class VXM_API WDrawText : public WDrawPrimitive {
 public:
  WDrawText();
  WDrawText(const WChar* text, WInt length);
  WDrawText(const WPoint& at, const WChar* text, WInt length);
  WDrawText(const WRect& box, const WChar* text, WInt length, WULong format);
  virtual ~WDrawText();
  virtual WBool Draw(WCanvas* target) override;

  const WChar* text;
  WInt length;
  WULong format;
  WPoint at;
  WRect box;
  WBool usePoint;
  WBool useBox;
};

// The primitives of one window, painted in the order added on the window's PaintEvent.
class VXM_API WDrawPrimitiveGroup : public WObject {
 public:
  WDrawPrimitiveGroup(WWindow* window = nullptr);
  virtual ~WDrawPrimitiveGroup();

  WBool SetDrawWindow(WWindow* window);
  WWindow* GetDrawWindow() const { return _window; }
  // The group owns primitives added to it.
  void AddDrawPrimitive(WDrawPrimitive* primitive);
  // Hands the primitive back to the caller.
  void RemoveDrawPrimitive(WDrawPrimitive* primitive);
  WInt GetCount() const { return _primitives.GetCount(); }

  WBool PaintEventHandler(WWindow* window, WPaintEventData* data);

 private:
  WDrawPrimitiveGroup(const WDrawPrimitiveGroup&) = delete;
  WDrawPrimitiveGroup& operator=(const WDrawPrimitiveGroup&) = delete;
  // The paint handler on the window, at most once; and its removal.
  void Register();
  void Unregister();

  WWindow* _window;
  WVector<WDrawPrimitive> _primitives;
};
