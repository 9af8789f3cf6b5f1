/*
 * Turns one node record and the filter into a tree entry, looking at nothing but the record's
 * kind, name, flags and first child. A default NodeListing means "not listed".
 */
#include "app/scene_options/node_listing.h"

#include "vxq/fixed_text.h"

namespace {

constexpr int kImageCamera = 0;
constexpr int kImageLight = 1;
constexpr int kImageDummy = 2;
constexpr int kImageObject = 3;
constexpr int kImageDottedObject = 4;
constexpr int kImageTerrain = 5;

// Listed only for the children below it: no text, the placeholder image.
NodeListing Placeholder() { return {true, std::string(), kNodeImagePlaceholder}; }

}  // namespace

NodeListing ListNode(const node& record, const NodeListFilter& filter) {
  const std::string name(FixedText(record.name));
  const bool hasChildren = record.firstChild != 0xFFFF;
  NodeListing listing;
  switch (record.kind) {
    case nodekind::object:
    case nodekind::terrain:
      // A filtered object that has children stays as a placeholder, so that they keep a parent
      // item in the tree. Lights and cameras are dropped even with children.
      if (filter.noObjects) {
        if (!hasChildren) return {};
        listing = Placeholder();
      } else {
        // The dot matters for objects only; a terrain keeps its own image.
        const int objectImage = name.find('.') != std::string::npos ? kImageDottedObject : kImageObject;
        listing = {true, name, record.kind == nodekind::terrain ? kImageTerrain : objectImage};
      }
      break;
    case nodekind::dummy:
      if (filter.noDummies) {
        if (!hasChildren) return {};
        listing = Placeholder();
      } else {
        listing = {true, name, kImageDummy};
      }
      break;
    case nodekind::light:
    case nodekind::light2:
      if (filter.noLights) return {};
      listing = {true, name, kImageLight};
      break;
    case nodekind::camera:
      if (filter.noCameras) return {};
      listing = {true, name, kImageCamera};
      break;
    default:
      return {};
  }
  // Applies to placeholders too: a hidden light gets 1 + 8 = 9, a hidden placeholder 6 + 8 = 14.
  if (record.flags & nodeflag::hidden) listing.image += kNodeImageHidden;
  return listing;
}
