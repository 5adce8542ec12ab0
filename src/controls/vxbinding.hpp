// Internal services of the bindable controls: the data target each control makes on first
// need, with its data handlers installed at that moment.
#pragma once
#include <vexmol/wdatatarget.hpp>

// The control's target, made on first need; the control's data handlers are installed right
// after it is made.
template <class Target>
Target* VxMakeDataTarget(Target*& target, WEventGenerator* control,
                         const WEventHandlerList* handlers) {
  if (!target) {
    target = new Target(control);
    control->SetEventHandlerList(handlers, nullptr);
  }
  return target;
}

inline WBool VxSetDataSource(WDataTarget* target, WDataSource* source) {
  return target ? target->SetDataSource(source) : false;
}

inline WBool VxSetDataColumns(WDataTarget* target, const WString& columns) {
  return target ? target->SetDataColumns(columns) : false;
}

inline WDataSource* VxGetDataSource(const WDataTarget* target) {
  return target ? target->GetDataSource() : nullptr;
}

inline WString VxGetDataColumns(const WDataTarget* target) {
  return target ? target->GetDataColumns() : WString();
}

// The column of an Open record bound as text; false when the target's column is unknown.
inline WBool VxBindCell(WDataTargetCell* target, WDataOpenEventData* event) {
  WShort index = target->GetIndex();
  if (index < 0 || !event || !event->dataSource) return false;
  event->dataSource->BindTarget(target, index, 1, 0, 0);
  return true;
}

// The source value of the target's column as text.
inline WString VxSourceText(const WDataTargetCell* target) {
  WString text;
  target->GetSourceValue().GetCHAR(text);
  return text;
}
