// The system list box ("LISTBOX").
#pragma once
#include "wcontrol.hpp"

class VXM_API WListBox : public WControl {
  W_CLASS_IDENTITY(WListBox)
 public:
  WListBox();
  virtual ~WListBox();

  // "WDataSource" (any case): the list box's own data-source interface; other names what
  // WObject answers.
  virtual void* GetInterface(const char* name) const override;
};
