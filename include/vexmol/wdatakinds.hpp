// The ten storage kinds behind data values. Each keeps one number or one text in a cell of
// its own or at a location bound with SetData; every accessor goes through the data pointer.
// The 8- and 16-bit kinds and the bit kind keep their number in a full 32-bit cell.
#pragma once
#include "wdatavalue.hpp"

// The typed accessors every storage kind overrides (the bytes pair keeps the base's).
#define W_DV_TYPED_ACCESSORS                                                        \
  virtual WBool GetCHAR(WString& out, const WDataValue* value) const override;      \
  virtual WBool SetCHAR(const WString& in, WDataValue* value) override;             \
  virtual WBool GetSSHORT(SWORD& out, const WDataValue* value) const override;      \
  virtual WBool SetSSHORT(SWORD in, WDataValue* value) override;                    \
  virtual WBool GetUSHORT(UWORD& out, const WDataValue* value) const override;      \
  virtual WBool SetUSHORT(UWORD in, WDataValue* value) override;                    \
  virtual WBool GetSLONG(SDWORD& out, const WDataValue* value) const override;      \
  virtual WBool SetSLONG(SDWORD in, WDataValue* value) override;                    \
  virtual WBool GetULONG(UDWORD& out, const WDataValue* value) const override;      \
  virtual WBool SetULONG(UDWORD in, WDataValue* value) override;                    \
  virtual WBool GetFLOAT(SFLOAT& out, const WDataValue* value) const override;      \
  virtual WBool SetFLOAT(SFLOAT in, WDataValue* value) override;                    \
  virtual WBool GetDOUBLE(SDOUBLE& out, const WDataValue* value) const override;    \
  virtual WBool SetDOUBLE(SDOUBLE in, WDataValue* value) override;                  \
  virtual WBool GetBIT(UCHAR& out, const WDataValue* value) const override;         \
  virtual WBool SetBIT(UCHAR in, WDataValue* value) override;                       \
  virtual WBool GetSTINYINT(SCHAR& out, const WDataValue* value) const override;    \
  virtual WBool SetSTINYINT(SCHAR in, WDataValue* value) override;                  \
  virtual WBool GetUTINYINT(UCHAR& out, const WDataValue* value) const override;    \
  virtual WBool SetUTINYINT(UCHAR in, WDataValue* value) override;                  \
  virtual WBool GetBOOKMARK(BOOKMARK& out, const WDataValue* value) const override; \
  virtual WBool SetBOOKMARK(BOOKMARK in, WDataValue* value) override;

// The members every base kind declares.
#define W_DV_KIND(Class)                                                                           \
  W_CLASS_IDENTITY(Class)                                                                          \
 public:                                                                                           \
  Class();                                                                                         \
  virtual ~Class();                                                                                \
  virtual WNativeDataType GetType() const override;                                                \
  virtual WDataValueReference* Clone(WDataValueReference* from, WDataValue* value) const override; \
  virtual int GetSize() const override;                                                            \
  virtual void* GetData() const override;                                                          \
  virtual WBool SetData(void* location, WBool copy) override;                                      \
  W_DV_TYPED_ACCESSORS

class VXM_API WDVSLongRef : public WDataValueReference {
  W_DV_KIND(WDVSLongRef)

 protected:
  // Stores the number when the kind accepts it; a refused number leaves the cell as it was.
  WBool Store(SDWORD number, WDataValue* value);
  // Gives the new storage of a clone its reference and its number.
  WDataValueReference* FillClone(WDVSLongRef* clone, WDataValueReference* from,
                                 WDataValue* value) const;

  SDWORD _cell;
  SDWORD* _data;
};

class VXM_API WDVULongRef : public WDataValueReference {
  W_DV_KIND(WDVULongRef)

 protected:
  // Stores the number when the kind accepts it; a refused number leaves the cell as it was.
  WBool Store(UDWORD number, WDataValue* value);
  // Gives the new storage of a clone its reference and its number.
  WDataValueReference* FillClone(WDVULongRef* clone, WDataValueReference* from,
                                 WDataValue* value) const;

  UDWORD _cell;
  UDWORD* _data;
};

class VXM_API WDVFloatRef : public WDataValueReference {
  W_DV_KIND(WDVFloatRef)

 protected:
  SFLOAT _cell;
  SFLOAT* _data;
};

class VXM_API WDVDoubleRef : public WDataValueReference {
  W_DV_KIND(WDVDoubleRef)

 protected:
  SDOUBLE _cell;
  SDOUBLE* _data;
};

// Text of single-byte (ANSI) characters, zero-terminated; the size is the capacity in bytes of
// the buffer in use, terminator included.
class VXM_API WDVCharRef : public WDataValueReference {
  W_DV_KIND(WDVCharRef)
  // Below 10 bytes: false. With an outside location bound only the capacity is recorded;
  // otherwise the own buffer is replaced by an empty one of that size.
  virtual WBool SetSize(int size) override;

 protected:
  // Replaces the own buffer by an empty one of n bytes (the inline buffer up to 40).
  WBool Provision(int n);
  // Stores n bytes of text, growing the own buffer or cutting to the capacity.
  void StoreText(const char* text, WULong n);
  // Reads the text as a number; false on a range error.
  WBool ReadLong(long& out) const;
  WBool ReadULong(unsigned long& out) const;
  WBool ReadDouble(double& out) const;
  // The text's length within the capacity.
  WULong TextLength() const;

  char* _data;
  char* _ownBuffer;
  int _size;
  char _inlineBuffer[40];
};

// The narrow kinds: the range of the type is enforced by Normalize on every set.
#define W_DV_NARROW_KIND(Class, Base)                                     \
  class VXM_API Class : public Base {                                     \
    W_CLASS_IDENTITY(Class)                                               \
   public:                                                                \
    Class();                                                              \
    virtual ~Class();                                                     \
    virtual WNativeDataType GetType() const override;                     \
    virtual WBool Normalize(WDataValue* value) const override;            \
    virtual WDataValueReference* Clone(WDataValueReference* from,         \
                                       WDataValue* value) const override; \
  };

W_DV_NARROW_KIND(WDVSShortRef, WDVSLongRef)
W_DV_NARROW_KIND(WDVSTinyIntRef, WDVSLongRef)
W_DV_NARROW_KIND(WDVUShortRef, WDVULongRef)
W_DV_NARROW_KIND(WDVUTinyIntRef, WDVULongRef)
W_DV_NARROW_KIND(WDVBitRef, WDVULongRef)
