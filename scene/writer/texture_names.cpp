#include "platform/ascii_case.h"
#include "scene/writer/scene_write_parts.h"

std::string TextureNames::Take(std::string_view materialName, std::string_view suffix) {
  std::string base;
  for (const char ch : materialName) {
    const auto c = static_cast<unsigned char>(ch);
    // Separators and drive colons would lead out of the archive or folder; control
    // characters have no place in a file name.
    const bool unsafe = c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F;
    base += unsafe || c == ' ' ? '_' : AsciiLower(ch);
  }
  if (base.empty() || base.find_first_not_of('.') == std::string::npos) base = "texture" + base;
  std::string name = base + std::string(suffix);
  // Names that came out equal (as "Wood" and "wood", or "a b" and "a_b") are told apart.
  for (int k = 2; !taken_.insert(name).second; ++k) name = base + "~" + std::to_string(k) + std::string(suffix);
  return name;
}
