/*
 * Converts the three fixed-size zip records between raw little-endian bytes and the structs of the
 * header. Decode and Encode are overloaded by record type and mirror each other, so an offset
 * changed in one must change in the other. Both handle only the fixed part: names, extra fields
 * and comments that follow are left to the caller, who also provides a buffer of at least kSize
 * bytes, since no length is checked here.
 */
#include "imaging/zip_format.h"

namespace zipfmt {

bool Decode(const uint8_t* p, LocalHeader& h) {
  // The signature is tested before any assignment, so a mismatch leaves h as it was.
  if (Get32(p) != LocalHeader::kSignature) return false;
  h.versionNeeded = Get16(p + 4);
  h.flags = Get16(p + 6);
  h.method = Get16(p + 8);
  h.dosTime = Get16(p + 10);
  h.dosDate = Get16(p + 12);
  h.crc = Get32(p + 14);
  h.compressedSize = Get32(p + 18);
  h.uncompressedSize = Get32(p + 22);
  h.nameLength = Get16(p + 26);
  h.extraLength = Get16(p + 28);
  return true;
}

bool Decode(const uint8_t* p, CentralHeader& h) {
  if (Get32(p) != CentralHeader::kSignature) return false;
  h.versionMadeBy = Get16(p + 4);
  // versionMadeBy comes first in this record, so the fields shared with LocalHeader sit two bytes
  // later here: flags is at 8 instead of 6, crc at 16 instead of 14.
  h.versionNeeded = Get16(p + 6);
  h.flags = Get16(p + 8);
  h.method = Get16(p + 10);
  h.dosTime = Get16(p + 12);
  h.dosDate = Get16(p + 14);
  h.crc = Get32(p + 16);
  h.compressedSize = Get32(p + 20);
  h.uncompressedSize = Get32(p + 24);
  h.nameLength = Get16(p + 28);
  h.extraLength = Get16(p + 30);
  h.commentLength = Get16(p + 32);
  h.diskStart = Get16(p + 34);
  h.internalAttributes = Get16(p + 36);
  h.externalAttributes = Get32(p + 38);
  h.localOffset = Get32(p + 42);
  return true;
}

bool Decode(const uint8_t* p, EndRecord& h) {
  if (Get32(p) != EndRecord::kSignature) return false;
  h.diskNumber = Get16(p + 4);
  h.directoryDisk = Get16(p + 6);
  h.entriesOnDisk = Get16(p + 8);
  h.entriesTotal = Get16(p + 10);
  h.directorySize = Get32(p + 12);
  h.directoryOffset = Get32(p + 16);
  h.commentLength = Get16(p + 20);
  return true;
}

void Encode(const LocalHeader& h, uint8_t* p) {
  // The signature comes from the constant because the struct has no field for it.
  Put32(p, LocalHeader::kSignature);
  Put16(p + 4, h.versionNeeded);
  Put16(p + 6, h.flags);
  Put16(p + 8, h.method);
  Put16(p + 10, h.dosTime);
  Put16(p + 12, h.dosDate);
  // This offset must stay equal to LocalHeader::kCrcAt, where ZipWriter later overwrites the CRC
  // and both sizes.
  Put32(p + 14, h.crc);
  Put32(p + 18, h.compressedSize);
  Put32(p + 22, h.uncompressedSize);
  Put16(p + 26, h.nameLength);
  Put16(p + 28, h.extraLength);
}

void Encode(const CentralHeader& h, uint8_t* p) {
  Put32(p, CentralHeader::kSignature);
  Put16(p + 4, h.versionMadeBy);
  Put16(p + 6, h.versionNeeded);
  Put16(p + 8, h.flags);
  Put16(p + 10, h.method);
  Put16(p + 12, h.dosTime);
  Put16(p + 14, h.dosDate);
  Put32(p + 16, h.crc);
  Put32(p + 20, h.compressedSize);
  Put32(p + 24, h.uncompressedSize);
  Put16(p + 28, h.nameLength);
  Put16(p + 30, h.extraLength);
  Put16(p + 32, h.commentLength);
  Put16(p + 34, h.diskStart);
  Put16(p + 36, h.internalAttributes);
  Put32(p + 38, h.externalAttributes);
  Put32(p + 42, h.localOffset);
}

void Encode(const EndRecord& h, uint8_t* p) {
  Put32(p, EndRecord::kSignature);
  Put16(p + 4, h.diskNumber);
  Put16(p + 6, h.directoryDisk);
  Put16(p + 8, h.entriesOnDisk);
  Put16(p + 10, h.entriesTotal);
  Put32(p + 12, h.directorySize);
  Put32(p + 16, h.directoryOffset);
  Put16(p + 20, h.commentLength);
}

}  // namespace zipfmt
