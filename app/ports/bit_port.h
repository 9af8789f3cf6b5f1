// A port that shows one picture, the first material of its table, as the background of
// its viewport.
#pragma once

#include <cstdint>
#include <string>

#include "app/ports/port.h"
#include "vxq/scene_records.h"

class CBitPort : public CPort {
 public:
  CBitPort();
  ~CBitPort() override;

  // Ends the picture's material and viewport and destroys the window.
  int Fini() override;
  // The table's first material as the viewport's background.
  CResult Init(CDskTbl* table) override;
  // Fills the viewport with the picture.
  CResult Render() override;
  int IsReady() override;
  // "Bitmap '<name>', <width>x<height>".
  void GetStatusText(std::string& text) override;

  // Shows frame `frame` of the picture; a failure is only traced.
  void SetFrame(std::int32_t frame);

  CMtl* material = nullptr;  // the table's first material record, set by Init
};
