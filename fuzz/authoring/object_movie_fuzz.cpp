// The object movie of any frame count, frame size, page size, quality and zoom: the file
// it writes has atoms whose sizes nest and samples inside the media data, three tracks of
// n, one and one samples, the resource ahead of the data.
#include <stdio.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/object_movie.h"
#include "common/qt_atom_walk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const int frames = data[0] % 6 + 1;
  const int width = data[1] % 48 + 1, height = data[2] % 48 + 1;
  const int pageWidth = data[3] * 3, pageHeight = data[4] * 3;
  const int quality = data[5];
  const float zoom = data[6] / 16.0f;
  std::vector<std::uint8_t> strip(std::size_t(width) * height * frames * 3);
  for (std::size_t i = 0; i < strip.size(); ++i) strip[i] = data[7 + i % (size - 7)];

  QtMovie frameMovie;
  if (!BuildFrameMovie(frameMovie, strip.data(), 3, width, height * frames, pageWidth, pageHeight, frames, quality)) {
    std::abort();
  }
  QtMovie movie;
  if (AssembleObjectMovie(movie, frameMovie, pageWidth, pageHeight, frames, zoom) != kQtNoErr) std::abort();
  char* bytes = nullptr;
  std::size_t length = 0;
  FILE* file = open_memstream(&bytes, &length);
  if (!file) return 0;
  const bool written = WriteMovieFile(movie, file);
  std::fclose(file);
  const std::string out(bytes, length);
  std::free(bytes);
  if (!written) std::abort();

  const QtWalk walk = WalkQuickTime(out);
  if (!walk.error.empty()) std::abort();
  if (walk.topLevel != std::vector<std::string>{"moov", "mdat"}) std::abort();
  if (walk.samples.size() != 3 || walk.samples[0].size() != std::size_t(frames) || walk.samples[1].size() != 1 ||
      walk.samples[2].size() != 1) {
    std::abort();
  }
  return 0;
}
