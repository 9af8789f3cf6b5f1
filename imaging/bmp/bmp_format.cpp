#include "imaging/bmp/bmp_format.h"

#include "imaging/image/le_bytes.h"

namespace bmpfmt {

void ParseFileHeader(const uint8_t (&b)[kFileHeaderSize], FileHeader& out) {
  out.signature[0] = b[0];
  out.signature[1] = b[1];
  out.fileSize = le::Get32(b + 2);
  out.reserved1 = le::Get16(b + 6);
  out.reserved2 = le::Get16(b + 8);
  out.dataOffset = le::Get32(b + 10);
}

void ParseInfoHeader(const uint8_t (&b)[kInfoHeaderSize], InfoHeader& out) {
  out.size = le::Get32(b);
  out.width = le::GetI32(b + 4);
  out.height = le::GetI32(b + 8);
  out.planes = le::Get16(b + 12);
  out.bitCount = le::Get16(b + 14);
  out.compression = le::Get32(b + 16);
  out.imageSize = le::Get32(b + 20);
  out.xPelsPerMeter = le::GetI32(b + 24);
  out.yPelsPerMeter = le::GetI32(b + 28);
  out.colorsUsed = le::Get32(b + 32);
  out.colorsImportant = le::Get32(b + 36);
}

void SerializeFileHeader(const FileHeader& in, uint8_t (&b)[kFileHeaderSize]) {
  b[0] = in.signature[0];
  b[1] = in.signature[1];
  le::Put32(b + 2, in.fileSize);
  le::Put16(b + 6, in.reserved1);
  le::Put16(b + 8, in.reserved2);
  le::Put32(b + 10, in.dataOffset);
}

void SerializeInfoHeader(const InfoHeader& in, uint8_t (&b)[kInfoHeaderSize]) {
  le::Put32(b, in.size);
  le::Put32(b + 4, uint32_t(in.width));
  le::Put32(b + 8, uint32_t(in.height));
  le::Put16(b + 12, in.planes);
  le::Put16(b + 14, in.bitCount);
  le::Put32(b + 16, in.compression);
  le::Put32(b + 20, in.imageSize);
  le::Put32(b + 24, uint32_t(in.xPelsPerMeter));
  le::Put32(b + 28, uint32_t(in.yPelsPerMeter));
  le::Put32(b + 32, in.colorsUsed);
  le::Put32(b + 36, in.colorsImportant);
}

}  // namespace bmpfmt
