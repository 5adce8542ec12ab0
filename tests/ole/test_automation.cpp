// Driving the tests' automation server through WOleDispatchHelper: by name and by id, typed
// argument lists and parameter lists, properties, results and their lifetime.
#include "oletest.hpp"

using oletest::CalcTest;

namespace {

// A helper on a new object of the server; the helper holds the only reference.
struct Calc {
  explicit Calc(const oletest::CalcServer& server) : helper() {
    IDispatch* d = server.Create();
    if (d) helper.Create(d, true, false);
  }
  WOleDispatchHelper helper;
};

WMemberID IdOf(WOleDispatchHelper& h, const char* name) {
  WMemberID id = DISPID_UNKNOWN;
  EXPECT_TRUE(h.IDofName(WString(name), id)) << name;
  return id;
}

}  // namespace

TEST_F(CalcTest, MembersResolveByNameWithoutRegardToCase) {
  Calc calc(*server);
  struct {
    const char* name;
    WMemberID id;
  } cases[] = {{"Add", VXCALC_ADD},
               {"ADD", VXCALC_ADD},
               {"concat", VXCALC_CONCAT},
               {"Item", VXCALC_ITEM},
               {"NAME", VXCALC_NAME}};
  for (const auto& c : cases) EXPECT_EQ(IdOf(calc.helper, c.name), c.id) << c.name;
  WMemberID id = 1234;
  EXPECT_FALSE(calc.helper.IDofName(WString("NoSuchMember"), id));
  EXPECT_EQ(id, 1234);
  // A failed look-up leaves no error record.
  EXPECT_EQ(calc.helper.GetErrorInfo().errorKind, 2);
}

TEST_F(CalcTest, MethodWithTypedValuesAnswersTheResultAsAsked) {
  Calc calc(*server);
  WMemberID add = IdOf(calc.helper, "Add");
  WVarType types[2] = {VT_I4, VT_I4};
  long sum = 0;
  ASSERT_TRUE(calc.helper.Method(add, 2, types, VT_I4, &sum, 40L, 2L));
  EXPECT_EQ(sum, 42);
  VxCalcCall call = server->LastCall();
  EXPECT_EQ(call.flags, DISPATCH_METHOD);
  EXPECT_EQ(call.args, 2u);
  EXPECT_EQ(call.namedArgs, 0u);

  // The result converted to the asked type: a number as text, a text as a number.
  WString text;
  ASSERT_TRUE(calc.helper.Method(add, 2, types, VT_BSTR, &text, 7L, 5L));
  EXPECT_STREQ(text.GetAnsiText(), "12");
  WString digits("12"), empty("");
  WVarType texts[2] = {VT_BSTR, VT_BSTR};
  long number = 0;
  ASSERT_TRUE(
      calc.helper.Method(IdOf(calc.helper, "Concat"), 2, texts, VT_I4, &number, &digits, &empty));
  EXPECT_EQ(number, 12);
  EXPECT_EQ(calc.helper.GetLastResultType(), VT_I4);
}

TEST_F(CalcTest, ValuesArriveLastFirstAndALimitLeavesSlotsMissing) {
  Calc calc(*server);
  WVarType types[3] = {VT_R8, VT_I4, VT_I4};
  double r = 0;
  ASSERT_TRUE(calc.helper.Method(VXCALC_SCALE, 3, types, VT_R8, &r, 1.5, 4L, 3L));
  EXPECT_DOUBLE_EQ(r, 9.0);
  VxCalcCall call = server->LastCall();
  ASSERT_EQ(call.args, 3u);
  EXPECT_EQ(call.types[0], VT_I4);  // the last value
  EXPECT_EQ(call.types[2], VT_R8);  // the first value

  // Values left out are passed as missing: the server's defaults (factor 2, offset 0) apply.
  WVariant last;
  ASSERT_TRUE(calc.helper.Invoke(VXCALC_SCALE, WDispatchMethod, 1, types, VT_R8, &r, 5.0));
  EXPECT_DOUBLE_EQ(r, 10.0);
}

TEST_F(CalcTest, PropertiesGetPutAndIndexedProperties) {
  Calc calc(*server);
  WMemberID value = IdOf(calc.helper, "Value");
  ASSERT_TRUE(calc.helper.PropertyPut(value, VT_I4, 99L));
  VxCalcCall put = server->LastCall();
  EXPECT_EQ(put.flags, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(put.args, 1u);
  ASSERT_EQ(put.namedArgs, 1u);
  EXPECT_EQ(put.namedIds[0], DISPID_PROPERTYPUT);
  long v = 0;
  ASSERT_TRUE(calc.helper.PropertyGet(value, VT_I4, &v));
  EXPECT_EQ(v, 99);
  EXPECT_EQ(server->LastCall().flags, DISPATCH_PROPERTYGET);

  // Indexed: the index first, the value last.
  WMemberID item = IdOf(calc.helper, "Item");
  WString word("second");
  WVarType putTypes[2] = {VT_I4, VT_BSTR};
  ASSERT_TRUE(
      calc.helper.Invoke(item, WDispatchPropertyPut, 2, putTypes, VT_EMPTY, nullptr, 1L, &word));
  put = server->LastCall();
  EXPECT_EQ(put.flags, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(put.args, 2u);
  ASSERT_EQ(put.namedArgs, 1u);
  EXPECT_EQ(put.namedIds[0], DISPID_PROPERTYPUT);
  EXPECT_EQ(put.types[0], VT_BSTR);

  // A put by reference is sent as such, its value named as the property value; the server has
  // no such property.
  IDispatch* other = server->Create();
  EXPECT_FALSE(calc.helper.PropertyPutRef(value, VT_DISPATCH, other));
  VxCalcCall ref = server->LastCall();
  EXPECT_EQ(ref.flags, DISPATCH_PROPERTYPUTREF);
  ASSERT_EQ(ref.namedArgs, 1u);
  EXPECT_EQ(ref.namedIds[0], DISPID_PROPERTYPUT);
  EXPECT_EQ(ref.types[0], VT_DISPATCH);
  EXPECT_EQ(calc.helper.GetErrorInfo().errorKind, 11);
  other->Release();

  WVarType getTypes[1] = {VT_I4};
  WString read;
  ASSERT_TRUE(calc.helper.Invoke(item, WDispatchPropertyGet, 1, getTypes, VT_BSTR, &read, 1L));
  EXPECT_STREQ(read.GetAnsiText(), "second");
  VxCalcCall get = server->LastCall();
  EXPECT_EQ(get.flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  EXPECT_EQ(get.args, 1u);
}

TEST_F(CalcTest, ByReferenceArgumentsComeBackChanged) {
  Calc calc(*server);
  long a = 3, b = 8;
  WVarType types[2] = {VT_BYREF | VT_I4, VT_BYREF | VT_I4};
  ASSERT_TRUE(calc.helper.Method(VXCALC_SWAP, 2, types, VT_EMPTY, nullptr, &a, &b));
  EXPECT_EQ(a, 8);
  EXPECT_EQ(b, 3);
}

TEST_F(CalcTest, ParameterListsPositionalAndNamed) {
  Calc calc(*server);
  WMemberID concat = IdOf(calc.helper, "Concat");
  {
    // Named values matched to the type information without regard to case.
    WOleParmList parms;
    parms.Add(WString("SECOND"), WVariant("world"));
    parms.Add(WString("first"), WVariant("hello "));
    WString joined;
    ASSERT_TRUE(calc.helper.Invoke(concat, WDispatchMethod, VT_BSTR, &joined, parms));
    EXPECT_STREQ(joined.GetAnsiText(), "hello world");
    VxCalcCall call = server->LastCall();
    EXPECT_EQ(call.namedArgs, 2u);
    EXPECT_EQ(call.args, 2u);
  }
  {
    // Positional values with a parameter count need no type information.
    WOleParmList parms;
    parms.SetParmCount(2);  // first: it resets the last slot to missing
    parms.Add(0, WVariant("left"));
    parms.Add(1, WVariant("+right"));
    WString joined;
    ASSERT_TRUE(calc.helper.Invoke(concat, WDispatchMethod, VT_BSTR, &joined, parms));
    EXPECT_STREQ(joined.GetAnsiText(), "left+right");
  }
  {
    // A positional value and a named one; the parameter between stays missing (default 2).
    WOleParmList parms;
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R8;
    x.dblVal = 2.5;
    parms.Add(0, WVariant(x));
    VARIANT off;
    VariantInit(&off);
    off.vt = VT_I4;
    off.lVal = 1;
    parms.Add(WString("Offset"), WVariant(off));
    double r = 0;
    ASSERT_TRUE(calc.helper.Invoke(VXCALC_SCALE, WDispatchMethod, VT_R8, &r, parms));
    EXPECT_DOUBLE_EQ(r, 6.0);
  }
  {
    WOleParmList parms;
    parms.Add(WString("nosuch"), WVariant("x"));
    EXPECT_FALSE(calc.helper.Invoke(concat, WDispatchMethod, VT_BSTR, nullptr, parms));
    EXPECT_EQ(calc.helper.GetErrorInfo().errorKind, 6);
  }
  {
    WOleParmList parms;
    for (unsigned i = 0; i < 3; ++i) parms.Add(i, WVariant("x"));
    parms.Add(WString("first"), WVariant("y"));
    EXPECT_FALSE(calc.helper.Invoke(concat, WDispatchMethod, VT_BSTR, nullptr, parms));
    EXPECT_EQ(calc.helper.GetErrorInfo().errorKind, 5);
  }
}

TEST_F(CalcTest, ParameterListPropertiesThroughTypeInformation) {
  Calc calc(*server);
  WMemberID value = IdOf(calc.helper, "Value");
  WOleParmList put;
  VARIANT seven;
  VariantInit(&seven);
  seven.vt = VT_I4;
  seven.lVal = 7;
  put.Add(0, WVariant(seven));
  ASSERT_TRUE(calc.helper.Invoke(value, WDispatchPropertyPut, VT_EMPTY, nullptr, put));
  WOleParmList none;
  WVariant got;
  ASSERT_TRUE(calc.helper.Invoke(value, WDispatchPropertyGet, VT_VARIANT, &got, none));
  EXPECT_EQ(got.GetType(), VT_I4);
  EXPECT_EQ(static_cast<long>(got), 7);

  WOleParmList empty;
  EXPECT_FALSE(calc.helper.Invoke(value, WDispatchPropertyPut, VT_EMPTY, nullptr, empty));
  EXPECT_EQ(calc.helper.GetErrorInfo().errorKind, 13);
  WOleParmList unknown;
  EXPECT_FALSE(calc.helper.Invoke(4321, WDispatchPropertyGet, VT_I4, nullptr, unknown));
  EXPECT_EQ(calc.helper.GetErrorInfo().errorKind, 11);
}

TEST_F(CalcTest, ReturnedObjectOutlivesTheNextCall) {
  LONG before = server->LiveObjects();
  {
    Calc calc(*server);
    WString name("kid");
    WVarType types[1] = {VT_BSTR};
    ASSERT_TRUE(calc.helper.Method(VXCALC_CHILD, 1, types, VT_DISPATCH, nullptr, &name));
    WVariant child = calc.helper.GetLastResult();
    ASSERT_EQ(child.GetType(), VT_DISPATCH);
    EXPECT_EQ(server->LiveObjects(), before + 2);
    // The next call clears the engine's result; the variant keeps its own reference.
    long sum = 0;
    WVarType two[2] = {VT_I4, VT_I4};
    ASSERT_TRUE(calc.helper.Method(VXCALC_ADD, 2, two, VT_I4, &sum, 1L, 1L));
    EXPECT_EQ(server->LiveObjects(), before + 2);
    WVariant copy = child;
    WOleDispatchHelper kid(static_cast<const _wWPIDispatch*>(child), false, false);
    WString got;
    ASSERT_TRUE(kid.PropertyGet(VXCALC_NAME, VT_BSTR, &got));
    EXPECT_STREQ(got.GetAnsiText(), "kid");

    // Through a result pointer the caller gets a reference of its own.
    IDispatch* raw = nullptr;
    ASSERT_TRUE(calc.helper.Method(VXCALC_CHILD, 1, types, VT_DISPATCH, &raw, &name));
    ASSERT_NE(raw, nullptr);
    ASSERT_TRUE(calc.helper.Method(VXCALC_ADD, 2, two, VT_I4, &sum, 1L, 1L));
    EXPECT_EQ(server->LiveObjects(), before + 3);
    raw->Release();
  }
  EXPECT_EQ(server->LiveObjects(), before);
}

TEST_F(CalcTest, VariantsPassThroughUnchanged) {
  Calc calc(*server);
  WString text("caf\xe9 cr\xe8me");
  WVariant in(text);
  WVarType types[1] = {VT_VARIANT};
  WVariant out;
  ASSERT_TRUE(calc.helper.Method(VXCALC_ECHO, 1, types, VT_VARIANT, &out, &in));
  ASSERT_EQ(out.GetType(), VT_BSTR);
  EXPECT_STREQ(static_cast<WString>(out).GetAnsiText(), "caf\xe9 cr\xe8me");
}

TEST_F(CalcTest, AttachingAnotherObjectOfTheSameInterfaceKeepsTheTypeCache) {
  IDispatch* first = server->Create();
  IDispatch* second = server->Create();
  WOleDispatchHelper h(static_cast<const _wWPIDispatch*>(first), true, true);
  WOleParmList none;
  long v = -1;
  ASSERT_TRUE(h.Invoke(VXCALC_VALUE, WDispatchPropertyGet, VT_I4, &v, none));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(h.Create(second, true, false));
  ASSERT_TRUE(h.Invoke(VXCALC_VALUE, WDispatchPropertyGet, VT_I4, &v, none));
  IDispatch* held = h.GetDispatchInterface();
  EXPECT_EQ(held, second);
  held->Release();
}

// Array results are owned like strings: each copy holds its own array and frees it, so a long
// run of calls answering arrays leaves the heap where it was.
TEST_F(CalcTest, ArrayResultsAreOwnedAndFreedByTheirVariants) {
  CountedSecondRun([] {
    IDispatch* d = oletest::NewDictionary();
    ASSERT_NE(d, nullptr);
    WOleDispatchHelper dict(static_cast<const _wWPIDispatch*>(d), true, false);
    WMemberID add = 0, keys = 0;
    ASSERT_TRUE(dict.IDofName(WString("Add"), add));
    ASSERT_TRUE(dict.IDofName(WString("Keys"), keys));
    WVariant k1("one"), k2("two"), v(WString("value"));
    WVarType types[2] = {VT_VARIANT, VT_VARIANT};
    ASSERT_TRUE(dict.Method(add, 2, types, VT_EMPTY, nullptr, &k1, &v));
    ASSERT_TRUE(dict.Method(add, 2, types, VT_EMPTY, nullptr, &k2, &v));

    WVariant first;
    ASSERT_TRUE(dict.Method(keys, 0, nullptr, VT_VARIANT, &first));
    ASSERT_EQ(first.GetType(), VT_ARRAY | VT_VARIANT);
    WSafeArray* array = static_cast<WSafeArray*>(first);
    ASSERT_NE(array, nullptr);
    LONG upper = -1;
    ASSERT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(upper, 1);
    // A copy holds an array of its own that outlives the original.
    WVariant copy(first);
    EXPECT_NE(static_cast<WSafeArray*>(copy), array);
    first.Clear();
    VARIANT element;
    VariantInit(&element);
    LONG at = 1;
    ASSERT_EQ(SafeArrayGetElement(static_cast<WSafeArray*>(copy), &at, &element), S_OK);
    ASSERT_EQ(element.vt, VT_BSTR);
    EXPECT_STREQ(element.bstrVal, L"two");
    VariantClear(&element);

    size_t before = vxtest::BusyHeapBlocks();
    for (int i = 0; i < 10000; ++i) {
      WVariant result;
      ASSERT_TRUE(dict.Method(keys, 0, nullptr, VT_VARIANT, &result));
      WVariant last = dict.GetLastResult();
      ASSERT_EQ(last.GetType(), VT_ARRAY | VT_VARIANT);
    }
    size_t after = vxtest::BusyHeapBlocks();
    // Two blocks a call leaked before: a flat heap is far below the 20,000 of a leak.
    EXPECT_LT(after, before + 100) << before << " busy blocks before, " << after << " after";
  });
}

// A value of a type that cannot be read ends the call before the server: the values read before
// it are freed, the ones after it never read.
TEST_F(CalcTest, AnUnreadableValueFreesTheValuesReadBeforeIt) {
  Calc calc(*server);
  WString text("freed");
  const WVarType unreadable = VT_RECORD;
  struct {
    WVarType types[3];
  } cases[] = {{{VT_BSTR, unreadable, VT_I4}},
               {{VT_I4, VT_BSTR, unreadable}},
               {{unreadable, VT_BSTR, VT_I4}}};
  LONG invokes = server->LastCall().invokes;
  for (auto& c : cases) {
    void* values[3];
    for (int i = 0; i < 3; ++i)
      values[i] = c.types[i] == VT_BSTR ? static_cast<void*>(&text) : reinterpret_cast<void*>(7);
    EXPECT_FALSE(calc.helper.Method(VXCALC_ADD, 3, c.types, VT_I4, nullptr, values[0], values[1],
                                    values[2]));
  }
  EXPECT_EQ(server->LastCall().invokes, invokes);
}

namespace {

// An object of the test's own that, while it serves a call, makes one call back into the helper
// driving it, as an event handler or a message pumped during the call does.
class CallingBack : public IDispatch {
 public:
  enum { Number = 1, Real, Word };

  // The call made back during the next call of another member.
  void CallBackDuringNextCall(WOleDispatchHelper* h, DISPID member, WVarType type) {
    helper = h;
    callBack = true;
    inner = member;
    innerType = type;
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    if (callBack && id != inner) {
      DISPID member = inner;
      callBack = false;
      void* storage = innerType == VT_R8     ? static_cast<void*>(&innerReal)
                      : innerType == VT_BSTR ? static_cast<void*>(&innerWord)
                                             : static_cast<void*>(&innerNumber);
      // Member 0: a call that fails before it reaches the object (a value without its type).
      innerAnswer = member ? helper->Method(member, 0, nullptr, innerType, storage)
                           : helper->Method(CallingBack::Number, 1, nullptr, innerType, storage, 1L);
    }
    if (!result) return S_OK;
    VariantInit(result);
    switch (id) {
      case Number:
        result->vt = VT_I4;
        result->lVal = 1234;
        return S_OK;
      case Real:
        result->vt = VT_R8;
        result->dblVal = 3.25;
        return S_OK;
      case Word:
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(L"a word");
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  LONG refs = 1;
  WOleDispatchHelper* helper = nullptr;
  bool callBack = false;
  DISPID inner = 0;
  WVarType innerType = VT_EMPTY;
  WBool innerAnswer = false;
  long innerNumber = 0;
  double innerReal = 0;
  WString innerWord;
};

}  // namespace

// The outer call stores its result as it asked, whatever the call made during it asked and
// answered; the words after each result stay untouched, and the last outcome is the outer one.
TEST_F(CalcTest, ACallMadeDuringACallLeavesTheOuterResultItsOwn) {
  const DISPID refused = 77;  // the object answers DISP_E_MEMBERNOTFOUND
  struct {
    DISPID outer;
    WVarType outerType;
    DISPID inner;  // 0: a call that fails before it reaches the object
    WVarType innerType;
    WBool innerAnswer;
    WLong outerKind;
  } cases[] = {
      {CallingBack::Number, VT_I4, CallingBack::Real, VT_R8, true, 0},
      {CallingBack::Number, VT_I4, CallingBack::Word, VT_BSTR, true, 0},
      {CallingBack::Word, VT_BSTR, CallingBack::Real, VT_R8, true, 0},
      {CallingBack::Word, VT_BSTR, CallingBack::Number, VT_I4, true, 0},
      {CallingBack::Number, VT_I4, refused, VT_BSTR, false, 0},
      {CallingBack::Word, VT_BSTR, 0, VT_I4, false, 0},
      {refused, VT_I4, CallingBack::Real, VT_R8, true, 11},
      {refused, VT_BSTR, 0, VT_I4, false, 11},
  };
  const long guard = 0x5A5A5A5A;
  for (const auto& c : cases) {
    CallingBack object;
    {
      WOleDispatchHelper helper(static_cast<const _wWPIDispatch*>(&object), false, false);
      object.CallBackDuringNextCall(&helper, c.inner, c.innerType);
      struct {
        long number;
        long afterNumber;
        WString word;
        long afterWord;
      } out = {-1, guard, WString("before"), guard};
      void* result = c.outerType == VT_I4 ? static_cast<void*>(&out.number) : &out.word;
      const bool answers = c.outerKind == 0;
      EXPECT_EQ(helper.Method(c.outer, 0, nullptr, c.outerType, result), answers)
          << c.outer << " " << c.inner;
      EXPECT_EQ(out.afterNumber, guard) << c.outer << " " << c.inner;
      EXPECT_EQ(out.afterWord, guard) << c.outer << " " << c.inner;
      EXPECT_EQ(out.number, answers && c.outerType == VT_I4 ? 1234 : -1) << c.inner;
      EXPECT_STREQ(out.word.GetAnsiText(), answers && c.outerType == VT_BSTR ? "a word" : "before")
          << c.inner;

      // The last call is the outer one: its type, its result and its record.
      EXPECT_EQ(helper.GetLastResultType(), c.outerType) << c.outer << " " << c.inner;
      EXPECT_EQ(helper.GetLastResult().GetType(), answers ? c.outerType : VT_EMPTY)
          << c.outer << " " << c.inner;
      WOleAutomationErrorInfo info = helper.GetErrorInfo();
      EXPECT_EQ(info.errorKind, c.outerKind) << c.outer << " " << c.inner;
      EXPECT_EQ(info.hresult, answers ? S_OK : DISP_E_MEMBERNOTFOUND) << c.outer << " " << c.inner;

      // The inner call got its own answer.
      EXPECT_EQ(object.innerAnswer, c.innerAnswer) << c.outer << " " << c.inner;
      if (c.innerAnswer && c.innerType == VT_R8) EXPECT_DOUBLE_EQ(object.innerReal, 3.25);
      if (c.innerAnswer && c.innerType == VT_I4) EXPECT_EQ(object.innerNumber, 1234);
      if (c.innerAnswer && c.innerType == VT_BSTR)
        EXPECT_STREQ(object.innerWord.GetAnsiText(), "a word");
    }
    EXPECT_EQ(object.refs, 1) << c.outer << " " << c.inner;
  }
}

// A decimal result comes as the number or the text asked for, by the system's own conversion.
TEST_F(CalcTest, DecimalResultsComeConvertedToTheAskedType) {
  Calc calc(*server);
  VARIANT dec;
  VariantInit(&dec);
  ASSERT_EQ(VarDecFromR8(12.75, &dec.decVal), S_OK);
  dec.vt = VT_DECIMAL;  // after the value: a DECIMAL's first word is the variant's type
  VARIANT asText;
  VariantInit(&asText);
  ASSERT_EQ(VariantChangeType(&asText, &dec, 0, VT_BSTR), S_OK);
  WVariant in(dec);
  WVarType types[1] = {VT_VARIANT};

  double real = 0;
  ASSERT_TRUE(calc.helper.Method(VXCALC_ECHO, 1, types, VT_R8, &real, &in));
  EXPECT_DOUBLE_EQ(real, 12.75);
  EXPECT_EQ(calc.helper.GetLastResult().GetType(), VT_R8);
  long whole = 0;
  ASSERT_TRUE(calc.helper.Method(VXCALC_ECHO, 1, types, VT_I4, &whole, &in));
  EXPECT_EQ(whole, 13);
  WCurrency money;
  money.int64 = 0;
  ASSERT_TRUE(calc.helper.Method(VXCALC_ECHO, 1, types, VT_CY, &money, &in));
  EXPECT_EQ(money.int64, 127500);
  WString text;
  ASSERT_TRUE(calc.helper.Method(VXCALC_ECHO, 1, types, VT_BSTR, &text, &in));
  EXPECT_STREQ(text.GetUnicodeText(), asText.bstrVal);
  VariantClear(&asText);

  // Through a parameter list, as the caller asked rather than as the member is declared.
  WOleParmList parms;
  parms.Add(0, in);
  real = 0;
  ASSERT_TRUE(calc.helper.Invoke(VXCALC_ECHO, WDispatchMethod, VT_R8, &real, parms));
  EXPECT_DOUBLE_EQ(real, 12.75);
}

// A server's Null (a database field, an unset property) has no value to convert: asked as a
// number or as text it comes as zero or a null string, as an empty result does, and the call
// answers true.
TEST_F(CalcTest, NullResultsComeAsZeroOrANullString) {
  Calc calc(*server);
  VARIANT null;
  VariantInit(&null);
  null.vt = VT_NULL;
  WVariant in(null);
  WVarType types[1] = {VT_VARIANT};
  for (WVarType asked : {VT_I4, VT_R8, VT_BSTR}) {
    SCOPED_TRACE(asked);
    WString text("left over");
    long long number = 0x5A5A5A5A5A5A5A5ALL;
    void* out = asked == VT_BSTR ? static_cast<void*>(&text) : static_cast<void*>(&number);
    ASSERT_TRUE(calc.helper.Method(VXCALC_ECHO, 1, types, asked, out, &in));
    EXPECT_EQ(calc.helper.GetLastResult().GetType(), VT_NULL);
    if (asked == VT_BSTR)
      EXPECT_TRUE(text.GetNull());
    else if (asked == VT_I4)
      EXPECT_EQ(static_cast<long>(number & 0xFFFFFFFF), 0);
    else
      EXPECT_EQ(number, 0);
  }
}
