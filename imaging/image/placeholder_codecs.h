// Codecs for names the system recognises but cannot read or write: every operation
// fails. HTML pages and presentations (HTM, HTML, PPT) and the live "VIDEO" source.
#pragma once

#include "imaging/image/img_codec.h"

class CHtmlCodec : public CImgCodec {
 public:
  using CImgCodec::CImgCodec;
};

class CVideoCodec : public CImgCodec {
 public:
  using CImgCodec::CImgCodec;
};
