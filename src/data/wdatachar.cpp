// The text storage kind: single-byte text in an inline buffer of 40 bytes, a heap block of its
// own, or a location bound with SetData whose capacity the binder gives with SetSize.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <vexmol/wdatakinds.hpp>
#include <vexmol/wtrace.hpp>

#include "data/vxdata.hpp"

W_CLASS_IMPLEMENT(WDVCharRef, WDataValueReference)

namespace {

const int kInlineSize = 40;

// The bytes of text that fit into max bytes without splitting a double-byte character.
WULong CutBytes(const char* text, WULong bytes, WULong max) {
  if (bytes <= max) return bytes;
  if (!WString::_osIsMultiByte) return max;
  WULong i = 0;
  while (i < max) {
    WULong step = ::IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
    if (i + step > max) break;
    i += step;
  }
  return i;
}

// The characters in the first bytes of a text (a double-byte character counts once).
WULong CharsIn(const char* text, WULong bytes) {
  if (!WString::_osIsMultiByte) return bytes;
  WULong chars = 0;
  for (WULong i = 0; i < bytes; ++chars)
    i += (::IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < bytes) ? 2 : 1;
  return chars;
}

}  // namespace

WDVCharRef::WDVCharRef() : _data(_inlineBuffer), _ownBuffer(_inlineBuffer), _size(kInlineSize) {
  _inlineBuffer[0] = 0;
}

WDVCharRef::~WDVCharRef() {
  if (_ownBuffer != _inlineBuffer) ::free(_ownBuffer);
  _ownBuffer = _data = _inlineBuffer;
}

WNativeDataType WDVCharRef::GetType() const { return 1; }
int WDVCharRef::GetSize() const { return _size; }
void* WDVCharRef::GetData() const { return _data; }

WBool WDVCharRef::Provision(int n) {
  // The heap block comes from the run-time, so that a block that cannot be had is an answer
  // rather than the end of the process.
  if (_ownBuffer != _inlineBuffer) ::free(_ownBuffer);
  _ownBuffer = _inlineBuffer;
  WBool made = true;
  if (n > kInlineSize) {
    char* block = static_cast<char*>(::malloc(static_cast<size_t>(n)));
    if (block)
      _ownBuffer = block;
    else
      made = false;
  }
  _size = made ? n : kInlineSize;
  _ownBuffer[0] = 0;
  _data = _ownBuffer;
  return made;
}

WBool WDVCharRef::SetSize(int size) {
  W_TRACE_SCOPE("WBool WDVCharRef::SetSize(int)");
  if (size < 10) return false;
  _size = size;
  if (_data != _ownBuffer) return true;
  return Provision(size);
}

WULong WDVCharRef::TextLength() const {
  const void* end = ::memchr(_data, 0, static_cast<size_t>(_size));
  // A bound location that holds no terminator within its capacity reads as cut before it.
  if (!end) return static_cast<WULong>(CutBytes(_data, _size, _size - 1));
  return static_cast<WULong>(static_cast<const char*>(end) - _data);
}

WBool WDVCharRef::SetData(void* location, WBool copy) {
  W_TRACE_SCOPE("WBool WDVCharRef::SetData(void*, WBool)");
  char* old = _data;
  WULong oldLength = TextLength();
  if (location) {
    _data = static_cast<char*>(location);
  } else {
    if (old == _ownBuffer) return true;
    // Back to the own buffer, provisioned for the capacity in force.
    Provision(_size);
  }
  if (copy && old != _data) {
    WULong n = CutBytes(old, oldLength, static_cast<WULong>(_size - 1));
    ::memmove(_data, old, n);
    _data[n] = 0;
  }
  return true;
}

void WDVCharRef::StoreText(const char* text, WULong bytes) {
  WULong n = bytes + 1;
  if (n > static_cast<WULong>(_size) && _data == _ownBuffer && n < 0x7FFFFFFFUL)
    SetSize(static_cast<int>(n));
  WULong fit = CutBytes(text, bytes, static_cast<WULong>(_size - 1));
  ::memmove(_data, text, fit);
  _data[fit] = 0;
}

WDataValueReference* WDVCharRef::Clone(WDataValueReference* from, WDataValue* value) const {
  W_TRACE_SCOPE("WDataValueReference* WDVCharRef::Clone(WDataValueReference*, WDataValue*) const");
  WDVCharRef* clone = new WDVCharRef;
  clone->Reference(value);
  if (from && from != this) {
    WString text;
    from->GetCHAR(text, nullptr);
    clone->SetCHAR(text, nullptr);
  } else {
    clone->StoreText(_data, TextLength());
  }
  return clone;
}

// ---- reading the text as a number ---------------------------------------------------------

// The C conversions read up to a terminator: a text without one within the capacity is read
// from a terminated copy.
#define VX_DV_READ_TEXT(READ)                                      \
  WULong length = TextLength();                                    \
  if (length < static_cast<WULong>(_size) && _data[length] == 0) { \
    return vxdata::READ(_data, out);                               \
  }                                                                \
  WString copy;                                                    \
  copy.CreateAnsi(_data, CharsIn(_data, length));                  \
  return vxdata::READ(copy.GetAnsiText(), out);

WBool WDVCharRef::ReadLong(long& out) const {
    VX_DV_READ_TEXT(ReadSigned)} WBool WDVCharRef::ReadULong(unsigned long& out) const {
    VX_DV_READ_TEXT(ReadUnsigned)} WBool WDVCharRef::ReadDouble(double& out) const {
    VX_DV_READ_TEXT(ReadFloating)}

// ---- accessors ----------------------------------------------------------------------------

WBool WDVCharRef::GetCHAR(WString& out, const WDataValue* value) const {
  W_TRACE_SCOPE("WBool WDVCharRef::GetCHAR(WString&, const WDataValue*) const");
  // A terminated text of a single-byte code page is taken whole: the string's fast road.
  if (!WString::_osIsMultiByte && ::memchr(_data, 0, static_cast<size_t>(_size)))
    out.CreateAnsi(_data);
  else
    out.CreateAnsi(_data, CharsIn(_data, TextLength()));
  return Succeed(value);
}

WBool WDVCharRef::SetCHAR(const WString& in, WDataValue* value) {
  W_TRACE_SCOPE("WBool WDVCharRef::SetCHAR(const WString&, WDataValue*)");
  SetStatus(value, 0);
  StoreText(in.GetAnsiText(), in.GetAnsiSize());
  return true;
}

// A signed read tested against the range of the output; a failed read fails first.
#define VX_DV_TEXT_SIGNED_GET(NAME, OUT, LOW, HIGH)                                      \
  WBool WDVCharRef::Get##NAME(OUT& out, const WDataValue* value) const {                 \
    W_TRACE_SCOPE("WBool WDVCharRef::Get" #NAME "(" #OUT "&, const WDataValue*) const"); \
    long n = 0;                                                                          \
    WBool read = ReadLong(n);                                                            \
    out = static_cast<OUT>(n);                                                           \
    if (!read) return Fail(value);                                                       \
    return Result(n >= (LOW) && n <= (HIGH), value);                                     \
  }

VX_DV_TEXT_SIGNED_GET(SSHORT, SWORD, -32768L, 32767L)
VX_DV_TEXT_SIGNED_GET(USHORT, UWORD, 0L, 65535L)
VX_DV_TEXT_SIGNED_GET(STINYINT, SCHAR, -128L, 127L)
VX_DV_TEXT_SIGNED_GET(UTINYINT, UCHAR, 0L, 255L)

// A full read into the output's type; only a range error of the read fails.
#define VX_DV_TEXT_READ_GET(NAME, OUT, READ, TYPE)                                       \
  WBool WDVCharRef::Get##NAME(OUT& out, const WDataValue* value) const {                 \
    W_TRACE_SCOPE("WBool WDVCharRef::Get" #NAME "(" #OUT "&, const WDataValue*) const"); \
    TYPE n = 0;                                                                          \
    WBool read = READ(n);                                                                \
    out = static_cast<OUT>(n);                                                           \
    return Result(read, value);                                                          \
  }

VX_DV_TEXT_READ_GET(SLONG, SDWORD, ReadLong, long)
VX_DV_TEXT_READ_GET(ULONG, UDWORD, ReadULong, unsigned long)
VX_DV_TEXT_READ_GET(FLOAT, SFLOAT, ReadDouble, double)
VX_DV_TEXT_READ_GET(DOUBLE, SDOUBLE, ReadDouble, double)

WBool WDVCharRef::GetBIT(UCHAR& out, const WDataValue* value) const {
  return GetUTINYINT(out, value);
}

WBool WDVCharRef::GetBOOKMARK(BOOKMARK& out, const WDataValue* value) const {
  UDWORD n = 0;
  WBool ok = GetULONG(n, value);
  out = n;
  return ok;
}

// Numbers are formatted and stored as a text is.
#define VX_DV_TEXT_SET(NAME, IN, FORMAT, CAST)                             \
  WBool WDVCharRef::Set##NAME(IN in, WDataValue* value) {                  \
    W_TRACE_SCOPE("WBool WDVCharRef::Set" #NAME "(" #IN ", WDataValue*)"); \
    char text[vxdata::kNumberText];                                        \
    int n = vxdata::FORMAT(text, static_cast<CAST>(in));                   \
    StoreText(text, static_cast<WULong>(n));                               \
    return Succeed(value);                                                 \
  }

VX_DV_TEXT_SET(SSHORT, SWORD, FormatSigned, long)
VX_DV_TEXT_SET(USHORT, UWORD, FormatSigned, long)
VX_DV_TEXT_SET(SLONG, SDWORD, FormatSigned, long)
VX_DV_TEXT_SET(STINYINT, SCHAR, FormatSigned, long)
VX_DV_TEXT_SET(ULONG, UDWORD, FormatUnsigned, unsigned long)
VX_DV_TEXT_SET(UTINYINT, UCHAR, FormatUnsigned, unsigned long)
VX_DV_TEXT_SET(FLOAT, SFLOAT, FormatFloating, double)
VX_DV_TEXT_SET(DOUBLE, SDOUBLE, FormatFloating, double)

WBool WDVCharRef::SetBIT(UCHAR in, WDataValue* value) { return SetUTINYINT(in, value); }
WBool WDVCharRef::SetBOOKMARK(BOOKMARK in, WDataValue* value) {
  return SetULONG(static_cast<UDWORD>(in), value);
}
