// The tree view of the common controls ("SysTreeView32").
#pragma once
#include "wcontrol.hpp"

class VXM_API WTreeView : public WControl {
  W_CLASS_IDENTITY(WTreeView)
 public:
  WTreeView();
  virtual ~WTreeView();

  // Never: the tree view runs its own drags.
  virtual WBool WantsDragMessage(WULong button) const override;
};
