// libjpeg source and destination managers that read and write through a CDataFile.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

class CDataFile;

// Bytes move between libjpeg and the data file in blocks of this size.
inline constexpr size_t kJpegIoBufferBytes = 4096;

// Makes `info` read from `file`. An empty file is the fatal error "Empty input file"; a
// file ending early gives the warning "Premature end of JPEG file" and an end-of-image
// marker, so the missing part decodes as the library fills it in.
void UseDataFileSource(j_decompress_ptr info, CDataFile* file);
// Makes `info` write to `file`; a short write is the fatal error "Output file write
// error --- out of disk space?".
void UseDataFileDestination(j_compress_ptr info, CDataFile* file);
