/*
 * Cuts a bitmap strip from the resources into equal images and holds them in a toolkit image list.
 * Both Create calls end in the one taking a name, which cuts the strip before it replaces the
 * list, so a failed call leaves the old images in place.
 */
#include "ui/image_list.h"

#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/xrc/xmlres.h>

#include "ui/resources.h"

std::vector<wxBitmap> CutImageStrip(const wxBitmap& strip, int width, int height, COLORREF mask) {
  std::vector<wxBitmap> images;
  if (!strip.IsOk() || width <= 0 || height <= 0 || strip.GetHeight() < height) return images;
  const wxColour transparent(mask & 0xFF, (mask >> 8) & 0xFF, (mask >> 16) & 0xFF);
  // A strip 50 pixels wide cut at 16 gives images at 0, 16 and 32; the last 2 pixels are dropped.
  for (int x = 0; x + width <= strip.GetWidth(); x += width) {
    wxBitmap image = strip.GetSubBitmap(wxRect(x, 0, width, height));
    // The bitmap takes ownership of the mask.
    image.SetMask(new wxMask(image, transparent));
    images.push_back(image);
  }
  return images;
}

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

bool CImageList::Create(unsigned bitmapId, int width, int grow, COLORREF mask) {
  const CResourceFile* file = AfxGetResourceFile();
  if (!file || !file->FindObject("wxBitmap", bitmapId)) return false;
  return Create(std::to_string(bitmapId), width, grow, mask);
}

bool CImageList::Create(const std::string& bitmapName, int width, int, COLORREF mask) {
  CResourceFile* file = AfxGetResourceFile();
  wxXmlResource* xrc = file ? file->Xrc() : nullptr;
  if (!xrc) return false;
  const wxBitmap strip = xrc->LoadBitmap(wxString::FromUTF8(bitmapName));
  const std::vector<wxBitmap> images = CutImageStrip(strip, width, strip.IsOk() ? strip.GetHeight() : 0, mask);
  if (images.empty()) return false;
  // Frees the former list, so pointers got from GetWxImageList before this are no longer valid.
  list_ = std::make_unique<wxImageList>(width, strip.GetHeight(), true, static_cast<int>(images.size()));
  for (const wxBitmap& image : images) list_->Add(image);
  return true;
}

void CImageList::DeleteImageList() { list_.reset(); }

int CImageList::GetImageCount() const { return list_ ? list_->GetImageCount() : 0; }

bool CImageList::GetImageSize(SIZE& size) const {
  int width = 0;
  int height = 0;
  if (!list_ || !list_->GetSize(0, width, height)) return false;
  size = SIZE{width, height};
  return true;
}
