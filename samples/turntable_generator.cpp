// Makes a photo series of a turning object, as a turntable shoot gives it: a cube with
// coloured faces seen slightly from above, turned by 360/count degrees from one picture to
// the next, on a plain background. Each picture is a JPEG file carrying the camera data
// of an EXIF block (make, model, capture time one second apart, exposure, aperture,
// focal length), like a camera's.
//
//   turntable_generator FOLDER [COUNT WIDTH HEIGHT]   (default 36 640 480)
// writes FOLDER/turntable_01.jpg ... turntable_COUNT.jpg.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct Vec3 {
  double x, y, z;
};

struct Rgb {
  std::uint8_t r, g, b;
};

// Little-endian TIFF structure of an EXIF block: IFD0 with the camera and the capture
// time, and the EXIF IFD with the exposure data.
class ExifBuilder {
 public:
  enum Type : std::uint16_t { kAscii = 2, kLong = 4, kRational = 5, kUndefined = 7 };

  struct Entry {
    std::uint16_t tag;
    Type type;
    std::uint32_t count;
    std::vector<std::uint8_t> value;
  };

  static Entry Text(std::uint16_t tag, const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return {tag, kAscii, static_cast<std::uint32_t>(bytes.size()), bytes};
  }
  static Entry Long(std::uint16_t tag, std::uint32_t value) { return {tag, kLong, 1, Le32(value)}; }
  static Entry Rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
    std::vector<std::uint8_t> bytes = Le32(numerator);
    const std::vector<std::uint8_t> low = Le32(denominator);
    bytes.insert(bytes.end(), low.begin(), low.end());
    return {tag, kRational, 1, bytes};
  }
  static Entry Undefined(std::uint16_t tag, const std::string& bytes) {
    return {tag, kUndefined, static_cast<std::uint32_t>(bytes.size()), {bytes.begin(), bytes.end()}};
  }

  // The APP1 payload: "Exif\0\0", then the TIFF structure. Entries must be sorted by tag.
  static std::vector<std::uint8_t> Build(const std::vector<Entry>& ifd0, const std::vector<Entry>& exif) {
    constexpr std::uint16_t kExifPointerTag = 0x8769;
    const std::uint32_t ifd0Offset = 8;
    const std::uint32_t exifOffset = ifd0Offset + IfdSize(ifd0.size() + 1);
    std::uint32_t dataOffset = exifOffset + IfdSize(exif.size());

    std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0};
    Append(tiff, Le32(ifd0Offset));
    std::vector<std::uint8_t> data;
    std::vector<Entry> first = ifd0;
    first.push_back(Long(kExifPointerTag, exifOffset));
    WriteIfd(tiff, data, first, dataOffset);
    WriteIfd(tiff, data, exif, dataOffset);
    Append(tiff, data);

    std::vector<std::uint8_t> segment = {'E', 'x', 'i', 'f', 0, 0};
    Append(segment, tiff);
    return segment;
  }

 private:
  static std::uint32_t IfdSize(std::size_t entries) { return static_cast<std::uint32_t>(2 + 12 * entries + 4); }

  static std::vector<std::uint8_t> Le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
  }
  static void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
  }

  // Values longer than four bytes go to the data area behind both IFDs.
  static void WriteIfd(std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& data, const std::vector<Entry>& entries,
                       std::uint32_t& dataOffset) {
    out.push_back(static_cast<std::uint8_t>(entries.size()));
    out.push_back(static_cast<std::uint8_t>(entries.size() >> 8));
    for (const Entry& entry : entries) {
      out.push_back(static_cast<std::uint8_t>(entry.tag));
      out.push_back(static_cast<std::uint8_t>(entry.tag >> 8));
      out.push_back(static_cast<std::uint8_t>(entry.type));
      out.push_back(0);
      Append(out, Le32(entry.count));
      if (entry.value.size() <= 4) {
        std::vector<std::uint8_t> inline4 = entry.value;
        inline4.resize(4, 0);
        Append(out, inline4);
      } else {
        Append(out, Le32(dataOffset));
        Append(data, entry.value);
        if (entry.value.size() % 2) data.push_back(0);  // values start on word boundaries
        dataOffset += static_cast<std::uint32_t>((entry.value.size() + 1) & ~std::size_t{1});
      }
    }
    Append(out, Le32(0));  // no next IFD
  }
};

std::vector<std::uint8_t> CameraData(int picture, int width, int height) {
  char time[32];  // 19 characters for any picture number the generator accepts
  std::snprintf(time, sizeof time, "2024:05:01 12:%02d:%02d", picture / 60, picture % 60);
  using E = ExifBuilder;
  const std::vector<E::Entry> ifd0 = {E::Text(0x010F, "CORVANE"), E::Text(0x0110, "Turntable Sample"),
                                      E::Text(0x0132, time)};
  const std::vector<E::Entry> exif = {
      E::Rational(0x829A, 1, 125),  // ExposureTime
      E::Rational(0x829D, 8, 1),    // FNumber
      E::Undefined(0x9000, "0230"),  // ExifVersion
      E::Text(0x9003, time),        // DateTimeOriginal
      E::Rational(0x920A, 35, 1),   // FocalLength
      E::Long(0xA002, static_cast<std::uint32_t>(width)),
      E::Long(0xA003, static_cast<std::uint32_t>(height)),
  };
  return E::Build(ifd0, exif);
}

// Fills a convex polygon given in pixel coordinates (either winding).
void FillPolygon(std::vector<Rgb>& image, int width, int height, const std::vector<Vec3>& points, Rgb colour) {
  double minX = width, maxX = 0, minY = height, maxY = 0;
  for (const Vec3& p : points) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const int x0 = std::max(0, static_cast<int>(minX)), x1 = std::min(width - 1, static_cast<int>(maxX) + 1);
  const int y0 = std::max(0, static_cast<int>(minY)), y1 = std::min(height - 1, static_cast<int>(maxY) + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      bool anyPositive = false, anyNegative = false;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3& a = points[i];
        const Vec3& b = points[(i + 1) % points.size()];
        const double side = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
        anyPositive |= side > 0;
        anyNegative |= side < 0;
      }
      if (!(anyPositive && anyNegative)) image[static_cast<std::size_t>(y) * width + x] = colour;
    }
  }
}

// One picture: the cube turned by `angle` radians about the vertical axis.
std::vector<Rgb> RenderPicture(int width, int height, double angle) {
  std::vector<Rgb> image(static_cast<std::size_t>(width) * height, Rgb{214, 218, 222});
  static const std::array<Vec3, 8> kCorners = {{{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}};
  struct Face {
    std::array<int, 4> corners;
    Vec3 normal;
    Rgb colour;
  };
  static const std::array<Face, 6> kFaces = {{
      {{0, 1, 2, 3}, {0, 0, -1}, {40, 40, 40}},
      {{4, 5, 6, 7}, {0, 0, 1}, {240, 200, 40}},
      {{0, 1, 5, 4}, {0, -1, 0}, {200, 40, 40}},
      {{1, 2, 6, 5}, {1, 0, 0}, {40, 160, 60}},
      {{2, 3, 7, 6}, {0, 1, 0}, {40, 80, 200}},
      {{3, 0, 4, 7}, {-1, 0, 0}, {200, 200, 200}},
  }};
  const double c = std::cos(angle), s = std::sin(angle);
  const double tilt = 0.45, ct = std::cos(tilt), st = std::sin(tilt);
  // Turn about z (up), then tilt toward the camera, which looks along +y from y = -6.
  auto place = [&](const Vec3& p) {
    const Vec3 turned{c * p.x - s * p.y, s * p.x + c * p.y, p.z};
    return Vec3{turned.x, ct * turned.y - st * turned.z, st * turned.y + ct * turned.z};
  };
  const double scale = height * 0.9, distance = 6.0;
  for (const Face& face : kFaces) {
    const Vec3 n = place(face.normal);
    if (n.y >= 0) continue;  // facing away from the camera
    std::vector<Vec3> points;
    for (int index : face.corners) {
      const Vec3 p = place(kCorners[static_cast<std::size_t>(index)]);
      const double depth = p.y + distance;
      points.push_back({width / 2.0 + scale * p.x / depth, height / 2.0 - scale * p.z / depth, 0});
    }
    const double light = 0.45 + 0.55 * std::max(0.0, -n.y * 0.8 + n.z * 0.6);
    const Rgb shaded{static_cast<std::uint8_t>(face.colour.r * light), static_cast<std::uint8_t>(face.colour.g * light),
                     static_cast<std::uint8_t>(face.colour.b * light)};
    FillPolygon(image, width, height, points, shaded);
  }
  return image;
}

bool WriteJpeg(const std::string& path, const std::vector<Rgb>& image, int width, int height,
               const std::vector<std::uint8_t>& exif) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, file);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  c.write_JFIF_header = FALSE;  // a camera file starts with its EXIF block
  jpeg_start_compress(&c, TRUE);
  jpeg_write_marker(&c, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<Rgb*>(image.data()) + std::size_t(c.next_scanline) * width);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5) {
    std::fprintf(stderr, "usage: %s FOLDER [COUNT WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const int count = argc == 5 ? std::atoi(argv[2]) : 36;
  const int width = argc == 5 ? std::atoi(argv[3]) : 640;
  const int height = argc == 5 ? std::atoi(argv[4]) : 480;
  if (count < 1 || count > 99 || width < 16 || height < 16 || width > 8192 || height > 8192) {
    std::fprintf(stderr, "%s: count 1..99, width and height 16..8192\n", argv[0]);
    return 2;
  }
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/turntable_%02d.jpg", i + 1);
    const std::vector<Rgb> image = RenderPicture(width, height, 2 * kPi * i / count);
    if (!WriteJpeg(folder + name, image, width, height, CameraData(i, width, height))) {
      std::fprintf(stderr, "%s: cannot write %s%s\n", argv[0], folder.c_str(), name);
      return 1;
    }
  }
  return 0;
}
