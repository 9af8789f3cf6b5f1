/*
 * Moves the BMP headers between stored bytes and structs, the file header field by field at
 * little-endian offsets and the info header through the shared dib functions.
 */
#include "imaging/bmp/bmp_format.h"

#include "platform/le_bytes.h"

namespace bmpfmt {

// Copying the 14 bytes as one block would misplace the fields, because FileHeader normally has
// padding after signature.
void ParseFileHeader(const uint8_t (&b)[kFileHeaderSize], FileHeader& out) {
  out.signature[0] = b[0];
  out.signature[1] = b[1];
  out.fileSize = le::Get32(b + 2);
  out.reserved1 = le::Get16(b + 6);
  out.reserved2 = le::Get16(b + 8);
  out.dataOffset = le::Get32(b + 10);
}

void ParseInfoHeader(const uint8_t (&b)[kInfoHeaderSize], InfoHeader& out) { out = dib::ReadInfoHeader(b); }

void SerializeFileHeader(const FileHeader& in, uint8_t (&b)[kFileHeaderSize]) {
  b[0] = in.signature[0];
  b[1] = in.signature[1];
  le::Put32(b + 2, in.fileSize);
  le::Put16(b + 6, in.reserved1);
  le::Put16(b + 8, in.reserved2);
  le::Put32(b + 10, in.dataOffset);
}

void SerializeInfoHeader(const InfoHeader& in, uint8_t (&b)[kInfoHeaderSize]) { dib::WriteInfoHeader(in, b); }

}  // namespace bmpfmt
