// WVariant's forms, conversions and ownership, and WOleParmList's growth.
#include <vexmol/wvariant.hpp>

#include "oletest.hpp"

namespace {

// Counts task-memory blocks (BSTRs) for one test; they are all gone at its end.
class VariantTest : public ::testing::Test {
 protected:
  // The balance is taken against this starting number, as blocks from outside the test may be
  // alive. TearDown runs after the test body has ended, so whatever its local variants free in
  // their destructors is already counted.
  void SetUp() override { start = memory.Live(); }
  void TearDown() override { EXPECT_EQ(memory.Live(), start) << "BSTRs leaked or freed twice"; }
  oletest::TaskMemoryCount memory;
  LONG start = 0;
};

// The bits go into the widest integer of the union, and narrower members read the low bytes: -5
// stored here is 0xFFFB in the two bytes of a VT_I2, again -5.
VARIANT Of(VARTYPE vt, LONGLONG bits) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  v.llVal = bits;
  return v;
}

// A double needs its own helper, since passing 2.5 through the integer parameter above would turn
// it into 2.
VARIANT OfDouble(double d) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = d;
  return v;
}

// A live object whose references the tests count.
struct Counted : public IUnknown {
  // The count starts at 1 for the test itself, and Release does not delete, so the object can live
  // on the stack and its count can be read at any time.
  LONG refs = 1;
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
};

}  // namespace

TEST_F(VariantTest, DefaultIsAMissingArgument) {
  WVariant v;
  EXPECT_EQ(v.GetType(), VT_ERROR);
  // This code is DISP_E_PARAMNOTFOUND, which OLE Automation reads as an optional argument left
  // out. The conversion to long answers 0 and does not leak the code as a number.
  EXPECT_EQ(v.value.scode, static_cast<SCODE>(0x80020004));
  EXPECT_FALSE(v.GetOwned());
  EXPECT_EQ(static_cast<long>(v), 0);
}

TEST_F(VariantTest, TextsAreNotNumbersUntilChanged) {
  WVariant v("12");
  EXPECT_EQ(v.GetType(), VT_BSTR);
  // The plain conversion does not parse text: "12" gives 0 until ChangeType has made it a number.
  EXPECT_EQ(static_cast<long>(v), 0);
  ASSERT_TRUE(v.ChangeType(VT_I4));
  EXPECT_EQ(static_cast<long>(v), 12);
  EXPECT_FALSE(v.ChangeType(VT_DISPATCH));

  // The text form changed to a number and back to a text stays in text form.
  WVariant t(WString("7"));
  ASSERT_TRUE(t.BStrToWString());
  WVariant n;
  // The form with a target writes the number into n and leaves t a text, which is why t can be
  // changed to VT_BSTR afterwards and keep its text form.
  ASSERT_TRUE(t.ChangeType(n, VT_I4));
  EXPECT_EQ(static_cast<int>(n), 7);
  ASSERT_TRUE(t.ChangeType(VT_BSTR));
  EXPECT_TRUE(t.GetTextForm());
  EXPECT_STREQ(static_cast<WString>(t).GetAnsiText(), "7");
}

TEST_F(VariantTest, ChangingAViewLeavesTheValueItViews) {
  VARIANT owner;
  VariantInit(&owner);
  owner.vt = VT_BSTR;
  owner.bstrVal = SysAllocString(L"41");
  {
    // A variant built from a VARIANT borrows the string. Changing its type must therefore drop the
    // borrowed pointer without freeing it.
    WVariant view(owner);
    ASSERT_TRUE(view.ChangeType(VT_I4));
    EXPECT_EQ(static_cast<long>(view), 41);
    WVariant again(owner);
    ASSERT_TRUE(again.ChangeType(VT_BSTR));  // a copy the variant owns and frees
    EXPECT_TRUE(again.GetOwned());
  }
  // Both views are gone by now, so a destructor that freed the borrowed string would show here or
  // in the block count, as the owner frees it once more below.
  EXPECT_STREQ(owner.bstrVal, L"41");
  VariantClear(&owner);
}

TEST_F(VariantTest, NumericConversionsOfEachType) {
  // The table runs every type through the same conversions. Halves round to the even neighbour, so
  // 2.5 gives 2, and a true VT_BOOL is -1 rather than 1.
  struct {
    VARIANT v;
    long asLong;
    double asDouble;
    unsigned char asByte;
  } cases[] = {
      {Of(VT_I2, -5), -5, -5.0, 0},              // out of a byte's range: 0
      {Of(VT_I4, 100000), 100000, 100000.0, 0},  // out of a byte's range: 0
      {OfDouble(2.5), 2, 2.5, 2},                // banker's rounding of the system
      {Of(VT_BOOL, static_cast<SHORT>(VARIANT_TRUE)), -1, -1.0, 0},
      {Of(VT_UI1, 200), 200, 200.0, 200},
      {Of(VT_CY, 0), 0, 0, 0},  // currency is not among the numeric types
  };
  for (auto& c : cases) {
    WVariant w(c.v);
    EXPECT_EQ(static_cast<long>(w), c.asLong) << c.v.vt;
    EXPECT_DOUBLE_EQ(static_cast<double>(w), c.asDouble) << c.v.vt;
    if (c.v.vt != VT_I4 && c.v.vt != VT_BOOL)
      EXPECT_EQ(static_cast<unsigned char>(w), c.asByte) << c.v.vt;
  }
}

TEST_F(VariantTest, CopiesOwnSeparateStrings) {
  // The first variant lives on the heap so that it can be destroyed before the copy is read; a
  // shared string would be gone by then.
  WVariant* a = new WVariant(WString("ab"));
  WVariant b(*a);
  ASSERT_EQ(b.GetType(), VT_BSTR);
  EXPECT_NE(a->value.bstrVal, b.value.bstrVal);
  delete a;
  EXPECT_STREQ(static_cast<WString>(b).GetAnsiText(), "ab");
  // Assignment releases the target's own string first; self-assignment changes nothing.
  WVariant c("old");
  c = b;
  // Releasing the target's string first would destroy the source here, so the assignment has to
  // notice that both are the same object.
  c = c;
  EXPECT_STREQ(static_cast<WString>(c).GetAnsiText(), "ab");
  // Text-form copies are separate WStrings.
  WString* mine = static_cast<WString*>(c);
  WVariant d(c);
  EXPECT_NE(static_cast<WString*>(d), mine);
}

TEST_F(VariantTest, InterfacesAreReferencedByOwnedCopies) {
  Counted object;
  {
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_UNKNOWN;
    raw.punkVal = &object;
    WVariant view(raw);  // a view of someone else's value: no reference
    EXPECT_EQ(object.refs, 1);
    // A copy of a view borrows as well, so the count stays at 1 and neither variant releases
    // anything.
    WVariant copy(view);
    EXPECT_EQ(object.refs, 1);

    char* cursor = nullptr;
    IUnknown* slot[1] = {&object};
    cursor = reinterpret_cast<char*>(slot);
    WVariant read;
    // From here the count goes 2 for read, 3 for its copy and 4 for the pointer handed out; the
    // explicit Release makes it 3, and the end of the block brings it back to 1.
    ASSERT_TRUE(read.Set(VT_UNKNOWN, &cursor));  // its own reference
    EXPECT_EQ(object.refs, 2);
    WVariant second = read;
    EXPECT_EQ(object.refs, 3);
    IUnknown* out = nullptr;
    ASSERT_TRUE(second.Assign(&out, 0));  // the caller's reference
    EXPECT_EQ(out, &object);
    EXPECT_EQ(object.refs, 4);
    out->Release();
    // The conversion lends the pointer without a reference, so it is not released. Asking for the
    // other interface type gives null rather than a query.
    EXPECT_EQ(static_cast<const _wWPIUnknown*>(second), &object);
    EXPECT_EQ(static_cast<const _wWPIDispatch*>(second), nullptr);
  }
  EXPECT_EQ(object.refs, 1);
}

TEST_F(VariantTest, AnsiTextsAbove127SurviveBothDirections) {
  WVariant v(WString("caf\xe9 na\xefve"));
  ASSERT_TRUE(v.BStrToWString());
  ASSERT_TRUE(v.WStringToBStr());
  // The bytes have to go through the code page: widening 0xE9 as a signed char would give 0xFFE9
  // instead of U+00E9.
  EXPECT_STREQ(static_cast<wchar_t*>(v), L"caf\u00e9 na\u00efve");
  ASSERT_TRUE(v.BStrToWString());
  EXPECT_STREQ(static_cast<WString*>(v)->GetAnsiText(), "caf\xe9 na\xefve");
}

TEST_F(VariantTest, StringFormsAndTheirFailures) {
  WVariant number(Of(VT_I4, 5));
  // Only texts have these two forms; a number refuses both conversions and keeps its type.
  EXPECT_FALSE(number.BStrToWString());
  EXPECT_FALSE(number.WStringToBStr());
  EXPECT_EQ(static_cast<wchar_t*>(number), nullptr);
  EXPECT_TRUE(static_cast<WString>(number).GetNull());

  VARIANT nullText;
  VariantInit(&nullText);
  nullText.vt = VT_BSTR;
  nullText.bstrVal = nullptr;
  // A null BSTR is a valid empty string. Its text form is still a real WString object, one that
  // reports null, so the pointer can be used without a check.
  WVariant empty(nullText);
  ASSERT_TRUE(empty.BStrToWString());
  ASSERT_NE(static_cast<WString*>(empty), nullptr);
  EXPECT_TRUE(static_cast<WString*>(empty)->GetNull());
}

TEST_F(VariantTest, AssignStoresEachWidth) {
  WVariant i2(Of(VT_I2, 0x1234));
  WVariant r8(OfDouble(1.25));
  WVariant text("words");
  SHORT s = 0;
  double d = 0;
  LONG l = 0x55555555;
  WString w;
  WVariant v;
  // A type of 0 stores the value as the type it has, so the target must be wide enough for it:
  // here two bytes go into s.
  EXPECT_TRUE(i2.Assign(&s, 0));
  EXPECT_EQ(s, 0x1234);
  EXPECT_TRUE(r8.Assign(&d, VT_R8));
  EXPECT_DOUBLE_EQ(d, 1.25);
  EXPECT_TRUE(text.Assign(&w, VT_BSTR));
  EXPECT_STREQ(w.GetAnsiText(), "words");
  EXPECT_TRUE(text.Assign(&v, VT_VARIANT));
  EXPECT_STREQ(static_cast<WString>(v).GetAnsiText(), "words");
  EXPECT_FALSE(i2.Assign(nullptr, 0));
  // The type is refused before the target is touched, and the repeated 0x55 bytes would reveal
  // even a partial write.
  EXPECT_FALSE(i2.Assign(&l, VT_DECIMAL));
  EXPECT_EQ(l, 0x55555555);  // nothing written
}

TEST_F(VariantTest, VariableArgumentsAreReadSlotBySlot) {
  // VT_R8 then VT_I4 consume three 32-bit slots.
  struct {
    double d;
    LONG l;
    LONG after;
  } slots = {3.5, 9, 0x77};
  // The double takes 8 bytes and the LONG 4, so after both reads the cursor must stand 12 bytes
  // on, exactly at after. A refused type leaves it there, since its width is not known.
  char* cursor = reinterpret_cast<char*>(&slots);
  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  ASSERT_TRUE(WVariantFromVarArg(&a, VT_R8, &cursor));
  ASSERT_TRUE(WVariantFromVarArg(&b, VT_I4, &cursor));
  EXPECT_DOUBLE_EQ(a.dblVal, 3.5);
  EXPECT_EQ(b.lVal, 9);
  EXPECT_EQ(cursor, reinterpret_cast<char*>(&slots.after));
  EXPECT_FALSE(WVariantFromVarArg(&a, VT_DECIMAL, &cursor));
  EXPECT_EQ(cursor, reinterpret_cast<char*>(&slots.after));

  // Strings come as WString*, variants as WVariant*; both are copied.
  WString s("text");
  WVariant inner(WString("inside"));
  inner.BStrToWString();
  // The null entry stands for a WString pointer that is null; it is read as a null BSTR and does
  // not end the list.
  void* ptrs[3] = {&s, &inner, nullptr};
  cursor = reinterpret_cast<char*>(ptrs);
  VARIANT sv, vv, nv;
  VariantInit(&sv);
  VariantInit(&vv);
  VariantInit(&nv);
  ASSERT_TRUE(WVariantFromVarArg(&sv, VT_BSTR, &cursor));
  ASSERT_TRUE(WVariantFromVarArg(&vv, VT_VARIANT, &cursor));
  ASSERT_TRUE(WVariantFromVarArg(&nv, VT_BSTR, &cursor));
  EXPECT_STREQ(sv.bstrVal, L"text");
  // The source variant was in text form, but a plain VARIANT can hold only a real BSTR, so the
  // copy is turned back on the way out.
  ASSERT_EQ(vv.vt, VT_BSTR);
  EXPECT_STREQ(vv.bstrVal, L"inside");
  EXPECT_EQ(nv.bstrVal, nullptr);
  VariantClear(&sv);
  VariantClear(&vv);
}

TEST_F(VariantTest, ArraysOfVariantsAndArgumentsConvert) {
  // The values probe the edges of the type ranges: 15 is unassigned between VT_DECIMAL (14) and
  // VT_I1 (16), 64 to 72 run from VT_FILETIME to VT_CLSID, and 73 lies just past them. The
  // by-reference and array flags are allowed on top of a valid type.
  struct {
    VARTYPE vt;
    bool valid;
  } types[] = {{VT_EMPTY, true},
               {VT_UNKNOWN, true},
               {VT_DECIMAL, false},
               {15, false},
               {VT_I1, true},
               {VT_RECORD, false},
               {64, true},
               {72, true},
               {73, false},
               {VT_BYREF | VT_I4, true},
               {VT_ARRAY | VT_BSTR, true}};
  for (auto& t : types) EXPECT_EQ(WVariantTypeIsValid(t.vt), t.valid) << t.vt;

  VARIANTARG args[2];
  VariantInit(&args[0]);
  args[0].vt = VT_BSTR;
  args[0].bstrVal = SysAllocString(L"taken");
  args[1] = Of(VT_I4, 3);
  WVariant targets[2];
  targets[0] = WVariant(WString("kept object"));
  targets[0].BStrToWString();
  WString* keptObject = static_cast<WString*>(targets[0]);
  // The arguments' string passes to the targets: args[0] is not cleared afterwards, and the block
  // count at the end still has to balance.
  ASSERT_TRUE(WVariantArgsToVariants(targets, args, 2));
  // The target's own WString object receives the new text.
  EXPECT_EQ(static_cast<WString*>(targets[0]), keptObject);
  EXPECT_STREQ(keptObject->GetAnsiText(), "taken");
  EXPECT_EQ(static_cast<long>(targets[1]), 3);

  // The array is left uninitialised because the call treats it as raw output. The string it
  // receives is a copy, cleared by the caller; the number needs no clearing.
  VARIANTARG back[2];
  ASSERT_TRUE(WVariantsToVariantArgs(back, targets, 2));
  ASSERT_EQ(back[0].vt, VT_BSTR);
  EXPECT_STREQ(back[0].bstrVal, L"taken");
  VariantClear(&back[0]);

  VARIANTARG bad = Of(VT_DECIMAL, 0);
  EXPECT_FALSE(WVariantArgsToVariants(targets, &bad, 1));
  EXPECT_FALSE(WVariantsToVariantArgs(nullptr, targets, 1));
}

TEST_F(VariantTest, ParameterListGrowth) {
  WOleParmList list;
  // A count of -1 means that none has been set, which differs from a count of 0.
  EXPECT_EQ(list.GetParmCount(), -1);
  EXPECT_EQ(list.GetPositionalCapacity(), 32u);
  ASSERT_TRUE(list.Add(40, WVariant("forty")));
  // Index 40 does not fit into 32 places, so the capacity doubles to 64. The count becomes the
  // highest index plus one, 41, and the 40 places skipped read as missing arguments.
  EXPECT_EQ(list.GetPositionalCapacity(), 64u);
  EXPECT_EQ(list.GetPositionalCount(), 41u);
  for (unsigned i = 0; i < 40; ++i) EXPECT_EQ(list.GetPositional(i).GetType(), VT_ERROR) << i;
  EXPECT_STREQ(static_cast<WString>(const_cast<WVariant&>(list.GetPositional(40))).GetAnsiText(),
               "forty");

  // The seventeenth name exceeds the first 16 places and doubles them to 32. The buffer is reused
  // in every pass, so the list has to copy both the name and the value.
  for (int i = 0; i < 17; ++i) {
    char name[16];
    wsprintfA(name, "n%d", i);
    ASSERT_TRUE(list.Add(WString(name), WVariant(name)));
  }
  EXPECT_EQ(list.GetNamedCapacity(), 32u);
  EXPECT_EQ(list.GetNamedCount(), 17u);
  for (unsigned i = 0; i < 17; ++i) {
    char name[16];
    wsprintfA(name, "n%u", i);
    EXPECT_STREQ(list.GetName(i).GetAnsiText(), name);
    EXPECT_STREQ(static_cast<WString>(const_cast<WVariant&>(list.GetNamed(i))).GetAnsiText(), name);
  }
}

TEST_F(VariantTest, ParameterCountMakesMissingSlots) {
  WOleParmList list;
  ASSERT_TRUE(list.SetParmCount(3));
  EXPECT_EQ(list.GetParmCount(), 3);
  EXPECT_EQ(list.GetPositionalCount(), 3u);
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(list.GetPositional(i).GetType(), VT_ERROR);
  ASSERT_TRUE(list.SetParmCount(0));
  EXPECT_EQ(list.GetParmCount(), 0);
  // Lowering the count does not shorten the list: the three places made before remain.
  EXPECT_EQ(list.GetPositionalCount(), 3u);
}

// An index whose growth cannot be made answers false and keeps the list as it was.
TEST_F(VariantTest, ParameterListGrowthThatCannotBeMadeKeepsTheList) {
  // The indices hit different limits: 0xFFFFFFFF plus one wraps to 0, doubling 0x80000000 wraps to
  // 0 as well, and 0x10000000 entries of 16 bytes, the size of a 32-bit VARIANT, come to 2^32
  // bytes.
  const unsigned int indices[] = {0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u, 0x7FFFFFFFu, 0x10000000u};
  WOleParmList list;
  ASSERT_TRUE(list.Add(2, WVariant("kept")));
  for (unsigned int index : indices) {
    EXPECT_FALSE(list.Add(index, WVariant("lost"))) << std::hex << index;
    EXPECT_EQ(list.GetPositionalCapacity(), 32u) << std::hex << index;
    EXPECT_EQ(list.GetPositionalCount(), 3u) << std::hex << index;
    EXPECT_STREQ(static_cast<WString>(const_cast<WVariant&>(list.GetPositional(2))).GetAnsiText(),
                 "kept")
        << std::hex << index;
  }
  // The list still grows where it can.
  ASSERT_TRUE(list.Add(100, WVariant("grown")));
  // Doubling goes 32, 64, 128 and stops at the first capacity that has room for index 100.
  EXPECT_EQ(list.GetPositionalCapacity(), 128u);
  EXPECT_STREQ(static_cast<WString>(const_cast<WVariant&>(list.GetPositional(2))).GetAnsiText(),
               "kept");
  // The count is stored only once the places exist, so after this failure it is still unset.
  EXPECT_FALSE(list.SetParmCount(0x7FFFFFFF));
  EXPECT_EQ(list.GetParmCount(), -1);
  EXPECT_FALSE(list.expandNamed(0xFFFFFFFFu));
  EXPECT_EQ(list.GetNamedCapacity(), 16u);
}
