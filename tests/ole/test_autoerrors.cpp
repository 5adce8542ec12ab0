// Failed automation calls: error kinds, the server's exception record, and the message boxes
// that show them.
#include <functional>
#include <memory>
#include <string>
#include <vexmol/wcombase.hpp>
#include <vexmol/wform.hpp>

#include "oletest.hpp"

using oletest::BoxAnswerer;
using oletest::BoxSeen;
using oletest::CalcTest;

namespace {

// Makes automation calls that mostly fail and checks what the dispatch helper reports: an error
// kind, a parameter index, an HRESULT and, for exceptions, the server's record. NewCalc wraps a
// fresh server object in a helper that takes over its reference, and the tests call it by member
// id and then read GetErrorInfo. The message-box tests create a BoxAnswerer before the step that
// shows the box, then Wait for what it saw. Tests that switch on error boxes or set an application
// window undo it at their end, because that state is held by the application object and not by the
// helper.
WOleDispatchHelper* NewCalc(const oletest::CalcServer& server) {
  IDispatch* d = server.Create();
  return d ? new WOleDispatchHelper(static_cast<const _wWPIDispatch*>(d), true, false) : nullptr;
}

}  // namespace

// Kind 2 is the state before any call. Calling without an interface changes it to 1, and the last
// result stays empty in both cases.
TEST_F(CalcTest, RecordBeforeAnyCallAndWithoutInterface) {
  WOleDispatchHelper fresh;
  WOleAutomationErrorInfo info = fresh.GetErrorInfo();
  EXPECT_EQ(info.errorKind, 2);
  EXPECT_EQ(info.parameterIndex, -1);
  EXPECT_EQ(info.hresult, 0);
  EXPECT_EQ(fresh.GetLastResult().GetType(), VT_EMPTY);

  WVarType types[1] = {VT_I4};
  EXPECT_FALSE(fresh.Method(VXCALC_ADD, 1, types, VT_I4, nullptr, 1L));
  EXPECT_EQ(fresh.GetErrorInfo().errorKind, 1);
  EXPECT_EQ(fresh.GetLastResult().GetType(), VT_EMPTY);
  EXPECT_EQ(fresh.GetDispatchInterface(), nullptr);
}

// Each row fails in a different way, and the same helper is used throughout, so each call must
// replace the record of the one before.
TEST_F(CalcTest, ErrorKindsByTheServersAnswer) {
  std::unique_ptr<WOleDispatchHelper> calc(NewCalc(*server));
  ASSERT_TRUE(calc);
  WString abc("abc");
  // The types describe the values that follow the result pointer, in the caller's order. A VT_BSTR
  // value is passed as the address of a WString.
  WVarType scale[3] = {VT_R8, VT_I4, VT_BSTR};
  WVarType three[3] = {VT_I4, VT_I4, VT_I4};
  WVarType none[1] = {VT_I4};
  struct Case {
    const char* what;
    std::function<WBool()> call;
    WLong kind;
    // Counted from 0 in the caller's order. Invoke counts from the end, so its slot 0 of three
    // values becomes 3 - 1 - 0 = 2. The value -2 means the index is not checked, while -1 is a
    // real expectation: no parameter.
    WLong parameter;
    // Zero where the failure comes with no HRESULT, as when values are given without their types.
    HRESULT hr;
  } cases[] = {
      // The third value cannot become a number: Invoke names slot 0, the caller's last.
      {"type mismatch",
       [&] { return calc->Method(VXCALC_SCALE, 3, scale, VT_R8, nullptr, 1.0, 2L, &abc); }, 14, 2,
       DISP_E_TYPEMISMATCH},
      {"too many values",
       [&] { return calc->Method(VXCALC_ADD, 3, three, VT_I4, nullptr, 1L, 2L, 3L); }, 7, -2,
       DISP_E_BADPARAMCOUNT},
      {"no such member", [&] { return calc->Method(777, 1, none, VT_I4, nullptr, 1L); }, 11, -2,
       DISP_E_MEMBERNOTFOUND},
      {"values without types",
       [&] { return calc->Method(VXCALC_ADD, 2, nullptr, VT_I4, nullptr, 1L, 2L); }, 8, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call()) << c.what;
    WOleAutomationErrorInfo info = calc->GetErrorInfo();
    EXPECT_EQ(info.errorKind, c.kind) << c.what;
    if (c.parameter != -2) EXPECT_EQ(info.parameterIndex, c.parameter) << c.what;
    EXPECT_EQ(info.hresult, c.hr) << c.what;
  }
  // The record stays until the next call or ClearErrorInfo.
  EXPECT_EQ(calc->GetErrorInfo().errorKind, 8);
  // Clearing returns the record to kind 2, the same as before any call.
  calc->ClearErrorInfo();
  EXPECT_EQ(calc->GetErrorInfo().errorKind, 2);
}

TEST_F(CalcTest, ServerExceptionGivesItsFullRecord) {
  std::unique_ptr<WOleDispatchHelper> calc(NewCalc(*server));
  ASSERT_TRUE(calc);
  WVarType types[1] = {VT_I4};
  // One odd and one even code, because the server adds a help file and context only for even ones.
  for (long code : {3L, 4L}) {
    EXPECT_FALSE(calc->Method(VXCALC_FAIL, 1, types, VT_EMPTY, nullptr, code));
    WOleAutomationErrorInfo info = calc->GetErrorInfo();
    EXPECT_EQ(info.errorKind, 10);
    EXPECT_EQ(info.hresult, DISP_E_EXCEPTION);
    // The scode keeps the method's own HRESULT, 0x80040203 for code 3, while info.hresult holds
    // only the general DISP_E_EXCEPTION.
    EXPECT_EQ(static_cast<HRESULT>(info.exceptionInfo.scode),
              MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x200 + code));
    ASSERT_NE(info.exceptionInfo.source, nullptr);
    EXPECT_STREQ(info.exceptionInfo.source->GetAnsiText(), "Vexmol.TestCalc");
    ASSERT_NE(info.exceptionInfo.description, nullptr);
    EXPECT_EQ(std::string(info.exceptionInfo.description->GetAnsiText()),
              "Failure number " + std::to_string(code));
    if (code % 2 == 0) {
      ASSERT_NE(info.exceptionInfo.helpFile, nullptr);
      EXPECT_STREQ(info.exceptionInfo.helpFile->GetAnsiText(), "vxcalc.hlp");
      EXPECT_EQ(info.exceptionInfo.helpContext, 77u);
    } else {
      // A string the server did not set arrives as a null pointer, not as an empty WString.
      EXPECT_EQ(info.exceptionInfo.helpFile, nullptr);
    }
    // Copies are deep.
    WOleAutomationErrorInfo copy = info;
    // The original lets go of its strings first, and the copy must still have its description
    // afterwards.
    info.exceptionInfo.Free();
    ASSERT_NE(copy.exceptionInfo.description, nullptr);
    EXPECT_NE(copy.exceptionInfo.description, info.exceptionInfo.description);
  }
}

TEST_F(CalcTest, GetDispatchInterfaceAddsOneReferenceEachTime) {
  IDispatch* d = server->Create();
  // With false as the second argument the helper takes a reference of its own, so the test still
  // has to release d itself.
  WOleDispatchHelper h(static_cast<const _wWPIDispatch*>(d), false, false);
  IDispatch* a = h.GetDispatchInterface();
  IDispatch* b = h.GetDispatchInterface();
  EXPECT_EQ(a, d);
  EXPECT_EQ(b, d);
  // Ours, the helper's and the two answers.
  EXPECT_EQ(d->AddRef(), 5u);
  d->Release();
  a->Release();
  b->Release();
  h.Destroy();
  // The three releases bring 5 down to 2 and Destroy drops the helper's, so this is the last
  // reference and the server answers 0.
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(CalcTest, FailingCallsShowTheirBoxOnlyWhenTheThreadAsks) {
  WOleApplicationObject* app = WOleApplicationObject::GetOleApplicationObject();
  ASSERT_NE(app, nullptr);
  std::unique_ptr<WOleDispatchHelper> calc(NewCalc(*server));
  ASSERT_TRUE(calc);
  WVarType types[1] = {VT_I4};

  // Off (the default): the call answers false and shows nothing.
  EXPECT_FALSE(app->GetShowAutomationErrors());
  // No BoxAnswerer is waiting here, so a box would have nobody to answer it.
  EXPECT_FALSE(calc->Method(777, 1, types, VT_I4, nullptr, 1L));

  ASSERT_TRUE(app->SetShowAutomationErrors(true));
  {
    BoxAnswerer answer(IDOK);
    EXPECT_FALSE(calc->Method(777, 1, types, VT_I4, nullptr, 1L));
    BoxSeen seen = answer.Wait();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.caption, "Automation Exception");
    EXPECT_EQ(seen.text, "The requested member does not exist.");
  }
  {
    // An exception shows the server's record, its source first.
    BoxAnswerer answer(IDOK);
    EXPECT_FALSE(calc->Method(VXCALC_FAIL, 1, types, VT_EMPTY, nullptr, 5L));
    BoxSeen seen = answer.Wait();
    ASSERT_TRUE(seen.found);
    char code[64];
    // The # flag adds no prefix to a zero, so the first number prints as 0000. The second prints
    // as 0x80040205, already longer than its width of 8.
    _snprintf(code, sizeof(code), "WCode: %#04x, SCode: %#08x\n", 0u,
              static_cast<unsigned>(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x205)));
    EXPECT_EQ(seen.text, std::string("Vexmol.TestCalc\n") + code + "Failure number 5");
    EXPECT_TRUE(seen.hasOk);
    // Code 5 is odd, so the record has no help file and the box has no question to ask.
    EXPECT_FALSE(seen.hasYes);
  }
  // Back to the default, which the start of this test expects.
  app->SetShowAutomationErrors(false);
}

// Fills records by hand, so that kinds the server does not produce can be checked too. Kinds 13
// and 14 print the parameter index as it stands, 15 prints the HRESULT, and 16 gives the same text
// as 0.
TEST_F(CalcTest, ErrorTextsOfEachKind) {
  struct {
    WLong kind;
    WLong parameter;
    WLong hr;
    const char* text;
  } cases[] = {
      {0, -1, 0, "Success."},
      {3, -1, 0, "The call was failed before the call to the Automation server was made."},
      {8, -1, 0,
       "The number of parameters specified is different from the number of arguments accepted "
       "by the property or method."},
      {13, 4, 0, "Parameter 4 does not correspond to a parameter on the method."},
      {14, 2, 0, "One or more parameters could not be coerced.Parameter 2 was the first of these."},
      {15, -1, static_cast<WLong>(0x80004005),
       "The call failed by the server (HRESULT 0x80004005)."},
      {16, -1, 0, "Success."},
  };
  for (const auto& c : cases) {
    WOleAutomationErrorInfo info;
    info.errorKind = c.kind;
    info.parameterIndex = c.parameter;
    info.hresult = c.hr;
    BoxAnswerer answer(IDOK);
    // Display is called directly and shows its box although this test never switches error boxes
    // on.
    info.Display();
    BoxSeen seen = answer.Wait();
    ASSERT_TRUE(seen.found) << c.kind;
    EXPECT_EQ(seen.caption, "Automation Exception");
    EXPECT_EQ(seen.text, c.text) << c.kind;
  }
}

TEST_F(CalcTest, ExceptionWithHelpFileOffersHelpWithAnApplicationWindow) {
  WOleApplicationObject* app = WOleApplicationObject::GetOleApplicationObject();
  ASSERT_NE(app, nullptr);
  WForm form;
  // A real window is needed, because its handle is later compared with the owner of the box.
  ASSERT_TRUE(form.Create(nullptr, WRect(), "automation owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                          nullptr));
  WExceptionInfo e;
  // The same value that the server's Fail(4) returns, with the help file and context it sets.
  e.scode = 0x80040204;
  e.description = new WString("with help");
  e.helpFile = new WString("vxcalc.hlp");
  e.helpContext = 77;
  {
    // Without an application window: no owner, OK only.
    BoxAnswerer answer(IDOK);
    e.Display();
    BoxSeen seen = answer.Wait();
    ASSERT_TRUE(seen.found);
    // The help file alone is not enough: without an application window the box does not offer
    // help.
    EXPECT_FALSE(seen.hasYes);
  }
  ASSERT_TRUE(app->SetApplicationWindow(&form));
  {
    // Answers No to the help question, so the test does not ask for the help file to be opened.
    BoxAnswerer answer(IDNO);
    e.Display();
    BoxSeen seen = answer.Wait();
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.hasYes);
    EXPECT_EQ(seen.owner, form.GetHandle());
    // Searches for a part of the text, so whatever the box prints ahead of the description does
    // not matter.
    EXPECT_NE(seen.text.find("with help\n\nDisplay Help?"), std::string::npos) << seen.text;
  }
  // The form is a local variable, so the application object must forget it before it is destroyed.
  app->SetApplicationWindow(nullptr);
}

// Wine's own automation servers give scode-only exception records.
TEST_F(CalcTest, WineDictionaryByNameWithIndexedPropertyGet) {
  CountedSecondRun([] {
    // The dictionary and its helper are made inside the lambda, so nothing from one run lives on
    // into the next. The helper takes over the reference, which is why d is not released here.
    IDispatch* d = oletest::NewDictionary();
    ASSERT_NE(d, nullptr);
    WOleDispatchHelper dict(static_cast<const _wWPIDispatch*>(d), true, true);
    WMemberID add = 0, item = 0, count = 0;
    // The three names are written in different cases on purpose: the lookup must not depend on
    // case.
    ASSERT_TRUE(dict.IDofName(WString("Add"), add));
    ASSERT_TRUE(dict.IDofName(WString("item"), item));
    ASSERT_TRUE(dict.IDofName(WString("COUNT"), count));
    WString key("key"), value("value");
    WVariant k(key), v(value);
    WVarType types[2] = {VT_VARIANT, VT_VARIANT};
    ASSERT_TRUE(dict.Method(add, 2, types, VT_EMPTY, nullptr, &k, &v));
    long n = 0;
    ASSERT_TRUE(dict.PropertyGet(count, VT_I4, &n));
    EXPECT_EQ(n, 1);
    WString got;
    WVarType one[1] = {VT_VARIANT};
    // An indexed property read passes the index like a method argument, after the address for the
    // result.
    ASSERT_TRUE(dict.Invoke(item, WDispatchPropertyGet, 1, one, VT_BSTR, &got, &k));
    EXPECT_STREQ(got.GetAnsiText(), "value");
    // A second Add of the same key raises an exception with only an scode.
    EXPECT_FALSE(dict.Method(add, 2, types, VT_EMPTY, nullptr, &k, &v));
    WOleAutomationErrorInfo info = dict.GetErrorInfo();
    EXPECT_EQ(info.errorKind, 10);
    EXPECT_NE(info.exceptionInfo.scode, 0);
  });
}

namespace {

// An object whose IDispatch has the default answers: no type information at all.
struct Bare : public IUnknown {
  // Members are initialised in the order of their declaration, so refs is already 1 when dispatch
  // is given this object.
  Bare() : dispatch(this) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = IsEqualIID(iid, IID_IDispatch) ? static_cast<void*>(&dispatch)
                                          : static_cast<void*>(static_cast<IUnknown*>(this));
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  LONG refs = 1;
  WIDispatch dispatch;
};

}  // namespace

TEST_F(CalcTest, ParameterListsThatNeedTypeInformationFailWithoutIt) {
  Bare bare;
  {
    // Handed over as IUnknown, unlike the other helpers here, which are given an IDispatch.
    WOleDispatchHelper h(static_cast<const _wWPIUnknown*>(&bare), false, false);
    WOleParmList parms;
    // A named value needs type information to find its place. Without it the call ends as kind 3,
    // failed before the server was called.
    parms.Add(WString("named"), WVariant("x"));
    EXPECT_FALSE(h.Invoke(1, WDispatchMethod, VT_EMPTY, nullptr, parms));
    EXPECT_EQ(h.GetErrorInfo().errorKind, 3);
    // Without type information a positional list with a count still reaches the object.
    WOleParmList positional;
    // The count must be given here because there is no type information to take it from.
    positional.SetParmCount(1);
    positional.Add(0, WVariant("x"));
    EXPECT_FALSE(h.Invoke(1, WDispatchMethod, VT_EMPTY, nullptr, positional));
    WOleAutomationErrorInfo info = h.GetErrorInfo();
    // E_NOTIMPL is the object's own answer, which shows that the call got through to it. Kind 15
    // stands for a plain failure HRESULT from the server.
    EXPECT_EQ(info.errorKind, 15);
    EXPECT_EQ(info.hresult, E_NOTIMPL);
  }
  // The inner block has already destroyed the helper, so every reference it took must be back.
  EXPECT_EQ(bare.refs, 1);
}

namespace {

VARIANT DecimalOf(double d) {
  VARIANT v;
  VariantInit(&v);
  VarDecFromR8(d, &v.decVal);
  v.vt = VT_DECIMAL;  // after the value: a DECIMAL's first word is the variant's type
  return v;
}

}  // namespace

// A result that cannot be made the asked type fails the call with the conversion's HRESULT, the
// server's answer kept as the last result and the caller's storage untouched.
TEST_F(CalcTest, AResultThatCannotBeConvertedFailsTheCallAndKeepsTheStorage) {
  // The first run loads what OLE keeps for the process (the dictionary's type library).
  oletest::CalcServer* srv = server;
  CountedSecondRun([srv] {
    // The objects belong to the lambda, so each run releases what it made before it ends.
    std::unique_ptr<WOleDispatchHelper> calc(NewCalc(*srv));
    ASSERT_TRUE(calc);
    IDispatch* d = oletest::NewDictionary();
    ASSERT_NE(d, nullptr);
    WOleDispatchHelper dict(static_cast<const _wWPIDispatch*>(d), true, false);
    WMemberID add = 0, item = 0;
    ASSERT_TRUE(dict.IDofName(WString("Add"), add));
    ASSERT_TRUE(dict.IDofName(WString("Item"), item));
    WVariant key("key"), cafe(WString("caf\xe9 text"));
    WVarType two[2] = {VT_VARIANT, VT_VARIANT};
    ASSERT_TRUE(dict.Method(add, 2, two, VT_EMPTY, nullptr, &key, &cafe));

    WVarType one[1] = {VT_VARIANT};
    // 99999999999 is above the VT_I4 limit of 2147483647. 70000 would fit there but is above the
    // VT_I2 limit of 32767.
    WVariant big(WString("99999999999")), large(WString("70000")), decimal(DecimalOf(12.75));
    // Echo sends back the value it was given, so the call itself succeeds and only converting the
    // result can fail. The returned function refers to v, so the variants must outlive the table.
    auto echo = [&](WVariant& v) {
      return [&](WVarType t, void* out) { return calc->Method(VXCALC_ECHO, 1, one, t, out, &v); };
    };
    struct Case {
      const char* what;
      // The helper that makes the call, since the record and the last result are read from it
      // afterwards.
      WOleDispatchHelper* helper;
      std::function<WBool(WVarType, void*)> call;
      WVarType asked;
      HRESULT hr;
      WLong kind;
      VARTYPE kept;  // the last result: the server's answer
    } cases[] = {
        {"dictionary item of text as VT_I4", &dict,
         [&](WVarType t, void* out) {
           return dict.Invoke(item, WDispatchPropertyGet, 1, one, t, out, &key);
         },
         VT_I4, DISP_E_TYPEMISMATCH, 14, VT_BSTR},
        {"text as VT_R8", calc.get(), echo(cafe), VT_R8, DISP_E_TYPEMISMATCH, 14, VT_BSTR},
        {"text as VT_DISPATCH", calc.get(), echo(cafe), VT_DISPATCH, DISP_E_TYPEMISMATCH, 14,
         VT_BSTR},
        {"text as VT_BOOL", calc.get(), echo(cafe), VT_BOOL, DISP_E_TYPEMISMATCH, 14, VT_BSTR},
        {"too large for VT_I4", calc.get(), echo(big), VT_I4, DISP_E_OVERFLOW, 12, VT_BSTR},
        {"too large for VT_I2", calc.get(), echo(large), VT_I2, DISP_E_OVERFLOW, 12, VT_BSTR},
        {"text through a parameter list as VT_I4", calc.get(),
         [&](WVarType t, void* out) {
           // Takes the parameter-list form of Invoke instead of an array of types, and its result
           // must be refused in the same way.
           WOleParmList parms;
           parms.Add(0, cafe);
           return calc->Invoke(VXCALC_CONCAT, WDispatchMethod, t, out, parms);
         },
         VT_I4, DISP_E_TYPEMISMATCH, 14, VT_BSTR},
        // The library's variants hold no decimal: asked as a variant or as itself it is refused.
        {"decimal as VT_VARIANT", calc.get(), echo(decimal), VT_VARIANT, DISP_E_BADVARTYPE, 9,
         VT_EMPTY},
        {"decimal as VT_DECIMAL", calc.get(), echo(decimal), VT_DECIMAL, DISP_E_BADVARTYPE, 9,
         VT_EMPTY},
        {"decimal as its own type", calc.get(), echo(decimal), VT_EMPTY, DISP_E_BADVARTYPE, 9,
         VT_EMPTY},
    };
    // All eight bytes have a known value, so even a two-byte write for VT_I2 would show.
    const LONGLONG untouched = 0x1122334455667788LL;
    for (const Case& c : cases) {
      struct {
        LONGLONG raw;
        WVariant variant;
      } out = {untouched, WVariant(WString("kept"))};
      // A variant result needs a constructed WVariant to write to, while the other types get the
      // raw bytes. Both are checked after each case, whichever was passed.
      void* result = c.asked == VT_VARIANT ? static_cast<void*>(&out.variant) : &out.raw;
      EXPECT_FALSE(c.call(c.asked, result)) << c.what;
      EXPECT_EQ(out.raw, untouched) << c.what;
      ASSERT_EQ(out.variant.GetType(), VT_BSTR) << c.what;
      EXPECT_STREQ(static_cast<WString>(out.variant).GetAnsiText(), "kept") << c.what;
      WOleAutomationErrorInfo info = c.helper->GetErrorInfo();
      EXPECT_EQ(info.hresult, c.hr) << c.what;
      // Text that is no number, object or truth value gives 14, a number out of range gives 12,
      // and a type the library cannot hold gives 9.
      EXPECT_EQ(info.errorKind, c.kind) << c.what;
      EXPECT_EQ(info.parameterIndex, -1) << c.what;  // no argument: the result
      EXPECT_EQ(c.helper->GetLastResult().GetType(), c.kept) << c.what;
    }

    // Shown as every failed call is when the thread asks for it.
    WOleApplicationObject* app = WOleApplicationObject::GetOleApplicationObject();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->SetShowAutomationErrors(true));
    {
      BoxAnswerer answer(IDOK);
      // Starts at 7, so that a write of 0 on failure would be noticed as well.
      long n = 7;
      EXPECT_FALSE(calc->Method(VXCALC_ECHO, 1, one, VT_I4, &n, &cafe));
      BoxSeen seen = answer.Wait();
      // EXPECT lets the run continue to the line that switches the boxes off again. ASSERT would
      // return from the lambda here.
      EXPECT_TRUE(seen.found);
      EXPECT_EQ(seen.caption, "Automation Exception");
      EXPECT_EQ(n, 7);
    }
    app->SetShowAutomationErrors(false);
  });
}
