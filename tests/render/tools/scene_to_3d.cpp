// scene_to_3d [-cone HOTSPOT FALLOFF] SCENE OUT.3d
// Loads SCENE through the scene document, as render_offscreen does, and saves its table
// as the binary 3D file OUT.3d. -cone gives every light aimed at a target that hotspot and
// falloff (degrees): the scene records carry no cone, the binary 3D file does. A failure
// exits 1 with a line on standard error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scene/document/scene_document.h"
#include "vxq/scene_records.h"

namespace {

struct Options {
  bool cone = false;
  float hotspot = 0, falloff = 0;
  std::string scene, output;
};

bool Parse(int argc, char** argv, Options& options) {
  int i = 1;
  if (i < argc && std::string(argv[i]) == "-cone") {
    if (i + 2 >= argc) return false;
    char* end1 = nullptr;
    char* end2 = nullptr;
    options.hotspot = std::strtof(argv[i + 1], &end1);
    options.falloff = std::strtof(argv[i + 2], &end2);
    if (*end1 || *end2 || end1 == argv[i + 1] || end2 == argv[i + 2]) return false;
    options.cone = true;
    i += 3;
  }
  if (argc - i != 2) return false;
  options.scene = argv[i];
  options.output = argv[i + 1];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: scene_to_3d [-cone HOTSPOT FALLOFF] SCENE OUT.3d\n");
    return 2;
  }
  SceneDocument scene;
  std::string error;
  if (!scene.Load(options.scene, error)) {
    std::fprintf(stderr, "scene_to_3d: %s\n", error.c_str());
    return 1;
  }
  CDskTbl& table = *scene.Table();
  if (options.cone) {
    for (light& l : table.Records<light>(table.lightEntry)) {
      if (l.target == -1) continue;
      l.hotspot = options.hotspot;
      l.falloff = options.falloff;
    }
  }
  if (!table.Save(options.output.c_str(), nullptr)) {
    std::fprintf(stderr, "scene_to_3d: cannot save %s\n", options.output.c_str());
    return 1;
  }
  return 0;
}
