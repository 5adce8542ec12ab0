// Retained drawing primitives and the group that paints them on a window's PaintEvent.
#include <vexmol/wdrawprm.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>
#include <vexmol/wwinevent.hpp>

// ---- WDrawPrimitive ---------------------------------------------------------------------

WDrawPrimitive::WDrawPrimitive() : WCanvas() {
  W_TRACE_SCOPE("WDrawPrimitive::WDrawPrimitive()");
  // The primitive is itself a canvas, set up from a screen context, so it can hold a pen, brush,
  // font and colours of its own. The group copies these to the window's canvas before it calls
  // Draw.
  HDC screen = ::GetDC(nullptr);
  {
    // The inner block ends the life of the temporary canvas before the screen context it wraps is
    // released below.
    WCanvas temporary(screen, false);
    WCanvas::Create(temporary, true);
  }
  if (screen) ::ReleaseDC(nullptr, screen);
  // With a transparent back mode, text leaves the pixels between its strokes alone unless another
  // mode is set on the primitive later.
  SetBackMode(WCBMTransparent);
}

WDrawPrimitive::~WDrawPrimitive() {
  W_TRACE_SCOPE("WDrawPrimitive::~WDrawPrimitive()");
  Clear();
}

// The base draws nothing and returns false. The shapes below return true even for a null target,
// and the group ignores the result.
WBool WDrawPrimitive::Draw(WCanvas*) { return false; }

// ---- rectangles and ellipses ------------------------------------------------------------

WDrawRectangle::WDrawRectangle() : rectangle(), filled(false) {}

WDrawRectangle::WDrawRectangle(const WRect& r, WBool fill) : rectangle(r), filled(fill) {}

WDrawRectangle::~WDrawRectangle() {}

WBool WDrawRectangle::Draw(WCanvas* target) {
  W_TRACE_SCOPE("WBool WDrawRectangle::Draw(WCanvas*)");
  if (target) target->DrawRectangle(rectangle, filled);
  return true;
}

WDrawEllipse::WDrawEllipse() : rectangle(), filled(false) {}

WDrawEllipse::WDrawEllipse(const WRect& r, WBool fill) : rectangle(r), filled(fill) {}

WDrawEllipse::~WDrawEllipse() {}

WBool WDrawEllipse::Draw(WCanvas* target) {
  W_TRACE_SCOPE("WBool WDrawEllipse::Draw(WCanvas*)");
  if (target) target->DrawEllipse(rectangle, filled);
  return true;
}

// ---- lines ------------------------------------------------------------------------------

WDrawLine::WDrawLine() : from(), to(), twoPoints(false) {}

// Leaves twoPoints false, so Draw passes only the end point and never reads the default start. The
// group sets the target's draw position from the primitive just before.
WDrawLine::WDrawLine(const WPoint& end) : from(), to(end), twoPoints(false) {}

WDrawLine::WDrawLine(const WPoint& start, const WPoint& end)
    : from(start), to(end), twoPoints(true) {}

WDrawLine::~WDrawLine() {}

WBool WDrawLine::Draw(WCanvas* target) {
  W_TRACE_SCOPE("WBool WDrawLine::Draw(WCanvas*)");
  if (!target) return true;
  if (twoPoints)
    target->DrawLine(from, to);
  else
    target->DrawLine(to);
  return true;
}

// ---- texts ------------------------------------------------------------------------------

WDrawText::WDrawText()
    : text(nullptr), length(-1), format(DT_NOPREFIX), at(), box(), usePoint(false),
      useBox(false) {}

WDrawText::WDrawText(const WChar* t, WInt n)
    : text(t), length(n), format(DT_NOPREFIX), at(), box(), usePoint(false), useBox(false) {}

WDrawText::WDrawText(const WPoint& point, const WChar* t, WInt n)
    : text(t), length(n), format(DT_NOPREFIX), at(point), box(), usePoint(true),
      useBox(false) {}

// The caller's format replaces DT_NOPREFIX here, so a caller who wants ampersands drawn literally
// must include that flag. Draw uses the format for the box variant alone.
WDrawText::WDrawText(const WRect& rectangle, const WChar* t, WInt n, WULong f)
    : text(t), length(n), format(f), at(), box(rectangle), usePoint(false), useBox(true) {}

WDrawText::~WDrawText() {}

WBool WDrawText::Draw(WCanvas* target) {
  W_TRACE_SCOPE("WBool WDrawText::Draw(WCanvas*)");
  if (!target || !text) return true;
  // The constructors set at most one of the two flags; with neither set, the canvas gets the text
  // without a place.
  if (usePoint)
    target->DrawTextA(at, text, length);
  else if (useBox)
    target->DrawTextA(box, text, length, format);
  else
    target->DrawTextA(text, length);
  return true;
}

// ---- WDrawPrimitiveGroup ----------------------------------------------------------------

WDrawPrimitiveGroup::WDrawPrimitiveGroup(WWindow* window) : _window(nullptr), _primitives(false) {
  W_TRACE_SCOPE("WDrawPrimitiveGroup::WDrawPrimitiveGroup(WWindow*)");
  // The list is still empty, so this only stores the window. The first AddDrawPrimitive does the
  // registration.
  SetDrawWindow(window);
}

WDrawPrimitiveGroup::~WDrawPrimitiveGroup() {
  W_TRACE_SCOPE("WDrawPrimitiveGroup::~WDrawPrimitiveGroup()");
  // The window must never reach a destroyed group through its handler chain.
  Unregister();
  // The group owns what is still in its list, so primitives must come from new and must not be
  // deleted elsewhere while they are listed.
  for (int i = _primitives.GetCount() - 1; i >= 0; --i) delete _primitives.RemoveAt(i);
}

void WDrawPrimitiveGroup::Register() {
  if (!_window) return;
  // At most one registration per window, however often the group went empty and back.
  Unregister();
  _window->SetEventHandler(PaintEvent, this,
                           W_EVENT_HANDLER(&WDrawPrimitiveGroup::PaintEventHandler), nullptr);
}

void WDrawPrimitiveGroup::Unregister() {
  if (!_window) return;
  _window->RemoveEventHandler(PaintEvent, this,
                              W_EVENT_HANDLER(&WDrawPrimitiveGroup::PaintEventHandler));
}

// Unregister acts on _window, so it has to run before the member is replaced. A group with two
// primitives that moves between windows leaves the old one and registers with the new one at once;
// an empty group waits for its first primitive.
WBool WDrawPrimitiveGroup::SetDrawWindow(WWindow* window) {
  W_TRACE_SCOPE("WBool WDrawPrimitiveGroup::SetDrawWindow(WWindow*)");
  if (window == _window) return true;
  // The old window keeps no registration of a group that moved away.
  Unregister();
  _window = window;
  if (_window && _primitives.GetCount() > 0) Register();
  return true;
}

// Takes ownership of the primitive. Add the same pointer once only, because the destructor deletes
// every entry it finds.
void WDrawPrimitiveGroup::AddDrawPrimitive(WDrawPrimitive* primitive) {
  W_TRACE_SCOPE("void WDrawPrimitiveGroup::AddDrawPrimitive(WDrawPrimitive*)");
  if (!primitive) return;
  _primitives.Append(primitive);
  // Only the step from zero to one entry registers; later additions are reached through the
  // handler already in place.
  if (_primitives.GetCount() == 1 && _window) Register();
}

// Hands the primitive back to the caller without deleting it. The handler stays registered even
// when the list becomes empty, and then paints nothing.
void WDrawPrimitiveGroup::RemoveDrawPrimitive(WDrawPrimitive* primitive) {
  W_TRACE_SCOPE("void WDrawPrimitiveGroup::RemoveDrawPrimitive(WDrawPrimitive*)");
  if (!primitive) return;
  _primitives.Remove(primitive);
}

WBool WDrawPrimitiveGroup::PaintEventHandler(WWindow*, WPaintEventData* data) {
  W_TRACE_SCOPE("WBool WDrawPrimitiveGroup::PaintEventHandler(WWindow*, WPaintEventData*)");
  if (!data || !data->canvas) return false;
  WCanvas& target = *data->canvas;
  // The loop overwrites the attributes of a canvas that belongs to the event, so its state is
  // saved here and restored after the last primitive.
  WInt saved = target.Save();
  // Primitives paint in the order they were added, so a later one covers an earlier one where they
  // overlap.
  for (int i = 0; i < _primitives.GetCount(); ++i) {
    WDrawPrimitive* primitive = _primitives[i];
    if (!primitive) continue;
    // The attributes have to reach the target before Draw, since the Draw methods pass on geometry
    // and text only. Setting the full list each time keeps one primitive's settings from leaking
    // into the next.
    target.SetBrush(primitive->GetBrush());
    target.SetFont(primitive->GetFont());
    target.SetPen(primitive->GetPen());
    target.SetPalette(primitive->GetPalette(), false);
    target.SetArcDirection(primitive->GetArcDirection());
    target.SetBackMode(primitive->GetBackMode());
    target.SetDrawPosition(primitive->GetDrawPosition());
    target.SetForeMixMode(primitive->GetForeMixMode());
    target.SetMappingMode(primitive->GetMappingMode());
    target.SetPolygonFillMode(primitive->GetPolygonFillMode());
    target.SetTextAlignment(primitive->GetTextAlignment());
    target.SetBackColor(primitive->GetBackColor());
    target.SetTextColor(primitive->GetTextColor());
    primitive->Draw(&target);
  }
  target.Restore(saved);
  return false;
}
