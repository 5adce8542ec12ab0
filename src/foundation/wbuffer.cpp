/*
 * Implements a byte buffer whose block is shared by reference count and separated before it is
 * changed. A WBuffer points to a WBufferReference, which holds a GenericBuffer, the owner of the
 * raw bytes. Assignment shares the reference; Concat, SetByte, Lock and Fill first obtain a
 * private block, through GrowTo or MakePrivate, while Create with new contents drops a shared
 * block instead of copying it. The buffer also keeps the block's address in _bytes, so a step that
 * replaces the block must be followed by Refresh or Clear.
 */
#include <vexmol/wbuffer.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wstring.hpp>
#include <vexmol/wtrace.hpp>

#include <string.h>

#include "vxinternal.hpp"

W_CLASS_IMPLEMENT(WBufferReference, WReferenceObject)
W_CLASS_IMPLEMENT(WBuffer, WObject)

namespace {

// The second argument has to agree with the one given to Deallocate, which is true in Free and
// Grow as well.
inline WUChar* NewBlock(WULong n) { return static_cast<WUChar*>(WMemory::Allocate(n, true)); }

}  // namespace

// ---- GenericBuffer ------------------------------------------------------------------------

GenericBuffer::GenericBuffer() : size(0), data(nullptr) {}

// Copies the bytes themselves; when no block can be had the copy stays empty.
GenericBuffer::GenericBuffer(const GenericBuffer& other) : size(0), data(nullptr) {
  if (other.data && Allocate(other.size)) ::memcpy(data, other.data, other.size);
}

GenericBuffer::~GenericBuffer() { Free(); }

// Does not preserve contents when it replaces the block. A block that is large enough is kept with
// its size: at size 100, Allocate(10) leaves size at 100. After a failure the buffer is empty.
WBool GenericBuffer::Allocate(WULong n) {
  if (data && size >= n) return true;
  Free();
  data = NewBlock(n);
  if (!data) return false;
  size = n;
  return true;
}

void GenericBuffer::Free() {
  if (data) WMemory::Deallocate(data, true);
  data = nullptr;
  size = 0;
}

// Unlike Allocate, this keeps the old bytes; those beyond the old size are not set here. The new
// block is obtained before the old one goes, so a failure leaves the contents intact.
WBool GenericBuffer::Grow(WULong n) {
  if (!data) return Allocate(n);
  if (size >= n) return true;
  WUChar* grown = NewBlock(n);
  if (!grown) return false;
  ::memcpy(grown, data, size);
  WMemory::Deallocate(data, true);
  data = grown;
  size = n;
  return true;
}

// ---- WBufferReference ---------------------------------------------------------------------

WBufferReference::WBufferReference() {
  W_TRACE_SCOPE("WBufferReference::WBufferReference()");
  // The creator owns this first reference. Allocate and Copy hand it on to their caller, and their
  // failure paths drop it with Unreference.
  Reference();
}

WBufferReference::~WBufferReference() {
  W_TRACE_SCOPE("WBufferReference::~WBufferReference()");
  buffer.Free();
}

WBufferReference* WBufferReference::Allocate(WULong n) {
  W_TRACE_SCOPE("static WBufferReference* WBufferReference::Allocate(WULong)");
  WBufferReference* reference = new WBufferReference;
  if (!reference->buffer.Allocate(n)) {
    reference->Unreference();
    return nullptr;
  }
  return reference;
}

WBufferReference* WBufferReference::Copy() {
  W_TRACE_SCOPE("WBufferReference* WBufferReference::Copy()");
  WBufferReference* copy = new WBufferReference;
  // A reference without a block gives a copy without a block, not a failure; null means that
  // memory ran out.
  if (buffer.data) {
    if (!copy->buffer.Allocate(buffer.size)) {
      copy->Unreference();
      return nullptr;
    }
    ::memcpy(copy->buffer.data, buffer.data, buffer.size);
  }
  return copy;
}

// ---- WBuffer ------------------------------------------------------------------------------

WBuffer::WBuffer() : _reference(nullptr), _bytes(nullptr), _owner(this), _reserved(0) {}

// A constructor cannot return Create's result; if the block cannot be made, GetNull is true
// afterwards.
WBuffer::WBuffer(WULong size, void* data)
    : _reference(nullptr), _bytes(nullptr), _owner(this), _reserved(0) {
  Create(size, data);
}

WBuffer::WBuffer(const WString& text, WBool addNul)
    : _reference(nullptr), _bytes(nullptr), _owner(this), _reserved(0) {
  Create(text, addNul);
}

WBuffer::WBuffer(const WBuffer& other, WBool copy)
    : WObject(other), _reference(nullptr), _bytes(nullptr), _owner(this), _reserved(0) {
  Create(other, copy);
}

WBuffer& WBuffer::operator=(const WBuffer& other) {
  if (&other != this) Create(other, false);
  return *this;
}

WBuffer::~WBuffer() { Clear(); }

void WBuffer::Refresh() { _bytes = _reference ? _reference->buffer.data : nullptr; }

WBool WBuffer::Create() {
  Clear();
  return true;
}

// With null data the block is made but its bytes are not set. Size 0 empties the buffer and counts
// as success.
WBool WBuffer::Create(WULong size, void* data) {
  W_TRACE_SCOPE("WBool WBuffer::Create(WULong, void*)");
  if (size == 0) {
    Clear();
    return true;
  }
  // Data taken from this buffer's own block must survive the block being replaced.
  WUChar* saved = nullptr;
  WULong copied = size;
  const WUChar* block = GetBuffer();
  const WUChar* source = static_cast<const WUChar*>(data);
  if (source && block && source >= block && source < block + GetSize()) {
    // Never read past the block.
    WULong available = static_cast<WULong>(block + GetSize() - source);
    // For a block of 10 bytes, Create(8, block + 6) finds 4 bytes available, so 4 are copied and
    // the other 4 of the new contents are not written.
    if (available < copied) copied = available;
    saved = static_cast<WUChar*>(WMemory::Allocate(copied, true));
    ::memcpy(saved, source, copied);
    source = saved;
  }
  WBool made = ReallocateRef(size);
  if (!made)
    Clear();
  else if (source)
    ::memcpy(_reference->buffer.data, source, copied);
  if (saved) WMemory::Deallocate(saved, true);
  return made;
}

// The NUL counts towards the size: a text of 3 bytes gives a buffer of 4 with addNul and 3
// without.
WBool WBuffer::Create(const WString& text, WBool addNul) {
  W_TRACE_SCOPE("WBool WBuffer::Create(const WString&, WBool)");
  WULong n = text.GetAnsiSize();
  const char* bytes = text.GetAnsiText();
  if (!ReallocateRef(addNul ? n + 1 : n)) {
    Clear();
    return false;
  }
  if (n) ::memcpy(_reference->buffer.data, bytes, n);
  if (addNul) _reference->buffer.data[n] = 0;
  return true;
}

WBool WBuffer::Create(const WBuffer& other, WBool copy) {
  W_TRACE_SCOPE("WBool WBuffer::Create(const WBuffer&, WBool)");
  // Sharing with itself is refused, but a copy of itself is allowed: MakePrivate uses that to
  // leave a shared block.
  if (&other == this && !copy) return false;
  if (!other._reference) {
    Clear();
    return true;
  }
  WBufferReference* old = _reference;
  if (copy) {
    // The old reference is still held here because it is the source when other is this buffer.
    _reference = other._reference->Copy();
  } else {
    // Take the new reference before letting the old go: both may be the same.
    _reference = other._reference;
    _reference->Reference();
  }
  if (old) old->Unreference();
  Refresh();
  return _reference != nullptr;
}

void WBuffer::Clear() {
  if (_reference) _reference->Unreference();
  _reference = nullptr;
  _bytes = nullptr;
}

// Prepares a block of exactly size bytes for new contents. A shared block is let go, not copied,
// as its bytes are about to be replaced; the other holders keep it.
WBool WBuffer::ReallocateRef(WULong size) {
  W_TRACE_SCOPE("WBool WBuffer::ReallocateRef(WULong)");
  if (_reference && _reference->GetReferenceCount() > 1) {
    _reference->Unreference();
    _reference = nullptr;
  }
  if (_reference) {
    // Lowering the size afterwards forgets the spare room: a block cut from 100 to 10 bytes is
    // replaced when it next grows to 50.
    GenericBuffer& block = _reference->buffer;
    if (!block.Allocate(size)) {
      _reference->Unreference();
      _reference = nullptr;
    } else {
      // A larger block is reused, but the buffer holds exactly the bytes now asked for:
      // writers that use the size must not carry stale bytes beyond it.
      block.size = size;
    }
  } else {
    _reference = WBufferReference::Allocate(size);
  }
  Refresh();
  return _reference != nullptr;
}

// Also returns false when there is no reference at all, so success means that one exists and is
// not shared.
WBool WBuffer::MakePrivate() {
  if (_reference && _reference->GetReferenceCount() > 1) return Create(*this, true);
  return _reference != nullptr;
}

WBool WBuffer::GrowTo(WULong size) {
  W_TRACE_SCOPE("WBool WBuffer::GrowTo(WULong)");
  // Create(0, nullptr) succeeds without making a reference, and the second test turns that case
  // into false.
  if (!_reference) return Create(size, nullptr) && _reference != nullptr;
  if (!MakePrivate()) return false;
  WBool grown = _reference->buffer.Grow(size);
  Refresh();
  return grown;
}

WBool WBuffer::Concat(const WBuffer& other) {
  W_TRACE_SCOPE("WBool WBuffer::Concat(const WBuffer&)");
  if (other.GetNull()) return true;
  // A real copy is made here, so the two buffers do not share a block afterwards.
  if (GetNull()) return Create(other, true);
  WULong n = GetSize();
  WULong m = other.GetSize();
  if (n + m < n) return false;  // would wrap
  if (!GrowTo(n + m)) return false;
  // Read after growing: when other is this buffer its bytes now live in the grown block.
  ::memmove(_reference->buffer.data + n, other._reference->buffer.data, m);
  _reference->buffer.size = n + m;
  return true;
}

WULong WBuffer::GetSize() const { return _reference ? _reference->buffer.size : 0; }

WBool WBuffer::GetNull() const { return !_reference || !_reference->buffer.data; }

const WUChar* WBuffer::GetBuffer() const { return _reference ? _reference->buffer.data : nullptr; }

// An index past the end gives 0, which looks the same as a stored zero byte.
WUChar WBuffer::GetByte(WULong index) const {
  if (GetNull() || index >= _reference->buffer.size) return 0;
  return _reference->buffer.data[index];
}

WBool WBuffer::SetByte(WULong index, WUChar value) {
  W_TRACE_SCOPE("WBool WBuffer::SetByte(WULong, WUChar)");
  if (GetNull()) {
    Create(1, nullptr);
    return false;
  }
  if (index >= GetSize()) return false;
  // Growing to the present size adds nothing; the call is there to make the block private before
  // the write.
  if (!GrowTo(GetSize())) return false;
  _reference->buffer.data[index] = value;
  return true;
}

// Makes sure of at least size bytes and does not shrink, so Lock(0) gives access to the whole
// block. An empty buffer must be created first. The pointer is good until the block is replaced or
// released.
WUChar* WBuffer::Lock(WULong size) {
  W_TRACE_SCOPE("WUChar* WBuffer::Lock(WULong)");
  if (GetNull()) return nullptr;
  if (!GrowTo(size)) return nullptr;
  return _reference->buffer.data;
}

WBool WBuffer::Unlock() { return true; }

WBool WBuffer::Fill(const WUChar value) {
  W_TRACE_SCOPE("WBool WBuffer::Fill(const WUChar)");
  if (GetNull()) return false;
  if (!MakePrivate()) return false;
  ::memset(_reference->buffer.data, value, _reference->buffer.size);
  return true;
}

namespace {
WBuffer g_nullBuffer VX_INIT_LEVEL(64);
}  // namespace

const WBuffer& WBuffer::GetNullBuffer() { return g_nullBuffer; }
