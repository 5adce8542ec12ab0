// WOleDispatchHelper and the records of failed automation calls.
#include <stdarg.h>

#include <new>
#include <vexmol/wmsgbox.hpp>
#include <vexmol/woleapp.hpp>
#include <vexmol/woleauto.hpp>
#include <vexmol/wwindow.hpp>

#include "woleinvoke.hpp"

namespace {

// The owner is the application window when an application object exists. Otherwise it is null, and
// WExceptionInfo::Display then offers no help, because WinHelp needs a window handle.
WWindow* AutomationErrorOwner() {
  WOleApplicationObject* app = WOleApplicationObject::GetOleApplicationObject();
  return app ? app->GetApplicationWindow() : nullptr;
}

// Free deletes the strings of a record, so a copied record needs WString objects of its own. A
// null source stays null, which keeps a missing text apart from an empty one.
WString* CopyOf(const WString* s) { return s ? new WString(*s, true) : nullptr; }

// The end of every call: the result stored as the call asked, a failure shown as the thread
// asks.
WBool Outcome(WOleInvokeHelper& engine, WBool ok, void* result, WVarType resultType) {
  // The conversion runs only after a successful call and only when the caller gave a place for the
  // result. If the value cannot be converted, ok turns false here, so the failure is shown and
  // returned just like a failed call.
  if (ok && result) ok = engine.AssignResult(result, resultType);
  if (!ok) engine.ShowError(false);
  return ok;
}

}  // namespace

// ---- WExceptionInfo ----------------------------------------------------------------------

WExceptionInfo::WExceptionInfo()
    : wCode(0),
      scode(0),
      source(nullptr),
      description(nullptr),
      helpFile(nullptr),
      helpContext(0) {}

// Sharing the string pointers would make two destructors delete the same objects, hence the CopyOf
// calls.
WExceptionInfo::WExceptionInfo(const WExceptionInfo& o)
    : wCode(o.wCode),
      scode(o.scode),
      source(CopyOf(o.source)),
      description(CopyOf(o.description)),
      helpFile(CopyOf(o.helpFile)),
      helpContext(o.helpContext) {}

WExceptionInfo& WExceptionInfo::operator=(const WExceptionInfo& o) {
  // On self-assignment, Free would delete the very strings that are about to be copied.
  if (this == &o) return *this;
  Free();
  wCode = o.wCode;
  scode = o.scode;
  source = CopyOf(o.source);
  description = CopyOf(o.description);
  helpFile = CopyOf(o.helpFile);
  helpContext = o.helpContext;
  return *this;
}

WExceptionInfo::~WExceptionInfo() { Free(); }

// Fields and pointers are reset as well, so operator= can refill the record, and a second Free
// finds only null pointers, whose deletion does nothing.
void WExceptionInfo::Free() {
  wCode = 0;
  scode = 0;
  helpContext = 0;
  delete source;
  delete description;
  delete helpFile;
  source = description = helpFile = nullptr;
}

void WExceptionInfo::Display() {
  WWindow* owner = AutomationErrorOwner();
  WString text("");
  if (source) {
    text.Concat(*source);
    text.Concat("\n");
  }
  // The widths are minimums that count the 0x prefix: a wCode of 5 prints as 0x05, and an scode of
  // 0x80020009 prints in full although it is longer than eight characters.
  text.Concatf("WCode: %#04x, SCode: %#08x\n", static_cast<unsigned>(wCode),
               static_cast<unsigned>(scode));
  if (description) text.Concat(*description);
  // Help needs both a help file and a live window to pass to WinHelp. If either is missing, the
  // box has just an OK button and its answer is ignored.
  WBool offerHelp = helpFile && owner && owner->GetHandle();
  if (offerHelp) text.Concat("\n\nDisplay Help?");
  WMessageBoxReturn answer =
      WMessageBox::Message(owner, WMBLError, offerHelp ? WMBBYesNo : WMBBOk, "Automation Exception",
                           text.GetAnsiText(), WMBDFirst, WMBATaskModal);
  if (offerHelp && answer == WMBRYes)
    WinHelpA(owner->GetHandle(), helpFile->GetAnsiText(), HELP_CONTEXT, helpContext);
}

// ---- WOleAutomationErrorInfo -------------------------------------------------------------

WOleAutomationErrorInfo::WOleAutomationErrorInfo() : errorKind(0), parameterIndex(-1), hresult(0) {}

WOleAutomationErrorInfo::WOleAutomationErrorInfo(const WOleAutomationErrorInfo& o)
    : errorKind(o.errorKind),
      exceptionInfo(o.exceptionInfo),
      parameterIndex(o.parameterIndex),
      hresult(o.hresult) {}

WOleAutomationErrorInfo& WOleAutomationErrorInfo::operator=(const WOleAutomationErrorInfo& o) {
  if (this == &o) return *this;
  errorKind = o.errorKind;
  exceptionInfo = o.exceptionInfo;
  parameterIndex = o.parameterIndex;
  hresult = o.hresult;
  return *this;
}

WOleAutomationErrorInfo::~WOleAutomationErrorInfo() {}

void WOleAutomationErrorInfo::Display() {
  // Kind 10 is the one whose text comes from exceptionInfo, so the table below has no entry for
  // it.
  if (errorKind == 10) {
    exceptionInfo.Display();
    return;
  }
  static const char* const texts[] = {
      "Success.",
      "Uninitialized IDispatch Helper.",
      "There is no valid error information.",
      "The call was failed before the call to the Automation server was made.",
      "Out of memory error.",
      "Too many parameters were specified to the property or method.",
      "Unrecognised named parameter.",
      "The number of parameters specified is different from the number of arguments accepted "
      "by the property or method.",
      nullptr,
      "One of the arguments did not have a valid type.",
      nullptr,
      "The requested member does not exist.",
      "One of the parameters could not be coerced into the required type.",
      "Parameter %d does not correspond to a parameter on the method.",
      "One or more parameters could not be coerced.Parameter %d was the first of these.",
      "The call failed by the server (HRESULT %#08x)."};
  // Kinds outside 0 to 15 use entry 0, and kind 8, whose entry is null, borrows the text of 7. So
  // -3 shows entry 0, 8 shows entry 7 and 15 shows entry 15.
  WLong kind = errorKind < 0 || errorKind > 15 ? 0 : errorKind;
  if (kind == 8) kind = 7;
  WString text;
  // The arguments must match the placeholders: texts 13 and 14 hold a %d and text 15 a hexadecimal
  // one. The rest hold none and go through %s. A new text with a placeholder needs its own branch
  // here.
  if (kind == 13 || kind == 14)
    text.Sprintf(texts[kind], static_cast<int>(parameterIndex));
  else if (kind == 15)
    text.Sprintf(texts[kind], static_cast<unsigned>(hresult));
  else
    text.Sprintf("%s", texts[kind]);
  WMessageBox::Message(AutomationErrorOwner(), WMBLError, WMBBOk, "Automation Exception",
                       text.GetAnsiText(), WMBDFirst, WMBATaskModal);
}

// ---- WOleDispatchHelper ------------------------------------------------------------------

W_CLASS_IMPLEMENT(WOleDispatchHelper, WObject)

WOleDispatchHelper::WOleDispatchHelper() : _engine(new (std::nothrow) WOleInvokeHelper()) {}

// The nothrow allocation can leave _engine null, and the methods below test for that before using
// it. A constructor cannot return the outcome of Create, so callers that need it should construct
// empty and call Create themselves.
WOleDispatchHelper::WOleDispatchHelper(const _wWPIDispatch* dispatch, bool adopt, bool loadTypeInfo)
    : _engine(new (std::nothrow) WOleInvokeHelper()) {
  if (dispatch) Create(const_cast<WPIDispatch>(dispatch), adopt, loadTypeInfo);
}

WOleDispatchHelper::WOleDispatchHelper(const _wWPIUnknown* unknown, bool releaseUnknown,
                                       bool loadTypeInfo)
    : _engine(new (std::nothrow) WOleInvokeHelper()) {
  if (unknown) Create(const_cast<WPIUnknown>(unknown), releaseUnknown, loadTypeInfo);
}

WOleDispatchHelper::~WOleDispatchHelper() {
  Destroy();
  delete _engine;
}

WBool WOleDispatchHelper::Create(WPIDispatch dispatch, WBool adopt, WBool loadTypeInfo) {
  return _engine ? _engine->Attach(dispatch, adopt, loadTypeInfo) : false;
}

WBool WOleDispatchHelper::Create(WPIUnknown unknown, WBool releaseUnknown, WBool loadTypeInfo) {
  return _engine ? _engine->AttachUnknown(unknown, releaseUnknown, loadTypeInfo) : false;
}

void WOleDispatchHelper::Destroy() {
  if (_engine) _engine->Release();
}

void WOleDispatchHelper::ClearErrorInfo() {
  if (_engine) _engine->ClearResult();
}

// The caller gets a reference of its own and must release it. The pointer therefore stays valid
// after Destroy has released the helper's side.
WPIDispatch WOleDispatchHelper::GetDispatchInterface() const {
  IDispatch* d = _engine ? _engine->GetDispatch() : nullptr;
  if (d) d->AddRef();
  return d;
}

// No result variant is passed to the engine; Outcome fetches the value from it afterwards through
// AssignResult. The address of arguments is passed, so the engine can advance the pointer as it
// reads the values.
WBool WOleDispatchHelper::InvokeList(WMemberID id, WDispatchFlag flags, unsigned count,
                                     WVarType* types, WVarType resultType, void* result,
                                     char* arguments) {
  if (!_engine) return false;
  return Outcome(
      *_engine, _engine->InvokeHelper(id, flags, -1, count, types, resultType, nullptr, &arguments),
      result, resultType);
}

WBool WOleDispatchHelper::Invoke(WMemberID id, WDispatchFlag flags, unsigned count, WVarType* types,
                                 WVarType resultType, void* result, ...) {
  va_list ap;
  va_start(ap, result);
  // The cast relies on va_list being a plain pointer into the argument block. The entries of types
  // must match what the caller really pushed, since nothing else describes those values.
  WBool ok = InvokeList(id, flags, count, types, resultType, result, reinterpret_cast<char*>(ap));
  va_end(ap);
  return ok;
}

WBool WOleDispatchHelper::Invoke(WMemberID id, WDispatchFlag flags, WVarType resultType,
                                 void* result, WOleParmList& parms) {
  if (!_engine) return false;
  return Outcome(*_engine, _engine->InvokeParmList(id, flags, nullptr, resultType, parms), result,
                 resultType);
}

WBool WOleDispatchHelper::Method(WMemberID id, unsigned count, WVarType* types, WVarType resultType,
                                 void* result, ...) {
  va_list ap;
  va_start(ap, result);
  WBool ok = InvokeList(id, WDispatchMethod, count, types, resultType, result,
                        reinterpret_cast<char*>(ap));
  va_end(ap);
  return ok;
}

// A read has no arguments, so a count of 0 goes with null type and argument pointers.
WBool WOleDispatchHelper::PropertyGet(WMemberID id, WVarType resultType, void* result) {
  if (!_engine) return false;
  return Outcome(
      *_engine,
      _engine->InvokeHelper(id, DISPATCH_PROPERTYGET, -1, 0, nullptr, resultType, nullptr, nullptr),
      result, resultType);
}

WBool WOleDispatchHelper::PropertyPut(WMemberID id, WVarType type, ...) {
  va_list ap;
  va_start(ap, type);
  // A put has exactly one argument, the new value, so its type becomes an array of one. The null
  // result makes Outcome skip the conversion step.
  WVarType types[1] = {type};
  WBool ok = InvokeList(id, WDispatchPropertyPut, 1, types, VT_EMPTY, nullptr,
                        reinterpret_cast<char*>(ap));
  va_end(ap);
  return ok;
}

WBool WOleDispatchHelper::PropertyPutRef(WMemberID id, WVarType type, ...) {
  va_list ap;
  va_start(ap, type);
  WVarType types[1] = {type};
  WBool ok = InvokeList(id, WDispatchPropertyPutRef, 1, types, VT_EMPTY, nullptr,
                        reinterpret_cast<char*>(ap));
  va_end(ap);
  return ok;
}

WOleAutomationErrorInfo WOleDispatchHelper::GetErrorInfo() const {
  WOleAutomationErrorInfo info;
  if (_engine) _engine->GetErrorInfo(info);
  return info;
}

// With no engine the answer is the integer 0 rather than an empty variant.
WVariant WOleDispatchHelper::GetLastResult() const {
  WVariant v;
  if (!_engine) {
    v.Init();
    v.value.vt = VT_I4;
    v.value.lVal = 0;
    return v;
  }
  _engine->GetLastResult(v);
  return v;
}

WVarType WOleDispatchHelper::GetLastResultType() const {
  return _engine ? _engine->GetLastResultType() : static_cast<WVarType>(VT_EMPTY);
}

WBool WOleDispatchHelper::IDofName(const WString& name, WMemberID& id) {
  return _engine ? _engine->IDofName(name, id) : false;
}
