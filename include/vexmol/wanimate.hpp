// The animation control of the common controls ("SysAnimate32"): a silent clip from a file or
// from a resource of the program.
#pragma once
#include "wcontrol.hpp"
#include "wresid.hpp"
#include "wstring.hpp"

// AnimationStartEvent and AnimationStopEvent.
class VXM_API WAnimationEventData : public WEventData {
 public:
  WAnimationEventData();
  WULong reserved;  // never filled
};

class VXM_API WAnimation : public WControl {
  W_CLASS_IDENTITY(WAnimation)
 public:
  WAnimation();
  // Stops and closes a clip that is still open.
  virtual ~WAnimation();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;
  virtual WBool ProcessCommand(WUInt id, WNotify code, WNotifyInfo info, WLong& result) override;
  // Re-opens the clip from where it last came.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;

  WBool Open(const char* file);
  // A clip resource of the executable (or of the module given by the resource id's module).
  WBool Open(const WResourceID& id);
  WBool Close();
  WBool Play(WInt repeat, WShort from, WShort to);
  WBool Stop();

  WBool GetAutoPlay() const;
  WBool SetAutoPlay(WBool on);
  WBool GetCentered() const;
  WBool SetCentered(WBool on);
  WBool GetTransparent() const;
  WBool SetTransparent(WBool on);

 protected:
  WBool SendOpen(const char* name);

  WString _fileName;
  WResourceID _resource;
  WBool _fromFile;
  WBool _fromResource;
};
