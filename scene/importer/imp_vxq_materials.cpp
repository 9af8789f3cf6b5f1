// The MATERIAL and ENVIRONMENT records: material colours, flags and texture maps, the
// scene's ambient light and its background material.
#include <cmath>
#include <cstring>
#include <string>

#include "base/trace.h"
#include "platform/path_names.h"
#include "scene/importer/imp_vxq.h"
#include "scene/importer/imp_vxq_texture_path.h"

namespace {

// An i32 0x00RRGGBB.
color ReadColour(PayloadReader& in) {
  const auto v = static_cast<std::uint32_t>(in.I32());
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Takes and returns the flags by value: they are a packed record field.
std::uint32_t WithFlag(std::uint32_t flags, std::uint32_t bit, bool on) { return on ? flags | bit : flags & ~bit; }

// Quarter turns of an angle in degrees: the angle truncated to whole degrees, divided by
// 90 toward zero, in two's complement, low two bits. Whole turns of 360 degrees change
// nothing, so the angle is first brought below one turn (any float then fits an int).
std::uint32_t QuarterTurns(float degrees) {
  if (!std::isfinite(degrees)) return 0;
  const double whole = std::fmod(std::trunc(static_cast<double>(degrees)), 360.0);
  return static_cast<std::uint32_t>(static_cast<int>(whole) / 90) & 3u;
}

}  // namespace

void CImpVXQ::HandleEnvironment(std::string_view property, PayloadReader& in) {
  if (property == "AMBIENT") {
    const auto fogs = ownTable_->Records<fog>(ownTable_->fogEntry);
    const color c = ReadColour(in);
    if (!fogs.empty()) fogs[0].ambient = c;
    return;
  }
  // The background material exists only once INFO.MATERIAL has made it.
  CMtl* background = MaterialAt(load_.ranges.backgroundMaterial);
  if (!background) return;
  if (property == "DIFFUSE") {
    background->diffuse = ReadColour(in);
  } else if (property == "MAP") {
    SetTextureMap(load_.ranges.backgroundMaterial, in);
  }
}

void CImpVXQ::HandleMaterial(std::string_view name, std::string_view property, PayloadReader& in) {
  const std::uint16_t index = load_.materialNames.Find(name);
  CMtl* m = index == kNoIndex ? nullptr : MaterialAt(index);
  if (!m) {
    TraceMessage("CImpVXQ:: can't find mtl name %s\n", std::string(name).c_str());
    return;
  }
  if (property == "MAPNAME") {
    SetTextureMap(index, in);
  } else if (property == "AMBIENT") {
    m->ambient = ReadColour(in);
  } else if (property == "DIFFUSE") {
    m->diffuse = ReadColour(in);
  } else if (property == "SPECULAR") {
    m->specular = ReadColour(in);
  } else if (property == "SELF") {
    m->self = in.U8();
  } else if (property == "POWER") {
    m->power = in.U8();
  } else if (property == "REFLECT") {
    m->flags = WithFlag(m->flags, mtlflag::reflective, in.U8() > 0);
  } else if (property == "ALPHA") {
    m->flags |= mtlflag::alpha;
  } else if (property == "TRANSP") {
    m->transparency = static_cast<std::uint8_t>(in.U8() * 100 / 255);
  } else if (property == "ROTATE") {
    m->flags = (m->flags & ~(3u << mtlflag::rotationShift)) | QuarterTurns(in.F32()) << mtlflag::rotationShift;
  } else if (property == "FRAMES") {
    m->frames = static_cast<std::uint16_t>(in.I32());
  }
}

void CImpVXQ::SetTextureMap(std::uint16_t index, PayloadReader& in) {
  CMtl* m = MaterialAt(index);
  const std::string_view path = in.Str();
  if (!m) return;
  // A scene names its own textures: a path that is absolute or climbs out of the
  // scene's folder would read any file of the machine.
  if (!load_.mapsAnywhere && !IsWithinSceneFolder(path)) {
    TraceMessage("CImpVXQ:: texture path refused %s\n", std::string(path).c_str());
    return;
  }
  const PathNameParts parts = SplitPathName(path);
  const std::size_t nameLength = parts.name.size() < sizeof m->mapName ? parts.name.size() : sizeof m->mapName;
  std::memset(m->mapName, 0, sizeof m->mapName);
  if (nameLength > 0) std::memcpy(m->mapName, parts.name.data(), nameLength);
  const std::size_t extLength = parts.extension.size() < sizeof m->mapExt ? parts.extension.size() : sizeof m->mapExt;
  std::memset(m->mapExt, 0, sizeof m->mapExt);
  if (extLength > 0) std::memcpy(m->mapExt, parts.extension.data(), extLength);
  if (index >= load_.mapPaths.size()) load_.mapPaths.resize(index + 1u);
  load_.mapPaths[index] = path;
  m->flags |= mtlflag::textured;
  m->flags = WithFlag(m->flags, mtlflag::background, index == load_.ranges.backgroundMaterial);
}
