// Writes a small uncompressed 8-bit AVI clip (frames of solid palette colours) for the
// animation and media-player tests, so no binary media file is kept in the tree.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace avitest {

// Builds a RIFF file in memory as one growing byte string. Open writes a tag and a zero size and
// returns where that size sits; Close fills it in once the content has been appended. Clip nests
// these pairs to lay out headers, frames and index, and WriteClip saves the result. Inner chunks
// must be closed before outer ones, because Close measures up to the current end of the bytes.
class Writer {
 public:
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void U16(uint16_t v) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>(v >> 8));
  }
  void Tag(const char* t) { bytes.append(t, 4); }
  // Starts a chunk or list; answers where its size goes.
  size_t Open(const char* tag, const char* listType = nullptr) {
    Tag(tag);
    size_t at = bytes.size();
    U32(0);
    if (listType) Tag(listType);
    return at;
  }
  // The size leaves out its own four bytes and the padding: three payload bytes give size 3, then
  // a zero keeps the next chunk on an even offset. An enclosing list, closed later, does count
  // that zero.
  void Close(size_t at) {
    uint32_t size = static_cast<uint32_t>(bytes.size() - at - 4);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    if (bytes.size() & 1) bytes.push_back(0);
  }
  std::string bytes;
};

// width x height frames, frame k filled with palette index k + 1 (1 red, 2 green, 3 blue ...).
inline std::string Clip(int width, int height, int frames) {
  // DIB rows are padded to four bytes, so a width of 30 takes 32.
  const int stride = (width + 3) & ~3;
  const uint32_t frameSize = static_cast<uint32_t>(stride * height);
  // RGBQUAD stores blue first, so {0, 0, 255, 0} is red.
  const RGBQUAD palette[4] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
  Writer w;
  size_t riff = w.Open("RIFF", "AVI ");
  size_t hdrl = w.Open("LIST", "hdrl");
  size_t avih = w.Open("avih");
  w.U32(100000);  // 10 frames a second
  w.U32(frameSize * 10);
  w.U32(0);
  w.U32(0x10);  // AVIF_HASINDEX
  w.U32(frames);
  w.U32(0);
  w.U32(1);
  w.U32(frameSize);
  w.U32(width);
  w.U32(height);
  for (int i = 0; i < 4; ++i) w.U32(0);
  w.Close(avih);
  size_t strl = w.Open("LIST", "strl");
  size_t strh = w.Open("strh");
  w.Tag("vids");
  w.Tag("DIB ");
  w.U32(0);
  w.U16(0);
  w.U16(0);
  w.U32(0);
  w.U32(1);   // scale
  w.U32(10);  // rate
  w.U32(0);
  w.U32(frames);
  w.U32(frameSize);
  w.U32(0xFFFFFFFF);
  w.U32(0);
  w.U16(0);
  w.U16(0);
  w.U16(static_cast<uint16_t>(width));
  w.U16(static_cast<uint16_t>(height));
  w.Close(strh);
  size_t strf = w.Open("strf");
  w.U32(40);
  w.U32(width);
  w.U32(height);
  w.U16(1);
  w.U16(8);
  w.U32(BI_RGB);
  w.U32(frameSize);
  w.U32(0);
  w.U32(0);
  // Colours used: zero would mean a full 256-entry table at 8 bits, but only four entries follow.
  w.U32(4);
  w.U32(4);
  for (const RGBQUAD& q : palette) w.bytes.append(reinterpret_cast<const char*>(&q), 4);
  w.Close(strf);
  w.Close(strl);
  w.Close(hdrl);
  size_t movi = w.Open("LIST", "movi");
  std::vector<uint32_t> offsets;
  for (int k = 0; k < frames; ++k) {
    // Index offsets count from the "movi" tag, which follows the size field: the first frame is at
    // 4, and at 32 x 24 the second is at 4 + 8 + 768 = 780.
    offsets.push_back(static_cast<uint32_t>(w.bytes.size() - movi - 4));
    size_t frame = w.Open("00db");
    // The index cycles through 1, 2 and 3, so frame 3 is red again.
    w.bytes.append(frameSize, static_cast<char>(1 + k % 3));
    w.Close(frame);
  }
  w.Close(movi);
  size_t idx = w.Open("idx1");
  for (int k = 0; k < frames; ++k) {
    w.Tag("00db");
    w.U32(0x10);  // AVIIF_KEYFRAME
    w.U32(offsets[k]);
    w.U32(frameSize);
  }
  w.Close(idx);
  w.Close(riff);
  return w.bytes;
}

inline bool WriteClip(const std::string& path, int width = 32, int height = 24, int frames = 6) {
  std::string data = Clip(width, height, frames);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  CloseHandle(file);
  // A short write also counts as failure; the partial file stays on disk.
  return ok && written == data.size();
}

}  // namespace avitest
