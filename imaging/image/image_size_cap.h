// The side limit of loaded images, derived from the machine's physical memory, and the
// hook that lets tests pretend another amount of memory.
#pragma once

#include <cstdint>

// The limit for a machine with `bytes` of physical memory: up to 256 MiB 1024, up to
// 512 MiB 1536, up to 1 GiB 3072, more 4096.
int32_t ImageSideForMemory(uint64_t bytes);
// The size the cap gives a picture of width x height: when the shorter side exceeds
// MaxImageSide it becomes that limit and the longer one shrinks in proportion (integer
// arithmetic, truncated). Returns whether the picture shrinks.
bool CappedImageSize(int32_t width, int32_t height, int32_t* cappedWidth, int32_t* cappedHeight);
// Makes MaxImageSide use `bytes` instead of the system's figure (0 returns to the
// system's) and forgets the kept limit.
void OverridePhysicalMemory(uint64_t bytes);
