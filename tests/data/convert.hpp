// Reading and writing a value through any of the twelve access types, with the outcome as
// text, and storage kinds bound to a guarded cell the tests can see.
#pragma once
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vexmol/wdatavalue.hpp>

namespace datatest {

enum Access {
  kCHAR,
  kSSHORT,
  kUSHORT,
  kSLONG,
  kULONG,
  kFLOAT,
  kDOUBLE,
  kBIT,
  kSTINYINT,
  kUTINYINT,
  kBINARY,
  kBOOKMARK
};

inline const char* AccessName(Access a) {
  static const char* const kNames[] = {"CHAR",     "SSHORT",   "USHORT", "SLONG",
                                       "ULONG",    "FLOAT",    "DOUBLE", "BIT",
                                       "STINYINT", "UTINYINT", "BINARY", "BOOKMARK"};
  return kNames[a];
}

inline std::string Str(long long n) { return std::to_string(n); }
inline std::string Str(double d) {
  char text[64];
  snprintf(text, sizeof text, "%.10g", d);
  return text;
}

struct Outcome {
  bool ok;
  std::string out;
  WULong status;
};

// The getter of the access type; the output as text.
inline Outcome Get(const WDataValue& v, Access a) {
  Outcome r{false, "", 0};
  switch (a) {
    case kCHAR: {
      WString s("unset");
      r.ok = v.GetCHAR(s);
      r.out = s.GetNull() ? "<null>" : s.GetAnsiText();
      break;
    }
#define DATATEST_GET(ACCESS, TYPE, CAST) \
  case k##ACCESS: {                      \
    TYPE x = 0;                          \
    r.ok = v.Get##ACCESS(x);             \
    r.out = Str(static_cast<CAST>(x));   \
    break;                               \
  }
      DATATEST_GET(SSHORT, SWORD, long long)
      DATATEST_GET(USHORT, UWORD, long long)
      DATATEST_GET(SLONG, SDWORD, long long)
      DATATEST_GET(ULONG, UDWORD, long long)
      DATATEST_GET(FLOAT, SFLOAT, double)
      DATATEST_GET(DOUBLE, SDOUBLE, double)
      DATATEST_GET(BIT, UCHAR, long long)
      DATATEST_GET(STINYINT, SCHAR, long long)
      DATATEST_GET(UTINYINT, UCHAR, long long)
      DATATEST_GET(BOOKMARK, BOOKMARK, long long)
#undef DATATEST_GET
    case kBINARY: {
      WBuffer b(4, nullptr);
      r.ok = v.GetBINARY(b);
      r.out = b.GetSize() == 0 ? "<null>" : "bytes";
      break;
    }
  }
  r.status = v.GetStatus();
  return r;
}

// The setter of the access type: numbers are cut to the setter's argument type, CHAR sets
// the text.
inline bool Set(WDataValue& v, Access a, double number, const char* text = nullptr) {
  long long n = static_cast<long long>(number);
  switch (a) {
    case kCHAR:
      return v.SetCHAR(text ? WString(text) : WString());
    case kSSHORT:
      return v.SetSSHORT(static_cast<SWORD>(n));
    case kUSHORT:
      return v.SetUSHORT(static_cast<UWORD>(n));
    case kSLONG:
      return v.SetSLONG(static_cast<SDWORD>(n));
    case kULONG:
      return v.SetULONG(static_cast<UDWORD>(n));
    case kFLOAT:
      return v.SetFLOAT(static_cast<SFLOAT>(number));
    case kDOUBLE:
      return v.SetDOUBLE(number);
    case kBIT:
      return v.SetBIT(static_cast<UCHAR>(n));
    case kSTINYINT:
      return v.SetSTINYINT(static_cast<SCHAR>(n));
    case kUTINYINT:
      return v.SetUTINYINT(static_cast<UCHAR>(n));
    case kBINARY:
      return v.SetBINARY(WBuffer());
    case kBOOKMARK:
      return v.SetBOOKMARK(static_cast<BOOKMARK>(n));
  }
  return false;
}

// A storage of the kind bound with SetData to the middle of a guarded buffer: 4 guard bytes,
// an 8-byte cell, 4 guard bytes. The value holds the storage's only reference.
struct BoundKind {
  explicit BoundKind(WNativeDataType type) {
    memset(bytes, kGuard, sizeof bytes);
    storage = WDVFactory::Allocate(type, nullptr, nullptr);
    if (storage) {
      storage->SetData(bytes + 4, false);
      value.Create(storage, false);
    }
  }

  int32_t S32() const { return Read<int32_t>(); }
  uint32_t U32() const { return Read<uint32_t>(); }
  float F() const { return Read<float>(); }
  double D() const { return Read<double>(); }
  template <class T>
  void Put(T n) {
    memcpy(bytes + 4, &n, sizeof n);
  }
  template <class T>
  T Read() const {
    T n;
    memcpy(&n, bytes + 4, sizeof n);
    return n;
  }

  // The bytes around a cell of n bytes are untouched.
  bool GuardsIntact(int n) const {
    for (int i = 0; i < 16; ++i)
      if ((i < 4 || i >= 4 + n) && bytes[i] != kGuard) return false;
    return true;
  }

  static const unsigned char kGuard = 0xA5;
  unsigned char bytes[16];
  WDataValueReference* storage = nullptr;
  WDataValue value;
};

}  // namespace datatest
