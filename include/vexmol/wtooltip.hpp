// The tooltip of the common controls ("tooltips_class32"): tools are whole windows or
// rectangles of an owner window, with a stored text or one asked for when the tip shows.
// Tools are addressed by their index in the control's list.
#pragma once
#include "wcontrol.hpp"
#include "wstring.hpp"

// How a tool is identified: by the tool window's handle, or by a numeric id and a rectangle.
enum WToolTipIdentifierType : WInt { WTTWindow = 0, WTTRectangle = 1 };

class VXM_API WToolTip : public WControl {
  W_CLASS_IDENTITY(WToolTip)
 public:
  WToolTip();
  virtual ~WToolTip();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;
  virtual WBool SetParent(const WWindow* parent) override;
  virtual WWindow* GetParent() const override;
  virtual WRect GetRectangle(WBool screen) const override;
  virtual WBool SetText(const WString& text) override;
  virtual WString GetText() const override;
  // Carries every tool with its text.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;
  // Moves the tooltip window, repainting it.
  virtual WBool SetRectangle(const WRect& rectangle);
  using WWindow::SetRectangle;

  WBool Activate();
  WBool Deactivate();
  int GetCount() const;
  WBool SetDelayTime(int milliseconds);
  // Adds one tool owned by the window (TTM_ADDTOOLA) and makes this the tooltip of the owner
  // and of the tool window; with textOnDemand the text is asked for each time
  // (NeedToolTipTextEvent). True when the control took the tool.
  WBool Add(WWindow* owner, WToolTipIdentifierType kind, const WRect& rectangle, const char* text,
            WWindow* tool, WLong id, WBool textOnDemand);
  // Whether tool i could be read (and was deleted).
  WBool Delete(WLong i);
  // True when no tool is left.
  WBool DeleteAll();
  // The index of the tool at a client point of the window, or -1.
  WLong Retrieve(const WPoint& point, WWindow* window) const;
  WLong GetID(WLong i) const;
  void SetID(WLong i, WLong id);
  WWindow* GetParent(WLong i) const;
  WBool SetParent(WLong i, WWindow* owner);
  // The whole text; for a text-on-demand tool the text its owner answers now. The null string
  // when tool i cannot be read.
  WString GetText(WLong i) const;
  WBool SetText(WLong i, const WString& text);
  WToolTipIdentifierType GetType(WLong i) const;
  void SetType(WLong i, WToolTipIdentifierType kind);
  WWindow* GetWindow(WLong i) const;
  void SetWindow(WLong i, WWindow* window);
  // All zero when tool i cannot be read.
  WRect GetRectangle(WLong i) const;
  WBool SetRectangle(WLong i, const WRect& rectangle);
};
