// Entry type numbers of the scene table and the "none" index shared by every record.
#pragma once

#include <cstdint>

// A u16 record or entry index that names nothing.
constexpr std::uint16_t kNoIndex = 0xFFFF;

// Entry types (the low byte of a descriptor's `type`) with the data each holds.
constexpr std::uint16_t kEntryHideFlags = 0x01;      // one byte per frame, non-zero = hidden
constexpr std::uint16_t kEntryKeyMatrices = 0x0C;    // one matrix per frame
constexpr std::uint16_t kEntryVertices = 0x14;       // vector3 per vertex
constexpr std::uint16_t kEntryFaceNorms = 0x16;      // facenorm records
constexpr std::uint16_t kEntryFaces = 0x17;          // face records
constexpr std::uint16_t kEntryNormals = 0x18;        // unit vector3 per vertex normal
constexpr std::uint16_t kEntryMorphKeys = 0x1E;      // morphkey records, one per frame
constexpr std::uint16_t kEntryObjects = 0x1F;        // object records
constexpr std::uint16_t kEntryNodes = 0x20;          // node records
constexpr std::uint16_t kEntryCameras = 0x21;        // camera records
constexpr std::uint16_t kEntryLights = 0x22;         // light records
constexpr std::uint16_t kEntryFog = 0x25;            // one fog record
constexpr std::uint16_t kEntryNodeStates = 0x26;     // nodestate records, one per node
constexpr std::uint16_t kEntryOldMaterials = 0x28;   // 707-byte materials of older files
constexpr std::uint16_t kEntryPixels = 0x29;         // one element: a whole texture image
constexpr std::uint16_t kEntryPalette = 0x2A;        // 256 colours R, G, B
constexpr std::uint16_t kEntryColourMap = 0x2E;      // 256-byte colour index map
constexpr std::uint16_t kEntryShadeRamp = 0x2F;      // 256-byte shade ramp
constexpr std::uint16_t kEntryViewDefs = 0x32;       // viewdef records
constexpr std::uint16_t kEntryTimeline = 0x33;       // one timeline record
constexpr std::uint16_t kEntryTerrains = 0x35;       // terrain records
constexpr std::uint16_t kEntryExtension = 0x36;      // extension message stream, 1024-byte blocks
constexpr std::uint16_t kEntryTagTable = 0x3C;       // {u16 tag; u16 value}: directory and view
constexpr std::uint16_t kEntryEnvironment = 0x3D;    // {u16 tag; u32 value}: environment
constexpr std::uint16_t kEntryMaterials = 0x46;      // CMtl records

constexpr std::uint32_t kOldMaterialSize = 707;
constexpr std::uint32_t kExtensionBlockSize = 1024;
