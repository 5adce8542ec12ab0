// The demo's toolbar, docked at the top of the main form, and two panes with a split bar.
#pragma once
#include <vexmol/wform.hpp>
#include <vexmol/wsplitbar.hpp>
#include <vexmol/wtoolbar.hpp>

class DemoTools : public WObject {
 public:
  // One button per command; a click sends the form the command its menu item sends.
  WBool Build(WForm* form, const WUShort* commands, const char* const* labels, int count);
  // What a click on the command's button would send.
  void Click(WUShort command);

  WToolbar toolbar;
  WWindow left;
  WWindow right;
  WVSplitBar bar;

 private:
  WBool OnClick(WObject*, WEventData* data);
  WBool OnPaintPane(WObject* source, WEventData* data);
  WForm* _form = nullptr;
};
