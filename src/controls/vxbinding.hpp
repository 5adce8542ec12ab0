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

// Defines a bindable control's handler table (close, open, available, request) and its four
// binding accessors on its `_dataTarget`, made on first need.
#define VX_IMPLEMENT_DATA_BINDING(Class)                                                     \
  const WEventHandlerList Class::DataHandlerList[] = {                                       \
      {DataCloseEvent, W_EVENT_HANDLER(&Class::DataCloseHandler), nullptr, nullptr},         \
      {DataOpenEvent, W_EVENT_HANDLER(&Class::DataOpenHandler), nullptr, nullptr},           \
      {DataAvailableEvent, W_EVENT_HANDLER(&Class::DataAvailableHandler), nullptr, nullptr}, \
      {DataRequestEvent, W_EVENT_HANDLER(&Class::DataRequestHandler), nullptr, nullptr},     \
      {NullEvent, nullptr, nullptr, nullptr}};                                               \
  WBool Class::SetDataSource(WDataSource* source) {                                          \
    W_TRACE_SCOPE("WBool " #Class "::SetDataSource(WDataSource*)");                          \
    return VxSetDataSource(VxMakeDataTarget(_dataTarget, this, DataHandlerList), source);    \
  }                                                                                          \
  WBool Class::SetDataColumns(const WString& columns) {                                      \
    W_TRACE_SCOPE("WBool " #Class "::SetDataColumns(const WString&)");                       \
    return VxSetDataColumns(VxMakeDataTarget(_dataTarget, this, DataHandlerList), columns);  \
  }                                                                                          \
  WDataSource* Class::GetDataSource() const { return VxGetDataSource(_dataTarget); }         \
  WString Class::GetDataColumns() const { return VxGetDataColumns(_dataTarget); }
