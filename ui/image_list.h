// Image lists: images of one size cut from a bitmap of the resource file (a strip, left
// to right), one colour of it masked out. Trees show their items' images from one; the
// list keeps its images for as long as it lives, and the control using it must not
// outlive it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win_types.h"

class wxBitmap;
class wxImageList;

// The images of `strip` of `width` x `height` pixels, left to right, as many as fit
// whole; pixels of `mask` are transparent.
std::vector<wxBitmap> CutImageStrip(const wxBitmap& strip, int width, int height, COLORREF mask);

class CImageList {
 public:
  CImageList();
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // The images of the resource bitmap numbered `bitmapId` (or named `bitmapName`), each
  // `width` pixels wide and as high as the bitmap; `grow` is kept for the call's shape.
  // False without a display, when the bitmap is missing or narrower than one image.
  bool Create(unsigned bitmapId, int width, int grow, COLORREF mask);
  bool Create(const std::string& bitmapName, int width, int grow, COLORREF mask);
  void DeleteImageList();

  int GetImageCount() const;
  // The image's size; false for an empty list.
  bool GetImageSize(SIZE& size) const;
  wxImageList* GetWxImageList() const { return list_.get(); }

 private:
  std::unique_ptr<wxImageList> list_;
};
