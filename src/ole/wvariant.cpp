// WVariant, WOleParmList and the routines that move values between variant forms.
#include <new>
#include <vexmol/wvariant.hpp>

namespace {

// An automation server reads VT_ERROR with DISP_E_PARAMNOTFOUND as an optional argument left out.
// A default-constructed WVariant is therefore a missing argument, while Init leaves one that is
// VT_EMPTY.
void SetMissing(VARIANT& v) {
  VariantInit(&v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
}

WBool IsInterface(WVarType vt) { return vt == VT_DISPATCH || vt == VT_UNKNOWN; }

// Both bits are tested so that a reference to an array does not count: VT_ARRAY | VT_I4 (0x2003)
// passes, VT_ARRAY | VT_BYREF | VT_I4 (0x6003) does not, since that array belongs to whoever the
// pointer refers to.
WBool IsArray(WVarType vt) { return (vt & (VT_ARRAY | VT_BYREF)) == VT_ARRAY; }

// Values a variant can own: strings, arrays and interfaces.
WBool IsOwnable(WVarType vt) { return vt == VT_BSTR || IsInterface(vt) || IsArray(vt); }

// Valid only while holdsText is set. The variant then keeps vt at VT_BSTR but stores a WString
// pointer in the slot of the BSTR, so no system variant routine may see it in that state.
WString* TextOf(const VARIANT& v) { return static_cast<WString*>(v.byref); }

// A new heap WString of the BSTR's text (ANSI code page); a null BSTR gives a null string.
WString* NewStringOfBStr(BSTR b) {
  WString* s = new WString();
  if (b) s->CreateUnicode(b, SysStringLen(b));
  return s;
}

// The length goes along, so text with embedded nulls arrives whole. A null string becomes a null
// BSTR, not an empty one.
BSTR NewBStrOfString(const WString* s) {
  if (!s || s->GetNull()) return nullptr;
  return SysAllocStringLen(s->GetUnicodeText(), s->GetUnicodeLength());
}

}  // namespace

// ---- WVariant -----------------------------------------------------------------------------

WVariant::WVariant() : owns(0), holdsText(0) { SetMissing(value); }

WVariant::WVariant(const char* text) : owns(1), holdsText(0) {
  VariantInit(&value);
  WString s(text);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(s.GetUnicodeText());
}

WVariant::WVariant(const WString& text) : owns(1), holdsText(0) {
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(text.GetUnicodeText());
}

// Borrows: the bits are taken over and owns stays 0, so the destructor releases nothing and the
// giver must outlive this variant.
WVariant::WVariant(const _WVARIANT& v) : value(v), owns(0), holdsText(0) {}

// An unowned source is copied bit for bit and the copy borrows as well. An owned one is duplicated
// by kind: a new WString or BSTR, one more interface reference, or a new array. holdsText is never
// set without owns, because BStrToWString sets both, so the early return cannot skip a WString.
WVariant::WVariant(const WVariant& other)
    : value(other.value), owns(other.owns), holdsText(other.holdsText) {
  if (!owns) return;
  if (value.vt == VT_BSTR) {
    if (holdsText) {
      if (TextOf(other.value)) value.byref = new WString(*TextOf(other.value), true);
    } else if (other.value.bstrVal) {
      value.bstrVal = SysAllocStringLen(other.value.bstrVal, SysStringLen(other.value.bstrVal));
    }
  } else if (IsInterface(value.vt) && value.punkVal) {
    value.punkVal->AddRef();
  } else if (IsArray(value.vt) && other.value.parray) {
    // Cleared first so that a failed SafeArrayCopy cannot leave the source's array pointer here.
    value.parray = nullptr;
    if (FAILED(SafeArrayCopy(other.value.parray, &value.parray))) {
      // No array of its own: the copy is left empty rather than sharing one.
      VariantInit(&value);
      owns = 0;
    }
  }
}

WVariant::~WVariant() {
  if (owns) Clear();
}

// The copy is made before the old value goes, since releasing the old value could take the source
// with it. The bits then pass to this variant, and clearing the flags of the temporary keeps its
// destructor from freeing what was just handed over.
WVariant& WVariant::operator=(const WVariant& other) {
  if (this == &other) return *this;
  WVariant copy(other);
  if (owns) Clear();
  value = copy.value;
  owns = copy.owns;
  holdsText = copy.holdsText;
  copy.owns = 0;
  copy.holdsText = 0;
  return *this;
}

// Forgets the value without releasing it. An owning variant has to go through Clear first, as Set
// does.
void WVariant::Init() {
  VariantInit(&value);
  owns = 0;
  holdsText = 0;
}

// Releases whatever the variant holds without looking at owns, so callers test owns first; on a
// borrowed value this would free someone else's string or interface.
WBool WVariant::Clear() {
  if (holdsText && value.vt == VT_BSTR) {
    // The WString has to go, and its slot be nulled, before VariantClear: with vt at VT_BSTR that
    // call would hand the pointer to SysFreeString.
    delete TextOf(value);
    value.byref = nullptr;
  }
  holdsText = 0;
  owns = 0;
  return SUCCEEDED(VariantClear(&value));
}

// Switches a string to its text form in place. A borrowed BSTR is left to its owner, yet the
// variant owns the new WString, so owns becomes 1 either way. A null BSTR still gets a WString
// object, holding a null string.
WBool WVariant::BStrToWString() {
  if (value.vt != VT_BSTR) return false;
  if (holdsText) return true;
  BSTR b = value.bstrVal;
  WString* s = NewStringOfBStr(b);
  if (owns && b) SysFreeString(b);
  value.byref = s;
  holdsText = 1;
  owns = 1;
  return true;
}

// The way back from BStrToWString, needed before a system routine reads the value. A value that is
// already a BSTR is left alone, and a borrowed one stays borrowed.
WBool WVariant::WStringToBStr() {
  if (value.vt != VT_BSTR) return false;
  if (holdsText) {
    WString* s = TextOf(value);
    value.bstrVal = s ? SysAllocString(s->GetUnicodeText()) : nullptr;
    delete s;
    holdsText = 0;
    owns = 1;
  }
  return true;
}

// Text goes back to a BSTR first, because VariantChangeType would read the WString pointer as
// string data. When the change fails, a value that was text stays a BSTR, with its flags matching
// that form.
WBool WVariant::ChangeType(WVarType type) {
  WBool wasText = holdsText != 0;
  if (wasText) WStringToBStr();
  if (owns) {
    if (FAILED(VariantChangeType(&value, &value, 0, type))) return false;
  } else {
    // A changed value of its own: changing in place would free a string or release an
    // interface this variant does not own.
    VARIANT changed;
    VariantInit(&changed);
    if (FAILED(VariantChangeType(&changed, &value, 0, type))) return false;
    value = changed;
  }
  // Covers a borrowed number turned into a string: an unowned VT_I4 of 12 changed to VT_BSTR
  // yields a new BSTR that must be freed here. In the other direction, a borrowed "12" changed to
  // VT_I4 leaves owns at 0 and the string with its owner.
  if (IsOwnable(value.vt)) owns = 1;
  if (wasText && type == VT_BSTR) BStrToWString();
  return true;
}

// The target is a full assignment of this value before the change, so after a failure it holds the
// unconverted value and its former content is gone. This variant is not altered.
WBool WVariant::ChangeType(WVariant& target, WVarType type) const {
  target = *this;
  return target.ChangeType(type);
}

// Nothing is converted. The type picks how many bytes are written, 2, 4 or 8 for the plain values,
// so out must point to storage of that size and the type should match what is held. Type 0 stands
// for the held type; an empty variant then falls to the default and answers false.
WBool WVariant::Assign(void* out, WVarType type) {
  if (!out) return false;
  if (type == 0) type = value.vt;
  switch (type) {
    case VT_I2:
    case VT_BOOL:
      *static_cast<SHORT*>(out) = value.iVal;
      return true;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
      *static_cast<LONG*>(out) = value.lVal;
      return true;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      *static_cast<IUnknown**>(out) = value.punkVal;
      // The receiver gets a reference of its own and has to release it. A pointer already in out
      // is overwritten, not released.
      if (value.punkVal) value.punkVal->AddRef();
      return true;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      *static_cast<LONGLONG*>(out) = value.llVal;
      return true;
    // For strings out is a WString, not a BSTR. A value of another type, or a null string, clears
    // it and still answers true, so no old text survives.
    case VT_BSTR: {
      WString& target = *static_cast<WString*>(out);
      if (value.vt != VT_BSTR) {
        target.Clear();
      } else if (holdsText) {
        if (TextOf(value))
          target = *TextOf(value);
        else
          target.Clear();
      } else if (value.bstrVal) {
        target.CreateUnicode(value.bstrVal, SysStringLen(value.bstrVal));
      } else {
        target.Clear();
      }
      return true;
    }
    case VT_VARIANT:
      *static_cast<WVariant*>(out) = *this;
      return true;
    default:
      // By-reference types from 0x4002 to 0x400D hand out the bare pointer: VT_BYREF | VT_I4
      // (0x4003) is accepted, VT_BYREF | VT_UI1 (0x4011) is refused.
      if (type >= (VT_BYREF | VT_I2) && type <= (VT_BYREF | VT_UNKNOWN)) {
        *static_cast<void**>(out) = value.byref;
        return true;
      }
      return false;
  }
}

// The old value is released before the argument is read, so a failure leaves the variant empty and
// unowned. owns is set for each type read; for numbers and by-reference values VariantClear has
// nothing to release, so the flag has no effect there.
WBool WVariant::Set(WVarType type, char** arguments) {
  if (owns) Clear();
  Init();
  if (!WVariantFromVarArg(&value, type, arguments)) return false;
  owns = 1;
  return true;
}

namespace {

// Decides what the numeric operators accept. Strings, currency and by-reference values are not in
// the list, so a VT_BSTR "12" reads as 0 through operator int.
WBool IsNumeric(WVarType vt) {
  return vt == VT_I2 || vt == VT_I4 || vt == VT_R4 || vt == VT_R8 || vt == VT_DATE ||
         vt == VT_BOOL || (vt >= VT_I1 && vt <= VT_UINT) || vt == 71;
}

// The value changed to the type, in a temporary; false for types that are not numeric.
WBool NumericAs(const VARIANT& v, WVarType type, VARIANT& out) {
  VariantInit(&out);
  if (!IsNumeric(v.vt)) return false;
  // The source differs from the destination, so the cast does not lead to a write into it. The
  // numeric result owns nothing, which is why the operators drop it without VariantClear.
  return SUCCEEDED(VariantChangeType(&out, const_cast<VARIANT*>(&v), 0, type));
}

}  // namespace

// A failed conversion gives 0, which the caller cannot tell from a real zero: a VT_I4 of 300 does
// not fit VT_UI1 and becomes 0 as an unsigned char. A VT_BOOL that is true becomes -1 as an int,
// following VARIANT_TRUE.
#define VX_NUMERIC_OPERATOR(Type, kind, field) \
  WVariant::operator Type() const {            \
    VARIANT t;                                 \
    if (!NumericAs(value, kind, t)) return 0;  \
    return static_cast<Type>(t.field);         \
  }

VX_NUMERIC_OPERATOR(unsigned char, VT_UI1, bVal)
VX_NUMERIC_OPERATOR(char, VT_I1, cVal)
VX_NUMERIC_OPERATOR(short, VT_I2, iVal)
VX_NUMERIC_OPERATOR(unsigned short, VT_UI2, uiVal)
VX_NUMERIC_OPERATOR(int, VT_INT, intVal)
VX_NUMERIC_OPERATOR(unsigned int, VT_UINT, uintVal)
VX_NUMERIC_OPERATOR(long, VT_I4, lVal)
VX_NUMERIC_OPERATOR(unsigned long, VT_UI4, ulVal)
VX_NUMERIC_OPERATOR(float, VT_R4, fltVal)
VX_NUMERIC_OPERATOR(double, VT_R8, dblVal)
#undef VX_NUMERIC_OPERATOR

WVariant::operator WCurrency() const {
  // No conversion from other numbers: a VT_I4 of 5 gives zero here.
  if (value.vt == VT_CY) return value.cyVal;
  WCurrency zero;
  zero.int64 = 0;
  return zero;
}

// The pointer stays the variant's own. It lasts until the value changes, and asking the same
// variant for a WString or WString* also ends it, since that frees the BSTR.
WVariant::operator wchar_t*() {
  if (value.vt != VT_BSTR) return nullptr;
  WStringToBStr();
  return value.bstrVal;
}

// Switches the variant itself to text form and returns a separate string, so a BSTR pointer
// obtained earlier from an owning variant is no longer valid.
WVariant::operator WString() {
  if (value.vt != VT_BSTR || !BStrToWString() || !TextOf(value)) return WString();
  return WString(*TextOf(value), true);
}

// Lends the variant's own WString; changes made through it are changes to the value. It is gone
// after Clear or a conversion back to a BSTR.
WVariant::operator WString*() {
  if (value.vt != VT_BSTR || !BStrToWString()) return nullptr;
  return TextOf(value);
}

WVariant::operator void*() const { return value.byref; }

// The type tag must match exactly: VT_BYREF | VT_I4 answers to long* and not to int*, which wants
// VT_INT. Interface pointers come without AddRef, so they are borrowed.
#define VX_POINTER_OPERATOR(Type, kind)                                        \
  WVariant::operator Type() const {                                            \
    return value.vt == (kind) ? reinterpret_cast<Type>(value.byref) : nullptr; \
  }

VX_POINTER_OPERATOR(const _wWPIUnknown*, VT_UNKNOWN)
VX_POINTER_OPERATOR(const _wWPIDispatch*, VT_DISPATCH)
VX_POINTER_OPERATOR(unsigned char*, VT_BYREF | VT_UI1)
VX_POINTER_OPERATOR(char*, VT_BYREF | VT_I1)
VX_POINTER_OPERATOR(short*, VT_BYREF | VT_I2)
VX_POINTER_OPERATOR(unsigned short*, VT_BYREF | VT_UI2)
VX_POINTER_OPERATOR(long*, VT_BYREF | VT_I4)
VX_POINTER_OPERATOR(unsigned long*, VT_BYREF | VT_UI4)
VX_POINTER_OPERATOR(int*, VT_BYREF | VT_INT)
VX_POINTER_OPERATOR(unsigned int*, VT_BYREF | VT_UINT)
VX_POINTER_OPERATOR(float*, VT_BYREF | VT_R4)
VX_POINTER_OPERATOR(double*, VT_BYREF | VT_R8)
VX_POINTER_OPERATOR(WCurrency*, VT_BYREF | VT_CY)
VX_POINTER_OPERATOR(wchar_t**, VT_BYREF | VT_BSTR)
VX_POINTER_OPERATOR(const _wWPIDispatch**, VT_BYREF | VT_DISPATCH)
VX_POINTER_OPERATOR(_WVARIANT*, VT_BYREF | VT_VARIANT)
VX_POINTER_OPERATOR(const _wWPIUnknown**, VT_BYREF | VT_UNKNOWN)
#undef VX_POINTER_OPERATOR

// An array of any element type: VT_ARRAY always comes with one (VT_ARRAY | VT_VARIANT ...).
WVariant::operator WSafeArray*() const {
  return (value.vt & (VT_ARRAY | VT_BYREF)) == VT_ARRAY ? value.parray : nullptr;
}

WVariant::operator WSafeArray**() const {
  return (value.vt & (VT_ARRAY | VT_BYREF)) == (VT_ARRAY | VT_BYREF) ? value.pparray : nullptr;
}

// ---- WOleParmList -------------------------------------------------------------------------

WOleParmList::WOleParmList()
    : positionalCount(0),
      namedCount(0),
      positional(new (std::nothrow) WVariant[32]),
      positionalCapacity(positional ? 32 : 0),
      named(new (std::nothrow) WVariant[16]),
      names(new WString[16]),
      namedCapacity(named && names ? 16 : 0),
      parmCount(-1) {}

// Destroying the arrays runs each variant's destructor, which releases what the slot owns.
WOleParmList::~WOleParmList() {
  delete[] positional;
  delete[] named;
  delete[] names;
}

// Slots may be filled in any order. Skipped ones keep their default state, a missing argument:
// Add(4, v) on an empty list makes positionalCount 5 with slots 0 to 3 missing. Index 32 grows the
// first 32 slots to 64.
WBool WOleParmList::Add(const unsigned int index, const WVariant& v) {
  // index + 1 must not wrap to 0.
  if (index == 0xFFFFFFFFu) return false;
  if (index >= positionalCapacity && !expandPositional(index + 1)) return false;
  positional[index] = v;
  if (index + 1 > positionalCount) positionalCount = index + 1;
  return true;
}

// The name in names[i] belongs to the value in named[i]. A repeated name is appended as a further
// entry, not looked up.
WBool WOleParmList::Add(const WString& name, const WVariant& v) {
  if (namedCount == namedCapacity && !expandNamed(namedCount)) return false;
  named[namedCount] = v;
  names[namedCount] = WString(name, true);
  ++namedCount;
  return true;
}

// Reaches the count by storing a missing argument in its last slot: SetParmCount(3) with one value
// gives three slots, the last two missing. A value already in that slot is replaced, so set the
// count before filling it. A smaller, zero or negative count removes nothing.
WBool WOleParmList::SetParmCount(int count) {
  if (count > 0 && !Add(static_cast<unsigned int>(count - 1), WVariant())) return false;
  parmCount = count;
  return true;
}

namespace {

// The doubled capacity that holds needed slots; 0 when no array of that size can exist.
unsigned int GrownCapacity(unsigned int capacity, unsigned int needed) {
  // Also bounds the parallel array of names.
  const unsigned int slot = sizeof(WVariant) > sizeof(WString) ? sizeof(WVariant) : sizeof(WString);
  // Keeps an array's byte size within 0x7FFFFFFF. Slots of 24 bytes, for instance, would allow
  // 89478485 of them.
  const unsigned int limit = 0x7FFFFFFFu / slot;
  if (needed > limit) return 0;
  // Capacity is 0 when the constructor got no array, and doubling 0 would never end. From 32 with
  // 100 needed the steps are 64 and 128; close to the limit the step goes to the limit itself.
  unsigned int grown = capacity ? capacity : 1;
  while (grown < needed) grown = grown > limit / 2 ? limit : grown * 2;
  return grown;
}

// Moves the first count values into fresh; the old slots give up what they own.
void MoveValues(WVariant* fresh, WVariant* values, unsigned int count) {
  // Bits and flags move without a copy or an AddRef. The fresh slots own nothing yet, so
  // overwriting them loses nothing, and clearing the old flags keeps delete[] on the old array
  // from releasing the moved values.
  for (unsigned int i = 0; i < count; ++i) {
    fresh[i].value = values[i].value;
    fresh[i].owns = values[i].owns;
    fresh[i].holdsText = values[i].holdsText;
    values[i].owns = 0;
    values[i].holdsText = 0;
  }
}

}  // namespace

// The array and its capacity change only once the new array exists, so a failure leaves both as
// they were.
WBool WOleParmList::expandVList(WVariant*& values, unsigned int& capacity, unsigned int needed) {
  if (needed <= capacity) return true;
  unsigned int grown = GrownCapacity(capacity, needed);
  if (!grown) return false;
  WVariant* fresh = new (std::nothrow) WVariant[grown];
  if (!fresh) return false;
  MoveValues(fresh, values, capacity);
  delete[] values;
  values = fresh;
  capacity = grown;
  return true;
}

WBool WOleParmList::expandPositional(unsigned int needed) {
  return expandVList(positional, positionalCapacity, needed);
}

// Takes the number of slots in use and makes room for one more.
WBool WOleParmList::expandNamed(unsigned int count) {
  if (count == 0xFFFFFFFFu) return false;
  if (count + 1 <= namedCapacity) return true;
  // Both new arrays are made before either old one goes, so a failure keeps the list whole.
  unsigned int grown = GrownCapacity(namedCapacity, count + 1);
  WVariant* values = grown ? new (std::nothrow) WVariant[grown] : nullptr;
  WString* fresh = values ? new WString[grown] : nullptr;
  if (!fresh) {
    delete[] values;
    return false;
  }
  MoveValues(values, named, count < namedCapacity ? count : namedCapacity);
  for (unsigned int i = 0; i < count && i < namedCapacity; ++i) fresh[i] = names[i];
  delete[] named;
  delete[] names;
  named = values;
  names = fresh;
  namedCapacity = grown;
  return true;
}

WBool WOleParmList::expandNames(unsigned int capacity, unsigned int count) {
  WString* fresh = new WString[capacity];
  if (!fresh) return false;
  for (unsigned int i = 0; i < count && i < capacity; ++i) fresh[i] = names[i];
  delete[] names;
  names = fresh;
  return true;
}

// ---- routines -----------------------------------------------------------------------------

WBool WVariantTypeIsValid(WVarType type) {
  // The mask drops the array, by-reference and vector bits and leaves the base type: VT_ARRAY |
  // VT_I4 (0x2003) becomes 3 and passes, 14 falls in a gap and fails. Bit 0x8000 is kept, so a
  // type that has it is refused.
  unsigned int t = type & 0x8FFF;
  return t <= 13 || (t >= 16 && t <= 31) || (t >= 64 && t <= 72);
}

// Moves values out of the sources, which end up empty. All types are checked first, so a bad one
// is refused before any target or source is touched.
WBool WVariantArgsToVariants(WVariant* targets, VARIANTARG* sources, unsigned int count) {
  if (!targets || !sources) return false;
  for (unsigned int i = 0; i < count; ++i)
    if (!WVariantTypeIsValid(sources[i].vt)) return false;
  for (unsigned int i = 0; i < count; ++i) {
    WVariant& t = targets[i];
    WString* keep = nullptr;
    // A WString the target already holds is set aside before Clear would delete it. It later
    // receives the new text, so a pointer got from operator WString* keeps working across the
    // call.
    if (t.holdsText && t.value.vt == VT_BSTR) {
      keep = TextOf(t.value);
      t.value.byref = nullptr;
      t.holdsText = 0;
    }
    if (t.owns) t.Clear();
    t.value = sources[i];
    t.owns = IsOwnable(sources[i].vt) ? 1 : 0;
    // The value now belongs to the target; emptying the source keeps its owner from freeing it a
    // second time.
    VariantInit(&sources[i]);
    if (t.value.vt == VT_BSTR) {
      t.BStrToWString();
      if (keep) {
        WString* made = TextOf(t.value);
        if (made)
          *keep = WString(*made, true);
        else
          keep->Clear();
        delete made;
        t.value.byref = keep;
        keep = nullptr;
      }
    }
    // Still set only when the new value is not a string and the old object has no further use.
    delete keep;
  }
  return true;
}

// Targets are overwritten, not cleared, and get the bits of each value without an AddRef. Only
// values in text form produce something new, a BSTR of their own; the rest still belongs to the
// sources, which must outlive the targets.
WBool WVariantsToVariantArgs(VARIANTARG* targets, const WVariant* sources, unsigned int count) {
  if (!targets || !sources) return false;
  for (unsigned int i = 0; i < count; ++i)
    if (!WVariantTypeIsValid(sources[i].value.vt)) return false;
  for (unsigned int i = 0; i < count; ++i) {
    targets[i] = sources[i].value;
    if (sources[i].holdsText && sources[i].value.vt == VT_BSTR)
      targets[i].bstrVal = NewBStrOfString(TextOf(sources[i].value));
  }
  return true;
}

// Reads one argument and moves the cursor past it, by 4 bytes or 8, so the types must be asked for
// in the order the arguments were passed. A refused type leaves the cursor where it was.
WBool WVariantFromVarArg(VARIANT* target, WVarType type, char** cursor) {
  if (!target || !cursor || !*cursor) return false;
  char*& p = *cursor;
  switch (type) {
    case VT_I2:
    case VT_BOOL:
      target->vt = type;
      // A short passed through variable arguments arrives as an int, so a full int is read and
      // then narrowed.
      target->iVal = static_cast<SHORT>(*reinterpret_cast<int*>(p));
      p += 4;
      return true;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      target->vt = type;
      target->lVal = *reinterpret_cast<LONG*>(p);
      // Clears what sign extension put above the small value: a char of -1 arrives as 0xFFFFFFFF
      // and is stored as 0xFF, which cVal still reads as -1.
      if (type == VT_I1 || type == VT_UI1) target->lVal &= 0xFF;
      if (type == VT_UI2) target->lVal &= 0xFFFF;
      p += 4;
      return true;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      target->vt = type;
      target->punkVal = *reinterpret_cast<IUnknown**>(p);
      // The caller keeps its reference; this one is for the variant being filled, which releases
      // it later.
      if (target->punkVal) target->punkVal->AddRef();
      p += 4;
      return true;
    case VT_R8:
    case VT_DATE:
    case VT_CY:
      target->vt = type;
      target->llVal = *reinterpret_cast<LONGLONG*>(p);
      p += 8;
      return true;
    case VT_BSTR: {
      const WString* s = *reinterpret_cast<WString**>(p);
      p += 4;
      target->vt = VT_BSTR;
      target->bstrVal = s ? SysAllocString(s->GetUnicodeText()) : nullptr;
      return true;
    }
    case VT_VARIANT: {
      WVariant* v = *reinterpret_cast<WVariant**>(p);
      p += 4;
      if (!v) return false;
      // VariantCopy needs a real BSTR, so the caller's own variant is switched out of text form
      // and stays that way.
      if (v->holdsText) v->WStringToBStr();
      VariantInit(target);
      return SUCCEEDED(VariantCopy(target, &v->value));
    }
    default:
      // Any by-reference value is one pointer (VT_BYREF | VT_VOID included).
      if ((type & VT_BYREF) && WVariantTypeIsValid(type)) {
        target->vt = type;
        target->byref = *reinterpret_cast<void**>(p);
        p += 4;
        return true;
      }
      return false;
  }
}
