// Byte buffers: handles on shared, reference-counted blocks, copied before a change while
// another handle shares them.
#pragma once
#include "wrefobj.hpp"

typedef unsigned char WUChar;
class WString;

// A plain growable block of bytes.
class VXM_API GenericBuffer {
 public:
  GenericBuffer();
  GenericBuffer(const GenericBuffer& other);
  GenericBuffer& operator=(const GenericBuffer&) = delete;
  virtual ~GenericBuffer();

  // At least n bytes; an existing block that is large enough stays as it is.
  virtual WBool Allocate(WULong n);
  virtual void Free();
  // At least n bytes, contents kept.
  virtual WBool Grow(WULong n);

  WULong size;
  WUChar* data;
};

class VXM_API WBufferReference : public WReferenceObject {
  W_CLASS_IDENTITY(WBufferReference)
 public:
  // Holds the first reference itself (count 1).
  WBufferReference();
  virtual ~WBufferReference();

  // A new reference with a block of n bytes (also for 0); null when it cannot be had.
  static WBufferReference* Allocate(WULong n);
  // A new reference with a copy of this one's bytes, or without a block when this has none.
  WBufferReference* Copy();

  GenericBuffer buffer;

 private:
  WBufferReference(const WBufferReference&) = delete;
  WBufferReference& operator=(const WBufferReference&) = delete;
};

class VXM_API WBuffer : public WObject {
  W_CLASS_IDENTITY(WBuffer)
 public:
  WBuffer();
  WBuffer(WULong size, void* data);
  WBuffer(const WString& text, WBool addNul);
  // Shares the other's block unless copy is true.
  WBuffer(const WBuffer& other, WBool copy = false);
  // Shares the other's block.
  WBuffer& operator=(const WBuffer& other);
  virtual ~WBuffer();

  WBool Create();
  // A fresh private block of size bytes; size 0 makes the buffer null.
  WBool Create(WULong size, void* data);
  // The text's ANSI bytes, with a 0 byte after them when addNul is true.
  WBool Create(const WString& text, WBool addNul);
  WBool Create(const WBuffer& other, WBool copy);
  void Clear();
  // Sole ownership of a block of size bytes whose contents are not kept.
  WBool ReallocateRef(WULong size);
  // A private block of at least size bytes, contents kept.
  WBool GrowTo(WULong size);
  WBool Concat(const WBuffer& other);

  WULong GetSize() const;
  WBool GetNull() const;
  const WUChar* GetBuffer() const;
  WUChar GetByte(WULong index) const;
  // On a null buffer makes a one-byte buffer and answers false without storing.
  WBool SetByte(WULong index, WUChar value);
  // The private block, at least size bytes; null for a null buffer.
  WUChar* Lock(WULong size);
  WBool Unlock();
  WBool Fill(const WUChar value);

  static const WBuffer& GetNullBuffer();

 private:
  WBool MakePrivate();
  void Refresh();

  WBufferReference* _reference;
  WUChar* _bytes;
  WBuffer* _owner;
  WULong _reserved;
};
