/*
 * Builds a palette by median cut over a random sample of the pixels. The boxes are neighbouring
 * ranges of one sample array, so a split only sorts the samples inside a range and cuts it in two.
 * Build stores each box's error when the box is made, which lets it find the next box to split
 * without measuring them all again. The palette is written only after the last split.
 */
#include "Render/Direct3D/texture_palette.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/heap.h"

namespace {

// A range of samples with its mean squared distance from their mean. It must never be empty, since
// Mean and Error divide by count.
struct Box {
  std::size_t first = 0;
  std::size_t count = 0;
  std::uint64_t error = 0;
};

using Sample = std::array<std::uint8_t, 3>;

std::array<std::uint32_t, 3> Mean(const std::vector<Sample>& samples, const Box& box) {
  std::array<std::uint64_t, 3> sum{};
  for (std::size_t i = box.first; i < box.first + box.count; ++i) {
    for (int c = 0; c < 3; ++c) sum[c] += samples[i][c];
  }
  std::array<std::uint32_t, 3> mean{};
  for (int c = 0; c < 3; ++c) mean[c] = static_cast<std::uint32_t>(sum[c] / box.count);
  return mean;
}

std::uint64_t Error(const std::vector<Sample>& samples, const Box& box) {
  const auto mean = Mean(samples, box);
  std::uint64_t error = 0;
  for (std::size_t i = box.first; i < box.first + box.count; ++i) {
    for (int c = 0; c < 3; ++c) {
      const std::int64_t d = static_cast<std::int64_t>(samples[i][c]) - mean[c];
      error += static_cast<std::uint64_t>(d * d);
    }
  }
  // Averaging keeps a box from being split merely for holding many samples. Values 0 and 10 in one
  // channel give mean 5 and error 25. The division rounds down, so a nearly uniform box can reach
  // 0 and count as finished.
  return error / box.count;
}

int WidestChannel(const std::vector<Sample>& samples, const Box& box) {
  std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
  for (std::size_t i = box.first; i < box.first + box.count; ++i) {
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min<int>(low[c], samples[i][c]);
      high[c] = std::max<int>(high[c], samples[i][c]);
    }
  }
  const int r0 = high[0] - low[0], r1 = high[1] - low[1], r2 = high[2] - low[2];
  // Ties go to channel 2, then to channel 1.
  if (r2 >= r0 && r2 >= r1) return 2;
  return r1 >= r0 ? 1 : 0;
}

// Stable counting sort of the box's samples by one channel, through `scratch`.
void SortBox(std::vector<Sample>& samples, std::vector<Sample>& scratch, const Box& box, int channel) {
  // Counts are stored one slot up, so after the running sum start[v] is the number of samples
  // below v. For 7, 3, 7 that makes start[3] 0 and start[7] 1, giving 3, 7, 7. The extra slot
  // takes value 255.
  std::array<std::size_t, 257> start{};
  for (std::size_t i = box.first; i < box.first + box.count; ++i) ++start[samples[i][channel] + 1];
  for (int v = 0; v < 256; ++v) start[v + 1] += start[v];
  // Scratch is filled from its beginning whatever the box's position, so it needs room for the
  // largest box.
  for (std::size_t i = box.first; i < box.first + box.count; ++i) scratch[start[samples[i][channel]]++] = samples[i];
  for (std::size_t i = 0; i < box.count; ++i) samples[box.first + i] = scratch[i];
}

// A small xorshift generator: the sample positions only need to be spread, not secret.
class SampleRandom {
 public:
  std::uint32_t Below(std::uint32_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The high half of the product scales the state to 0 through bound - 1 without a division.
    return static_cast<std::uint32_t>((std::uint64_t{state_} * bound) >> 32);
  }

 private:
  // The seed must not be 0, or the state would stay 0. Being fixed, it gives the same image the
  // same palette each time.
  std::uint32_t state_ = 2463534242u;
};

}  // namespace

int CTexturePaletteBuilder::Build(const std::uint8_t* pixels, unsigned count, int colours, std::uint8_t* palette) {
  if (!pixels || count == 0 || colours <= 0) return 0;
  const std::size_t n = count / 10 > 0 ? count / 10 : 1;
  // Every allocation is made here; the median cut below works inside these.
  std::vector<Sample> samples, scratch;
  std::vector<Box> boxes;
  if (!TryResize(samples, n) || !TryResize(scratch, n) ||
      !TryAllocating([&] { boxes.reserve(static_cast<std::size_t>(colours)); })) {
    return 0;
  }
  SampleRandom random;
  for (std::size_t i = 0; i < n; ++i) {
    // The first sample is pixel 0; the others are drawn at random and may repeat.
    const std::size_t at = i == 0 ? 0 : random.Below(count);
    samples[i] = {pixels[3 * at], pixels[3 * at + 1], pixels[3 * at + 2]};
  }
  boxes.push_back({0, n, 0});
  boxes[0].error = Error(samples, boxes[0]);
  while (boxes.size() < static_cast<std::size_t>(colours)) {
    std::size_t worst = 0;
    for (std::size_t b = 1; b < boxes.size(); ++b) {
      if (boxes[b].error >= boxes[worst].error) worst = b;
    }
    // The worst error being 0 means no box can be improved, so fewer colours come out. It also
    // protects single-sample boxes, whose error is 0: splitting one would leave an empty half.
    if (boxes[worst].error == 0) break;
    Box& box = boxes[worst];
    SortBox(samples, scratch, box, WidestChannel(samples, box));
    // The upper half is taken before box.count is halved. A box of 5 keeps 2 samples and gives 3
    // to the new one.
    Box upper{box.first + box.count / 2, box.count - box.count / 2, 0};
    box.count /= 2;
    box.error = Error(samples, box);
    upper.error = Error(samples, upper);
    // The push comes after the last use of box, which refers into this vector.
    boxes.push_back(upper);
  }
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    const auto mean = Mean(samples, boxes[b]);
    for (int c = 0; c < 3; ++c) palette[3 * b + c] = static_cast<std::uint8_t>(mean[c]);
  }
  return 1;
}
