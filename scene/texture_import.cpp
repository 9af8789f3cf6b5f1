// Stand-in definitions until texture loading and normal building land: they leave every
// material and object exactly as the importer made them. Textured materials keep their
// map paths unloaded (no pixel entry), objects get no normal entries, and the scaling
// functions are not defined yet.
#include "scene/texture_import.h"

int ImportTextures(CDskTbl& /*table*/, const std::vector<std::string>* /*paths*/, std::int32_t /*first*/,
                   std::int32_t /*last*/) {
  return 1;
}

int VertexFaceIndex::Build(CDskTbl& /*table*/, object& /*obj*/) { return 0; }

void VertexFaceIndex::Free() {
  heads.clear();
  links.clear();
  obj = nullptr;
  count = 0;
}

int BuildNormals(VertexFaceIndex& /*index*/, CDskTbl& /*table*/, object& /*obj*/) { return 0; }
