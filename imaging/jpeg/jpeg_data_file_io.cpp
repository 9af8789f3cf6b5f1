/*
 * Connects libjpeg's source and destination callbacks to a CDataFile, passing compressed bytes
 * through a 4096-byte buffer. The two Use functions allocate a record from libjpeg's own pools and
 * attach it to `info`; libjpeg then calls the callbacks, which cast info->src or info->dest back
 * to that record. Fatal errors leave through ERREXIT, which does not return.
 */
#include "imaging/jpeg/jpeg_data_file_io.h"

#include <jerror.h>

#include "imaging/data_file.h"

namespace {

// `pub` must stay the first member: libjpeg holds a pointer to it, and the callbacks cast that
// pointer back to the whole record.
struct DataFileSource {
  jpeg_source_mgr pub;
  CDataFile* file;
  JOCTET* buffer;
  boolean startOfFile;
};

struct DataFileDestination {
  jpeg_destination_mgr pub;
  CDataFile* file;
  JOCTET* buffer;
};

void InitSource(j_decompress_ptr info) {
  reinterpret_cast<DataFileSource*>(info->src)->startOfFile = TRUE;
}

boolean FillInputBuffer(j_decompress_ptr info) {
  auto* src = reinterpret_cast<DataFileSource*>(info->src);
  size_t count = src->file->Read(src->buffer, kJpegIoBufferBytes);
  if (count == 0) {
    // Does not return, so the end marker below is made up only after at least one block was read.
    if (src->startOfFile) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    count = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = count;
  src->startOfFile = FALSE;
  return TRUE;
}

// With 100 bytes left and a count of 250, the loop drops 100 and refills, and 150 come off the new
// block.
void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = info->src;
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    FillInputBuffer(info);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void InitDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<DataFileDestination*>(info->dest);
  dest->buffer = static_cast<JOCTET*>(
      (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kJpegIoBufferBytes));
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kJpegIoBufferBytes;
}

// Writes the whole block without consulting free_in_buffer, which libjpeg need not have brought up
// to date at this call.
boolean EmptyOutputBuffer(j_compress_ptr info) {
  auto* dest = reinterpret_cast<DataFileDestination*>(info->dest);
  if (dest->file->Write(dest->buffer, kJpegIoBufferBytes) != kJpegIoBufferBytes)
    ERREXIT(info, JERR_FILE_WRITE);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kJpegIoBufferBytes;
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<DataFileDestination*>(info->dest);
  // Only the filled part goes out: with 4000 bytes free, 96 are written.
  const size_t count = kJpegIoBufferBytes - dest->pub.free_in_buffer;
  if (count > 0 && dest->file->Write(dest->buffer, static_cast<uint32_t>(count)) != count)
    ERREXIT(info, JERR_FILE_WRITE);
  dest->file->Flush();
}

}  // namespace

void UseDataFileSource(j_decompress_ptr info, CDataFile* file) {
  auto common = reinterpret_cast<j_common_ptr>(info);
  auto* src = static_cast<DataFileSource*>(
      (*info->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(DataFileSource)));
  // The buffer is in the image pool, released when the picture is finished or aborted, while the
  // record lasts as long as `info`.
  src->buffer = static_cast<JOCTET*>((*info->mem->alloc_small)(common, JPOOL_IMAGE, kJpegIoBufferBytes));
  src->file = file;
  src->startOfFile = TRUE;
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInputBuffer;
  src->pub.skip_input_data = SkipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  info->src = &src->pub;
}

void UseDataFileDestination(j_compress_ptr info, CDataFile* file) {
  auto* dest = static_cast<DataFileDestination*>((*info->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(DataFileDestination)));
  dest->file = file;
  dest->buffer = nullptr;
  dest->pub.init_destination = InitDestination;
  dest->pub.empty_output_buffer = EmptyOutputBuffer;
  dest->pub.term_destination = TermDestination;
  info->dest = &dest->pub;
}
