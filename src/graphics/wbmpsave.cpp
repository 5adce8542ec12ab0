// The bitmap file writer: a device-independent bitmap file (.bmp) of a system bitmap.
#include <vexmol/wbitmap.hpp>
#include <vexmol/wtrace.hpp>

namespace {

// Size of the header and colour part for a pixel bit count: masks for 16 and 32 bits, nothing
// for 24, a full colour table otherwise; 0 for a count no colour table can have.
DWORD HeaderAndColorsSize(WORD bitCount) {
  if (bitCount == 16 || bitCount == 32) return sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD);
  if (bitCount == 24) return sizeof(BITMAPINFOHEADER);
  if (bitCount == 0 || bitCount > 8) return 0;
  return sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * (1UL << bitCount);
}

// The bytes of the pixel rows: each row padded to 4 bytes; 0 when it does not fit 32 bits.
DWORD PixelBytes(const BITMAPINFOHEADER& header) {
  ULONGLONG width = static_cast<ULONGLONG>(header.biWidth < 0 ? -header.biWidth : header.biWidth);
  ULONGLONG height =
      static_cast<ULONGLONG>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
  ULONGLONG row = ((width * header.biBitCount + 31) / 32) * 4;
  ULONGLONG total = row * height;
  return total > 0x7FFFFFFF ? 0 : static_cast<DWORD>(total);
}

bool WriteAll(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  return ::WriteFile(file, data, size, &written, nullptr) && written == size;
}

}  // namespace

WBool WBitmapWriteFile(WDeviceHandle dc, WBitmapHandle bitmap, const char* fileName) {
  W_TRACE_SCOPE("WBool WBitmapWriteFile(WDeviceHandle, WBitmapHandle, const char*)");
  if (!bitmap) return false;
  // Room for masks or a colour table, should the system write them with the header.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info = {};
  BITMAPINFOHEADER& query = info.header;
  query.biSize = sizeof(BITMAPINFOHEADER);
  query.biBitCount = 0;
  if (!::GetDIBits(dc, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS))
    return false;
  // The system may answer an image size of 0; the pixel read fills whole padded rows, so the
  // block must hold them all.
  DWORD rowBytes = PixelBytes(query);
  if (query.biSizeImage < rowBytes) query.biSizeImage = rowBytes;
  DWORD headerSize = HeaderAndColorsSize(query.biBitCount);
  if (query.biSizeImage == 0 || headerSize == 0) return false;

  HGLOBAL bitsBlock = ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, query.biSizeImage);
  if (!bitsBlock) return false;
  void* bits = bitsBlock;
  BITMAPINFOHEADER* header = &query;
  HGLOBAL headerBlock = nullptr;
  if (headerSize != sizeof(BITMAPINFOHEADER)) {
    headerBlock = ::GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, headerSize);
    if (!headerBlock) {
      ::GlobalFree(bitsBlock);
      return false;
    }
    header = static_cast<BITMAPINFOHEADER*>(headerBlock);
    *header = query;
  }

  WBool written = false;
  HANDLE file = ::CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD allocated = header->biSizeImage;
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42;  // "BM"
    fileHeader.bfSize = sizeof(BITMAPFILEHEADER) + headerSize + allocated;
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + headerSize;
    if (WriteAll(file, &fileHeader, sizeof(fileHeader)) &&
        ::GetDIBits(dc, bitmap, 0, static_cast<UINT>(header->biHeight), bits,
                    reinterpret_cast<BITMAPINFO*>(header), DIB_RGB_COLORS)) {
      // Never more than the block holds and the file header announced.
      if (header->biSizeImage == 0 || header->biSizeImage > allocated)
        header->biSizeImage = allocated;
      written = WriteAll(file, header, headerSize) && WriteAll(file, bits, header->biSizeImage);
    }
    ::CloseHandle(file);
  }
  if (headerBlock) ::GlobalFree(headerBlock);
  ::GlobalFree(bitsBlock);
  return written;
}

WBool WBitmap::Save(const char* fileName) const {
  W_TRACE_SCOPE("WBool WBitmap::Save(const char*) const");
  HBITMAP bitmap = GetHandle();
  if (!fileName || !bitmap) return false;
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return false;
  WBool saved = WBitmapWriteFile(dc, bitmap, fileName);
  ::DeleteDC(dc);
  return saved;
}
