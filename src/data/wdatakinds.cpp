// The numeric storage kinds: signed and unsigned 32-bit cells (also behind the 8- and 16-bit
// kinds and the bit kind), float and double.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <vexmol/wdatakinds.hpp>
#include <vexmol/wtrace.hpp>

#include "data/vxdata.hpp"

// Keeps one number per object in a typed cell and converts it to and from the other C number types
// and text. Work goes through the _data pointer, which starts at the object's own cell and can be
// moved by SetData to a place in a row buffer. Integer getters narrow the number and report
// whether it fitted, while integer setters go through Store, which writes first and lets Normalize
// accept or refuse the result. The narrow kinds replace Normalize, type code and Clone and inherit
// the remaining conversions. The floating kinds write their cell directly, and range tests come
// only when reading integers out.
W_CLASS_IMPLEMENT(WDVSLongRef, WDataValueReference)
W_CLASS_IMPLEMENT(WDVULongRef, WDataValueReference)
W_CLASS_IMPLEMENT(WDVFloatRef, WDataValueReference)
W_CLASS_IMPLEMENT(WDVDoubleRef, WDataValueReference)
W_CLASS_IMPLEMENT(WDVSShortRef, WDVSLongRef)
W_CLASS_IMPLEMENT(WDVSTinyIntRef, WDVSLongRef)
W_CLASS_IMPLEMENT(WDVUShortRef, WDVULongRef)
W_CLASS_IMPLEMENT(WDVUTinyIntRef, WDVULongRef)
W_CLASS_IMPLEMENT(WDVBitRef, WDVULongRef)

// "%ld" and "%lu" as the run-time writes them, without its format parsing.
int vxdata::FormatUnsigned(char* buffer, unsigned long number) {
  // The largest 32-bit number, 4294967295, has ten digits, so twelve places hold any unsigned long
  // of the Windows platform.
  char digits[12];
  int n = 0;
  // The test comes after the first pass, so 0 still yields one digit instead of an empty text.
  do {
    // Digits come out lowest first: 305 is stored as 5, 0, 3, and the loop below turns them round.
    digits[n++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number);
  for (int i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
  buffer[n] = 0;
  // The length leaves out the terminating zero; FormatSigned adds its sign to it.
  return n;
}

int vxdata::FormatSigned(char* buffer, long number) {
  if (number >= 0) return FormatUnsigned(buffer, static_cast<unsigned long>(number));
  buffer[0] = '-';
  // Negating in unsigned arithmetic also works for the lowest number: -2147483648 becomes
  // 2147483648 unsigned, which a signed long could not hold. The returned length counts the minus
  // sign.
  return 1 + FormatUnsigned(buffer + 1, 0UL - static_cast<unsigned long>(number));
}

// Writes six decimals, as "%f" does, so 1.5 becomes "1.500000". The buffer must have room for
// kNumberText characters, since that is the limit passed on.
int vxdata::FormatFloating(char* buffer, double number) {
  int n = ::_snprintf(buffer, kNumberText, "%f", number);
  // _snprintf answers with a negative number when the text is cut, and with the full count when it
  // just fits without a terminator. Both cases end here with a terminated text of kNumberText - 1
  // characters; a large double such as 1e300 has over 300 digits before the point.
  if (n < 0 || n >= kNumberText) {
    buffer[kNumberText - 1] = 0;
    n = kNumberText - 1;
  }
  return n;
}

// Wine's run-time sets EILSEQ when a byte above 0x7F follows the digits, where the number
// read is whole: only ERANGE is a failed read.
bool vxdata::ReadSigned(const char* text, long& out) {
  // A null text is read as an empty one, which gives 0 and counts as a good read.
  if (!text) text = "";
  // strtol reports overflow through errno but does not clear it on success, so an older ERANGE
  // would otherwise fail a good read.
  errno = 0;
  // Base 0 takes the base from the prefix: "0x1F" reads as 31 and "010" as 8. Reading stops at the
  // first character that does not belong, so "12abc" gives 12. On overflow out holds the nearest
  // limit while the answer is false.
  out = ::strtol(text, nullptr, 0);
  return errno != ERANGE;
}

// Works like ReadSigned, but with the unsigned limit: "4294967295" is still read, "4294967296" is
// out of range.
bool vxdata::ReadUnsigned(const char* text, unsigned long& out) {
  if (!text) text = "";
  errno = 0;
  out = ::strtoul(text, nullptr, 0);
  return errno != ERANGE;
}

// Decimal points and exponents are accepted here, so "1e3" gives 1000, while "1e400" overflows a
// double and fails. Text without a number gives 0 and true.
bool vxdata::ReadFloating(const char* text, double& out) {
  if (!text) text = "";
  errno = 0;
  out = ::strtod(text, nullptr);
  return errno != ERANGE;
}

namespace {

// Both ends belong to the range. Callers name T themselves so that the number and its bounds are
// compared in the cell's own type.
template <class T>
inline WBool Within(T n, T low, T high) {
  return n >= low && n <= high;
}

// The formatted texts are terminated single-byte digits: taken whole, the string's fast road.
void Format(WString& out, long number) {
  // The three overloads differ only in the number's type, so callers cast the cell to long,
  // unsigned long or double to choose the right one.
  char text[vxdata::kNumberText];
  vxdata::FormatSigned(text, number);
  out.CreateAnsi(text);
}

// Chosen for the unsigned kinds, so 4294967295 is written as such and not as -1.
void Format(WString& out, unsigned long number) {
  char text[vxdata::kNumberText];
  vxdata::FormatUnsigned(text, number);
  out.CreateAnsi(text);
}

// Serves both floating kinds; a float cell is widened to double before it gets here.
void Format(WString& out, double number) {
  char text[vxdata::kNumberText];
  vxdata::FormatFloating(text, number);
  out.CreateAnsi(text);
}

// A floating number rounded toward zero into a signed output of the range; 0 outside.
template <class Out>
WBool TruncateSigned(double v, Out& out, double low, double high) {
  // Truncating before the test lets a fraction beyond the limit pass: with a high bound of 32767,
  // 32767.9 gives 32767 and succeeds, while 32768.0 fails.
  double t = ::trunc(v);
  WBool ok = t >= low && t <= high;
  // The cast runs only after the range test, because converting a double that does not fit the
  // target is undefined in C++. A NaN fails both comparisons and so also ends as 0.
  out = ok ? static_cast<Out>(t) : 0;
  return ok;
}

// A negative number fails at once; else floored and tested against the bound; 0 on failure.
template <class Out>
WBool FloorUnsigned(double v, Out& out, double high) {
  // This test looks at the number before rounding, so -0.5 fails here, although TruncateSigned
  // would turn it into 0 and succeed.
  if (v < 0) {
    out = 0;
    return false;
  }
  double t = ::floor(v);
  // With a high bound of 255, 255.9 floors to 255 and passes, and 256.0 fails. A NaN gets past the
  // negative test above but fails this comparison.
  WBool ok = t <= high;
  out = ok ? static_cast<Out>(t) : 0;
  return ok;
}

}  // namespace

// ---- the signed 32-bit kinds ----------------------------------------------------------------

WDVSLongRef::WDVSLongRef() : _cell(0), _data(&_cell) {}
// The object owns only its built-in cell. A location given to SetData is left alone here and must
// be released by its owner.
WDVSLongRef::~WDVSLongRef() { _data = &_cell; }

// The narrow signed kinds share this cell but answer with their own code, so the code tells them
// apart where the size does not.
WNativeDataType WDVSLongRef::GetType() const { return -16; }
// The narrow kinds define no size of their own and also work on the full four bytes, so a location
// for any of them needs that much room.
int WDVSLongRef::GetSize() const { return 4; }
// This is the place currently in use, either the own cell or the outside location. A number
// written through it bypasses Store and so has not been tested by Normalize.
void* WDVSLongRef::GetData() const { return _data; }

// Moves the reference to another place in memory; a null location brings it back to its own cell,
// so _data is never null. The location must stay valid as long as the reference points there.
WBool WDVSLongRef::SetData(void* location, WBool copy) {
  W_TRACE_SCOPE("WBool WDVSLongRef::SetData(void*, WBool)");
  // The old place is remembered before the pointer moves, since the copy below still has to read
  // from it.
  SDWORD* old = _data;
  _data = location ? static_cast<SDWORD*>(location) : &_cell;
  // With copy the current number moves along and overwrites what the new location held. Without it
  // the reference takes on the number already there.
  if (copy) *_data = *old;
  return true;
}

// Shared by the Clone methods of the signed kinds, each passing in a new object of its own class.
// The number goes into the clone's own cell, so the clone does not depend on the location this
// reference points at.
WDataValueReference* WDVSLongRef::FillClone(WDVSLongRef* clone, WDataValueReference* from,
                                            WDataValue* value) const {
  clone->Reference(value);
  // Without another source the clone takes this reference's number directly, with no conversion.
  if (from && from != this) {
    SDWORD n = 0;
    // The source may be of another kind, so it is asked through its converting getter. A double
    // source of 2.9 thus gives a clone holding 2. The answer is not looked at; n starts at 0 for a
    // source that writes nothing.
    from->GetSLONG(n, nullptr);
    clone->_cell = n;
  } else {
    clone->_cell = *_data;
  }
  return clone;
}

// The narrow kinds have their own version, so that a clone has the class of its original.
WDataValueReference* WDVSLongRef::Clone(WDataValueReference* from, WDataValue* value) const {
  W_TRACE_SCOPE("WDataValueReference* WDVSLongRef::Clone(WDataValueReference*, WDataValue*) const");
  return FillClone(new WDVSLongRef, from, value);
}

// The integer setters of the signed kinds end here. The number is written first because Normalize
// judges what is in the cell, not an argument.
WBool WDVSLongRef::Store(SDWORD number, WDataValue* value) {
  SDWORD old = *_data;
  *_data = number;
  // In a WDVSShortRef holding 5, storing 40000 makes Normalize wrap the cell to -25536 and refuse
  // it; the lines below then bring back the 5.
  if (Normalize(value)) return true;
  // A refused number must not stay in the row: the cell gets its old number back.
  *_data = old;
  return false;
}

WBool WDVSLongRef::GetCHAR(WString& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVSLongRef::GetCHAR(WString&, const WDataValue*) const");
  // The cast picks the signed overload of Format.
  Format(out, static_cast<long>(*_data));
  return Succeed(value);
}

WBool WDVSLongRef::SetCHAR(const WString& in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVSLongRef::SetCHAR(const WString&, WDataValue*)");
  long n = 0;
  // A number too large for a long fails before Store, so the cell is not touched. One that can be
  // read must still pass Normalize: "300" is refused by a WDVSTinyIntRef.
  if (!vxdata::ReadSigned(in.GetAnsiText(), n)) return Fail(value);
  return Store(n, value);
}

WBool WDVSLongRef::GetSSHORT(SWORD& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVSLongRef::GetSSHORT(SWORD&, const WDataValue*) const");
  SDWORD n = *_data;
  // The output is written even when the number does not fit: 70000 leaves 4464 in out and the
  // answer is false. Callers must look at the answer before using it.
  out = static_cast<SWORD>(n);
  return Result(Within<SDWORD>(n, -32768, 32767), value);
}

WBool WDVSLongRef::SetSSHORT(SWORD in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVSLongRef::SetSSHORT(SWORD, WDataValue*)");
  return Store(in, value);
}

WBool WDVSLongRef::GetUSHORT(UWORD& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVSLongRef::GetUSHORT(UWORD&, const WDataValue*) const");
  SDWORD n = *_data;
  // A negative number fails too, with its low 16 bits in out: -1 gives 65535.
  out = static_cast<UWORD>(n);
  return Result(Within<SDWORD>(n, 0, 65535), value);
}

WBool WDVSLongRef::SetUSHORT(UWORD in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVSLongRef::SetUSHORT(UWORD, WDataValue*)");
  // Each UWORD fits the 32-bit cell, but a narrow kind can still refuse it in Store, as
  // WDVSShortRef does with 40000.
  return Store(in, value);
}

WBool WDVSLongRef::GetSLONG(SDWORD& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVSLongRef::GetSLONG(SDWORD&, const WDataValue*) const");
  // The cell has this very type, so no range test is needed.
  out = *_data;
  return Succeed(value);
}

WBool WDVSLongRef::SetSLONG(SDWORD in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVSLongRef::SetSLONG(SDWORD, WDataValue*)");
  return Store(in, value);
}

WBool WDVSLongRef::GetULONG(UDWORD& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVSLongRef::GetULONG(UDWORD&, const WDataValue*) const");
  SDWORD n = *_data;
  out = static_cast<UDWORD>(n);
  // Only the sign can make this fail, as each non-negative signed number fits the unsigned type.
  return Result(n >= 0, value);
}

WBool WDVSLongRef::SetULONG(UDWORD in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVSLongRef::SetULONG(UDWORD, WDataValue*)");
  return Store(static_cast<SDWORD>(in), value);
}

WBool WDVSLongRef::GetFLOAT(SFLOAT& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVSLongRef::GetFLOAT(SFLOAT&, const WDataValue*) const");
  // A float keeps 24 significant bits, so larger numbers may be rounded and still succeed:
  // 16777217 becomes 16777216.
  out = static_cast<SFLOAT>(*_data);
  return Succeed(value);
}

WBool WDVSLongRef::SetFLOAT(SFLOAT in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVSLongRef::SetFLOAT(SFLOAT, WDataValue*)");
  // Widening to double is exact, and 2147483647 is exact there as well. As a float that bound
  // would round up to 2147483648 and let a number through that does not fit.
  return SetDOUBLE(in, value);
}

WBool WDVSLongRef::GetDOUBLE(SDOUBLE& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVSLongRef::GetDOUBLE(SDOUBLE&, const WDataValue*) const");
  out = *_data;
  return Succeed(value);
}

WBool WDVSLongRef::SetDOUBLE(SDOUBLE in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVSLongRef::SetDOUBLE(SDOUBLE, WDataValue*)");
  // Written as a negated range so that NaN, which fails every comparison, is refused. The test
  // comes before truncation, so 2147483647.5 is refused here, though GetSLONG of a floating kind
  // would accept it.
  if (!(in >= -2147483648.0 && in <= 2147483647.0)) return Fail(value);
  // The cast drops the fraction toward zero: 2.9 stores 2 and -2.9 stores -2.
  return Store(static_cast<SDWORD>(in), value);
}

WBool WDVSLongRef::GetBIT(UCHAR& out, const WDataValue* value) const {
  // A bit is read as an unsigned byte, so 0 to 255 pass and not just 0 and 1.
  return GetUTINYINT(out, value);
}

WBool WDVSLongRef::SetBIT(UCHAR in, WDataValue* value) { return SetUTINYINT(in, value); }

WBool WDVSLongRef::GetSTINYINT(SCHAR& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVSLongRef::GetSTINYINT(SCHAR&, const WDataValue*) const");
  SDWORD n = *_data;
  // The low byte is handed out even on failure: 200 gives -56 and false.
  out = static_cast<SCHAR>(n);
  return Result(Within<SDWORD>(n, -128, 127), value);
}

WBool WDVSLongRef::SetSTINYINT(SCHAR in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVSLongRef::SetSTINYINT(SCHAR, WDataValue*)");
  // The sign is kept when the byte widens, so -1 stays -1 in the cell.
  return Store(in, value);
}

WBool WDVSLongRef::GetUTINYINT(UCHAR& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVSLongRef::GetUTINYINT(UCHAR&, const WDataValue*) const");
  SDWORD n = *_data;
  out = static_cast<UCHAR>(n);
  // Numbers from 0 to 255 succeed; 300 leaves 44 in out and fails.
  return Result(Within<SDWORD>(n, 0, 255), value);
}

WBool WDVSLongRef::SetUTINYINT(UCHAR in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVSLongRef::SetUTINYINT(UCHAR, WDataValue*)");
  return Store(in, value);
}

WBool WDVSLongRef::GetBOOKMARK(BOOKMARK& out, const WDataValue* value) const {
  // GetULONG needs a UDWORD to write to, so a local one takes the number and is then converted to
  // BOOKMARK. As there, out is set even when the answer is false.
  UDWORD n = 0;
  WBool ok = GetULONG(n, value);
  out = n;
  return ok;
}

WBool WDVSLongRef::SetBOOKMARK(BOOKMARK in, WDataValue* value) {
  return SetULONG(static_cast<UDWORD>(in), value);
}

// ---- the unsigned 32-bit kinds --------------------------------------------------------------

WDVULongRef::WDVULongRef() : _cell(0), _data(&_cell) {}
// As with the signed kinds, an outside location is not freed.
WDVULongRef::~WDVULongRef() { _data = &_cell; }

WNativeDataType WDVULongRef::GetType() const { return -18; }
// Holds for the unsigned narrow kinds and the bit kind too, which use the whole four-byte cell.
int WDVULongRef::GetSize() const { return 4; }
void* WDVULongRef::GetData() const { return _data; }

// Follows the same rules as the signed version: null returns to the own cell, and only copy
// carries the number over.
WBool WDVULongRef::SetData(void* location, WBool copy) {
  W_TRACE_SCOPE("WBool WDVULongRef::SetData(void*, WBool)");
  UDWORD* old = _data;
  _data = location ? static_cast<UDWORD*>(location) : &_cell;
  // Must come after the pointer has moved and read through old; otherwise the cell would be copied
  // onto itself.
  if (copy) *_data = *old;
  return true;
}

WDataValueReference* WDVULongRef::FillClone(WDVULongRef* clone, WDataValueReference* from,
                                            WDataValue* value) const {
  clone->Reference(value);
  // Another source is read through GetULONG, so its number arrives already converted to the cell's
  // type; null or this reference itself means a plain copy.
  if (from && from != this) {
    UDWORD n = 0;
    from->GetULONG(n, nullptr);
    clone->_cell = n;
  } else {
    clone->_cell = *_data;
  }
  return clone;
}

WDataValueReference* WDVULongRef::Clone(WDataValueReference* from, WDataValue* value) const {
  W_TRACE_SCOPE("WDataValueReference* WDVULongRef::Clone(WDataValueReference*, WDataValue*) const");
  return FillClone(new WDVULongRef, from, value);
}

// Same write, judge and restore as in the signed kinds. A WDVUTinyIntRef holding 7 that is given
// 300 wraps to 44 in Normalize, fails, and ends with 7 again.
WBool WDVULongRef::Store(UDWORD number, WDataValue* value) {
  UDWORD old = *_data;
  *_data = number;
  if (Normalize(value)) return true;
  *_data = old;
  return false;
}

WBool WDVULongRef::GetCHAR(WString& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVULongRef::GetCHAR(WString&, const WDataValue*) const");
  // The cast picks the unsigned overload, so numbers above 2147483647 are not written with a minus
  // sign.
  Format(out, static_cast<unsigned long>(*_data));
  return Succeed(value);
}

WBool WDVULongRef::SetCHAR(const WString& in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVULongRef::SetCHAR(const WString&, WDataValue*)");
  unsigned long n = 0;
  // A failed read returns before Store and leaves the old number in place.
  if (!vxdata::ReadUnsigned(in.GetAnsiText(), n)) return Fail(value);
  return Store(n, value);
}

WBool WDVULongRef::GetSSHORT(SWORD& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVULongRef::GetSSHORT(SWORD&, const WDataValue*) const");
  UDWORD n = *_data;
  out = static_cast<SWORD>(n);
  // The cell cannot be negative, so the upper bound is the only test. 40000 fails, with -25536
  // left in out.
  return Result(n <= 32767, value);
}

WBool WDVULongRef::SetSSHORT(SWORD in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVULongRef::SetSSHORT(SWORD, WDataValue*)");
  // A negative number must be stopped before the cast: -1 would become 4294967295, which a full
  // 32-bit kind has no range test to catch.
  if (in < 0) return Fail(value);
  return Store(static_cast<UDWORD>(in), value);
}

WBool WDVULongRef::GetUSHORT(UWORD& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVULongRef::GetUSHORT(UWORD&, const WDataValue*) const");
  UDWORD n = *_data;
  out = static_cast<UWORD>(n);
  return Result(n <= 65535, value);
}

WBool WDVULongRef::SetUSHORT(UWORD in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVULongRef::SetUSHORT(UWORD, WDataValue*)");
  return Store(in, value);
}

WBool WDVULongRef::GetSLONG(SDWORD& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVULongRef::GetSLONG(SDWORD&, const WDataValue*) const");
  UDWORD n = *_data;
  out = static_cast<SDWORD>(n);
  // The upper half of the unsigned range does not fit: 3000000000 fails and leaves -1294967296 in
  // out.
  return Result(n <= 2147483647UL, value);
}

WBool WDVULongRef::SetSLONG(SDWORD in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVULongRef::SetSLONG(SDWORD, WDataValue*)");
  // Refused ahead of Store, so the cell is never written, not even for a moment.
  if (in < 0) return Fail(value);
  return Store(static_cast<UDWORD>(in), value);
}

WBool WDVULongRef::GetULONG(UDWORD& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVULongRef::GetULONG(UDWORD&, const WDataValue*) const");
  out = *_data;
  return Succeed(value);
}

WBool WDVULongRef::SetULONG(UDWORD in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVULongRef::SetULONG(UDWORD, WDataValue*)");
  // No test is needed for the 32-bit kind itself; for the narrow ones Normalize does it inside
  // Store.
  return Store(in, value);
}

WBool WDVULongRef::GetFLOAT(SFLOAT& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVULongRef::GetFLOAT(SFLOAT&, const WDataValue*) const");
  // Rounding is not reported: 4294967295 becomes 4294967296.0 and still succeeds.
  out = static_cast<SFLOAT>(*_data);
  return Succeed(value);
}

WBool WDVULongRef::SetFLOAT(SFLOAT in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVULongRef::SetFLOAT(SFLOAT, WDataValue*)");
  // The upper bound 4294967295 is exact in double but not in float, so the test is left to the
  // double version.
  return SetDOUBLE(in, value);
}

WBool WDVULongRef::GetDOUBLE(SDOUBLE& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVULongRef::GetDOUBLE(SDOUBLE&, const WDataValue*) const");
  // A double holds each 32-bit integer exactly, so nothing is lost here.
  out = *_data;
  return Succeed(value);
}

WBool WDVULongRef::SetDOUBLE(SDOUBLE in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVULongRef::SetDOUBLE(SDOUBLE, WDataValue*)");
  // Any number below zero is refused, even -0.5, which truncation would have made 0. NaN fails the
  // range as well, because the test is negated.
  if (!(in >= 0.0 && in <= 4294967295.0)) return Fail(value);
  return Store(static_cast<UDWORD>(in), value);
}

WBool WDVULongRef::GetBIT(UCHAR& out, const WDataValue* value) const {
  return GetUTINYINT(out, value);
}

// Takes the unsigned byte road, so the number stored is the byte as given, not reduced to 0 or 1.
WBool WDVULongRef::SetBIT(UCHAR in, WDataValue* value) { return SetUTINYINT(in, value); }

WBool WDVULongRef::GetSTINYINT(SCHAR& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVULongRef::GetSTINYINT(SCHAR&, const WDataValue*) const");
  UDWORD n = *_data;
  out = static_cast<SCHAR>(n);
  // From 128 on the low byte no longer stands for the same signed number: 200 would read as -56,
  // so it fails.
  return Result(n <= 127, value);
}

WBool WDVULongRef::SetSTINYINT(SCHAR in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVULongRef::SetSTINYINT(SCHAR, WDataValue*)");
  // Without this test a negative byte would widen to a huge unsigned number, -1 to 4294967295.
  if (in < 0) return Fail(value);
  return Store(static_cast<UDWORD>(in), value);
}

WBool WDVULongRef::GetUTINYINT(UCHAR& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVULongRef::GetUTINYINT(UCHAR&, const WDataValue*) const");
  UDWORD n = *_data;
  out = static_cast<UCHAR>(n);
  // 256 is the first number to fail, and its low byte leaves 0 in out.
  return Result(n <= 255, value);
}

WBool WDVULongRef::SetUTINYINT(UCHAR in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVULongRef::SetUTINYINT(UCHAR, WDataValue*)");
  return Store(in, value);
}

WBool WDVULongRef::GetBOOKMARK(BOOKMARK& out, const WDataValue* value) const {
  UDWORD n = 0;
  WBool ok = GetULONG(n, value);
  out = n;
  return ok;
}

WBool WDVULongRef::SetBOOKMARK(BOOKMARK in, WDataValue* value) {
  // The bookmark is brought to 32 bits first and then obeys the same Normalize rule as any other
  // number.
  return SetULONG(static_cast<UDWORD>(in), value);
}

// ---- the narrow kinds -----------------------------------------------------------------------

// Each keeps the range of its type in a full 32-bit cell; outside it the cell is wrapped to
// the type's width and the answer is false.
#define VX_DV_NARROW_KIND(Class, Base, TYPE, Cell, Narrow, Low, High)                     \
  Class::Class() {}                                                                       \
  Class::~Class() {}                                                                      \
  WNativeDataType Class::GetType() const { return TYPE; }                                 \
  WBool Class::Normalize(WDataValue* value) const {                                       \
    W_TRACE_SCOPE("WBool " #Class "::Normalize(WDataValue*) const");                      \
    Cell n = *_data;                                                                      \
    if (Within<Cell>(n, Low, High)) return Succeed(value);                                \
    *_data = static_cast<Cell>(static_cast<Narrow>(n));                                   \
    return Fail(value);                                                                   \
  }                                                                                       \
  WDataValueReference* Class::Clone(WDataValueReference* from, WDataValue* value) const { \
    W_TRACE_SCOPE("WDataValueReference* " #Class                                          \
                  "::Clone(WDataValueReference*, WDataValue*) const");                    \
    return FillClone(new Class, from, value);                                             \
  }

// Cell is the 32-bit type of the base class and Narrow the type whose width does the wrapping; Low
// and High must be the limits of Narrow. Through Store a wrapped number does not last, as the old
// one is put back. It stays only when Normalize is called on a cell written directly: 65537 in a
// WDVUShortRef then becomes 1 and the call fails. WDVBitRef has the range of WDVUTinyIntRef and
// differs from it in its type code.
VX_DV_NARROW_KIND(WDVSShortRef, WDVSLongRef, -15, SDWORD, SWORD, -32768, 32767)
VX_DV_NARROW_KIND(WDVSTinyIntRef, WDVSLongRef, -26, SDWORD, SCHAR, -128, 127)
VX_DV_NARROW_KIND(WDVUShortRef, WDVULongRef, -17, UDWORD, UWORD, 0, 65535)
VX_DV_NARROW_KIND(WDVUTinyIntRef, WDVULongRef, -28, UDWORD, UCHAR, 0, 255)
VX_DV_NARROW_KIND(WDVBitRef, WDVULongRef, -7, UDWORD, UCHAR, 0, 255)

// ---- float and double -----------------------------------------------------------------------

// Both floating kinds share one set of conversions over their cell type T; ACCESS is the
// access type a clone is filled through.
#define VX_DV_FLOATING_KIND(Class, T, TYPE, ACCESS)                                       \
  Class::Class() : _cell(0), _data(&_cell) {}                                             \
  Class::~Class() { _data = &_cell; }                                                     \
  WNativeDataType Class::GetType() const { return TYPE; }                                 \
  int Class::GetSize() const { return sizeof(T); }                                        \
  void* Class::GetData() const { return _data; }                                          \
  WBool Class::SetData(void* location, WBool copy) {                                      \
    W_TRACE_SCOPE("WBool " #Class "::SetData(void*, WBool)");                             \
    T* old = _data;                                                                       \
    _data = location ? static_cast<T*>(location) : &_cell;                                \
    if (copy) *_data = *old;                                                              \
    return true;                                                                          \
  }                                                                                       \
  WDataValueReference* Class::Clone(WDataValueReference* from, WDataValue* value) const { \
    W_TRACE_SCOPE("WDataValueReference* " #Class                                          \
                  "::Clone(WDataValueReference*, WDataValue*) const");                    \
    Class* clone = new Class;                                                             \
    clone->Reference(value);                                                              \
    if (from && from != this) {                                                           \
      T n = 0;                                                                            \
      from->Get##ACCESS(n, nullptr);                                                      \
      clone->_cell = n;                                                                   \
    } else {                                                                              \
      clone->_cell = *_data;                                                              \
    }                                                                                     \
    return clone;                                                                         \
  }                                                                                       \
  WBool Class::GetCHAR(WString& out, const WDataValue* value) const {                     \
    W_TRACE_SCOPE("WBool " #Class "::GetCHAR(WString&, const WDataValue*) const");        \
    Format(out, static_cast<double>(*_data));                                             \
    return Succeed(value);                                                                \
  }                                                                                       \
  WBool Class::SetCHAR(const WString& in, WDataValue* value) {                            \
    W_TRACE_SCOPE("WBool " #Class "::SetCHAR(const WString&, WDataValue*)");              \
    double n = 0;                                                                         \
    if (!vxdata::ReadFloating(in.GetAnsiText(), n)) return Fail(value);                   \
    *_data = static_cast<T>(n);                                                           \
    return Succeed(value);                                                                \
  }                                                                                       \
  WBool Class::GetSSHORT(SWORD& out, const WDataValue* value) const {                     \
    W_TRACE_SCOPE("WBool " #Class "::GetSSHORT(SWORD&, const WDataValue*) const");        \
    return Result(TruncateSigned(*_data, out, -32768.0, 32767.0), value);                 \
  }                                                                                       \
  WBool Class::GetUSHORT(UWORD& out, const WDataValue* value) const {                     \
    W_TRACE_SCOPE("WBool " #Class "::GetUSHORT(UWORD&, const WDataValue*) const");        \
    return Result(FloorUnsigned(*_data, out, 65535.0), value);                            \
  }                                                                                       \
  WBool Class::GetSLONG(SDWORD& out, const WDataValue* value) const {                     \
    W_TRACE_SCOPE("WBool " #Class "::GetSLONG(SDWORD&, const WDataValue*) const");        \
    return Result(TruncateSigned(*_data, out, -2147483648.0, 2147483647.0), value);       \
  }                                                                                       \
  WBool Class::GetULONG(UDWORD& out, const WDataValue* value) const {                     \
    W_TRACE_SCOPE("WBool " #Class "::GetULONG(UDWORD&, const WDataValue*) const");        \
    return Result(FloorUnsigned(*_data, out, 4294967295.0), value);                       \
  }                                                                                       \
  WBool Class::GetSTINYINT(SCHAR& out, const WDataValue* value) const {                   \
    W_TRACE_SCOPE("WBool " #Class "::GetSTINYINT(SCHAR&, const WDataValue*) const");      \
    return Result(TruncateSigned(*_data, out, -128.0, 127.0), value);                     \
  }                                                                                       \
  WBool Class::GetUTINYINT(UCHAR& out, const WDataValue* value) const {                   \
    W_TRACE_SCOPE("WBool " #Class "::GetUTINYINT(UCHAR&, const WDataValue*) const");      \
    return Result(FloorUnsigned(*_data, out, 255.0), value);                              \
  }                                                                                       \
  WBool Class::GetFLOAT(SFLOAT& out, const WDataValue* value) const {                     \
    W_TRACE_SCOPE("WBool " #Class "::GetFLOAT(SFLOAT&, const WDataValue*) const");        \
    out = static_cast<SFLOAT>(*_data);                                                    \
    return Succeed(value);                                                                \
  }                                                                                       \
  WBool Class::GetDOUBLE(SDOUBLE& out, const WDataValue* value) const {                   \
    W_TRACE_SCOPE("WBool " #Class "::GetDOUBLE(SDOUBLE&, const WDataValue*) const");      \
    out = *_data;                                                                         \
    return Succeed(value);                                                                \
  }                                                                                       \
  WBool Class::GetBIT(UCHAR& out, const WDataValue* value) const {                        \
    return GetUTINYINT(out, value);                                                       \
  }                                                                                       \
  WBool Class::GetBOOKMARK(BOOKMARK& out, const WDataValue* value) const {                \
    UDWORD n = 0;                                                                         \
    WBool ok = GetULONG(n, value);                                                        \
    out = n;                                                                              \
    return ok;                                                                            \
  }                                                                                       \
  VX_DV_FLOATING_SET(Class, T, SSHORT, SWORD)                                             \
  VX_DV_FLOATING_SET(Class, T, USHORT, UWORD)                                             \
  VX_DV_FLOATING_SET(Class, T, SLONG, SDWORD)                                             \
  VX_DV_FLOATING_SET(Class, T, ULONG, UDWORD)                                             \
  VX_DV_FLOATING_SET(Class, T, FLOAT, SFLOAT)                                             \
  VX_DV_FLOATING_SET(Class, T, DOUBLE, SDOUBLE)                                           \
  VX_DV_FLOATING_SET(Class, T, BIT, UCHAR)                                                \
  VX_DV_FLOATING_SET(Class, T, STINYINT, SCHAR)                                           \
  VX_DV_FLOATING_SET(Class, T, UTINYINT, UCHAR)                                           \
  VX_DV_FLOATING_SET(Class, T, BOOKMARK, BOOKMARK)

// Every number converts into a floating cell without a range test.
#define VX_DV_FLOATING_SET(Class, T, NAME, IN)                             \
  WBool Class::Set##NAME(IN in, WDataValue* value) {                       \
    W_TRACE_SCOPE("WBool " #Class "::Set" #NAME "(" #IN ", WDataValue*)"); \
    *_data = static_cast<T>(in);                                           \
    return Succeed(value);                                                 \
  }

VX_DV_FLOATING_KIND(WDVFloatRef, SFLOAT, 7, FLOAT)
VX_DV_FLOATING_KIND(WDVDoubleRef, SDOUBLE, 8, DOUBLE)
