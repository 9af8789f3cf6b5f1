/*
 * Runs a file dialog with an added panel that previews the chosen pictures, one at a time under a
 * slider or as a panorama the slider pans over. Notes from the file list end in HandleChange,
 * which rebuilds the picture records from the selection or the typed names, sorts them and
 * refreshes the panel. Slider, rotation and reverse actions then redraw from those records without
 * reading the list again. The slider position divided by units_ is the picture's index, so the
 * code that changes units_ must also set the position anew. The panel code depends on hasPanel_,
 * which is decided once when the dialog starts.
 */
#include "authoring/image_chooser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>

#include "base/trace.h"
#include "authoring/exif_info.h"
#include "authoring/image_list.h"
#include "authoring/my_message_box.h"
#include "authoring/path_functions.h"
#include "platform/ascii_case.h"
#include "imaging/data_file.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "ui/data_exchange.h"
#include "ui/dc.h"
#include "ui/input_state.h"
#include "ui/key_mapping.h"
#include "ui/spin_button_ctrl.h"

namespace {

// Controls of the chooser's panel.
constexpr int kSlider = 1001;
constexpr int kSpin = 1167;
constexpr int kPreview = 1186;
constexpr int kPreviewFrame = 1187;
constexpr int kInfo = 1188;
constexpr int kRotateLabel = 1189;
constexpr int kReverse = 1190;
constexpr int kFisheye = 1191;
constexpr int kHint = 1195;

constexpr const char* kPlaceSection = "Dialog";
// Least height RestorePlace gives the dialog's frame.
constexpr int kMinimumHeight = 400;

// The slider's thumb moves back to a picture in steps this far apart in time.
constexpr auto kSnapStepTime = std::chrono::milliseconds(10);

// "description|pattern|..." split into its parts.
std::vector<std::string> FilterParts(const std::string& filter) {
  // The first empty part ends the list, so "Pictures|*.jpg||" gives two parts. Descriptions land
  // at even indexes and patterns at odd ones, which FilterExtension and FindFilterIndex count on.
  std::vector<std::string> parts;
  for (std::size_t start = 0; start < filter.size();) {
    const std::size_t bar = std::min(filter.find('|', start), filter.size());
    if (bar == start) break;
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  return parts;
}

// The translated text under the dialog prefix, or the text itself.
std::string Translated(const std::string& text) {
  const std::string translation = TranslateDialogText("DIALOG.", text);
  return translation.empty() ? text : translation;
}

// The size a picture shows its camera with: the EXIF width and length when present.
void DisplaySize(const ImageRecord& record, int& width, int& height) {
  // Without a decoded picture both sizes are 0. The EXIF pair replaces the buffer's size only when
  // both numbers are positive; a missing or non-numeric value stays 0 and keeps the buffer's size.
  // Each value is converted at once because the next GetValue call invalidates its text.
  const CImageBuf* picture = record.fullPicture.get();
  width = picture ? picture->width : 0;
  height = picture ? picture->height : 0;
  if (!picture || !picture->exif) return;
  CExifInfo exif(picture->exif);
  int exifWidth = 0, exifHeight = 0;
  if (const char* value = exif.GetValue("ExifImageWidth")) exifWidth = std::atoi(value);
  if (const char* value = exif.GetValue("ExifImageLength")) exifHeight = std::atoi(value);
  if (exifWidth > 0 && exifHeight > 0) {
    width = exifWidth;
    height = exifHeight;
  }
}

std::string WithoutQuotes(std::string text) {
  while (!text.empty() && (text.front() == '"' || text.front() == ' ')) text.erase(0, 1);
  while (!text.empty() && (text.back() == '"' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

// Paints the picture shown, shows the hand or the arrow as the chooser says, and tells
// the chooser of clicks and of its new size.
class CDlgImage::PreviewWnd : public CWnd {
 public:
  // The handlers keep a reference to the chooser, so this window must not outlive it; the chooser
  // owns it through preview_.
  explicit PreviewWnd(CDlgImage& chooser) {
    AddMessage(WM_PAINT, [this, &chooser](WPARAM, LPARAM) {
      CPaintDC dc(this);
      chooser.PaintPreview(dc);
      return LRESULT{0};
    });
    AddMessage(WM_LBUTTONUP, [&chooser](WPARAM, LPARAM) {
      chooser.ShowImageInfo();
      return LRESULT{0};
    });
    // The canvas has the size of the client area, so a new size needs a new drawing. Without
    // records there is nothing to draw.
    AddMessage(WM_SIZE, [&chooser](WPARAM, LPARAM) {
      if (!chooser.images.records.empty()) chooser.DrawPreviewAt(chooser.SliderPosition());
      return LRESULT{0};
    });
    AddMessage(WM_SETCURSOR, [&chooser](WPARAM, LPARAM) {
      SetCursor(LoadCursor(nullptr, chooser.handCursor_ ? IDC_HAND : IDC_ARROW));
      // A nonzero answer tells the system that the cursor is set; otherwise default handling could
      // replace it.
      return LRESULT{1};
    });
  }
};

CDlgImage::CDlgImage(bool open, const std::string& defaultExtension, const std::string& fileName, unsigned flags,
                     const std::string& filter, const std::string& hint, CWnd* parent)
    : CFileDialog(open, defaultExtension, fileName,
                  flags | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLETEMPLATE | OFN_EXPLORER,
                  filter.empty() ? kPictureFilter : filter, parent),
      hint_(hint),
      multiSelect_((flags & OFN_ALLOWMULTISELECT) != 0) {
  m_request.templateId = kTemplate;
  m_request.title = open ? "Open" : "Save";
  // Searches the request's filter and not the parameter, which may be empty when the default
  // picture filter is used.
  m_request.filterIndex = FindFilterIndex(m_request.filter, fileName);
  // The command's distance from the first id is the view mode, from 0 to FILE_VIEW_MODES - 1. The
  // selected item is scrolled back into view because another mode lays the list out differently.
  AddCommandRange(ID_FILE_VIEW_FIRST, ID_FILE_VIEW_FIRST + FILE_VIEW_MODES - 1, [this](unsigned id) {
    viewMode = static_cast<int>(id - ID_FILE_VIEW_FIRST);
    TraceMessage("OnWndMsg: %s wParam=%x  lParam=%x\n", "WM_COMMAND", id, 0u);
    const int selected = GetNextSelectedListItem();
    if (selected >= 0) EnsureListItemVisible(selected);
  });
  AddCommand(kReverse, [this] { OnReverse(); });
  AddMessage(WM_HSCROLL, [this](WPARAM wParam, LPARAM lParam) {
    // The user moves the thumb; its release is told by NM_RELEASEDCAPTURE.
    if (reinterpret_cast<HWND>(lParam) != slider_.GetSafeHwnd()) return DefWindowProc(WM_HSCROLL, wParam, lParam);
    if (LOWORD(wParam) != SB_ENDSCROLL) MoveSlider(slider_.GetPos());
    return LRESULT{0};
  });
  AddNotifyHandler(kSlider, NM_RELEASEDCAPTURE, [this](NMHDR*, LRESULT* result) {
    SnapSlider();
    *result = 0;
  });
  AddNotifyHandler(kSpin, UDN_DELTAPOS, [this](NMHDR* header, LRESULT* result) {
    OnRotate(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
    *result = 0;
  });
}

CDlgImage::~CDlgImage() = default;

std::intptr_t CDlgImage::DoModal() {
  TraceMessage("CDlgImage::DoModal\n");
  // OnFileNameOK fills chosen_ itself when several files may be selected; in other cases it stays
  // empty and the dialog's own paths are taken after OK. Clearing it first keeps the answer of an
  // earlier run out.
  chosen_.clear();
  const std::intptr_t result = CFileDialog::DoModal();
  if (result == IDOK && chosen_.empty()) chosen_ = GetPaths();
  return result == IDOK ? IDOK : IDCANCEL;
}

std::string CDlgImage::FilterExtension(const std::string& filter, int index) {
  // Entries count from 1, so the pattern of entry n is part 2n - 1: entry 2 reads parts[3].
  // Dropping the first character turns "*.jpg" into ".jpg". An index outside the filter or an
  // empty pattern gives ".JPG".
  const std::vector<std::string> parts = FilterParts(filter);
  if (index < 1 || static_cast<std::size_t>(index) * 2 > parts.size()) return ".JPG";
  const std::string& pattern = parts[static_cast<std::size_t>(index) * 2 - 1];
  return pattern.empty() ? ".JPG" : pattern.substr(1);
}

// Index 0 stands for the entry now chosen in the dialog.
std::string CDlgImage::GetFilterExtension(int index) const {
  return FilterExtension(m_request.filter, index == 0 ? GetFilterIndex() : index);
}

// Compares the end of each pattern with the path's extension, without case. For "a.mov" and the
// patterns "*.vxq" and "*.mov", the match is at part 3, which gives entry 3 / 2 + 1 = 2. A path
// without an extension, or with one no pattern ends in, gives entry 1.
int CDlgImage::FindFilterIndex(const std::string& filter, const std::string& path) {
  const std::string ext = PathExtUpper(path);
  const std::vector<std::string> parts = FilterParts(filter);
  for (std::size_t i = 1; i < parts.size() && !ext.empty(); i += 2) {
    const std::string pattern = AsciiUpperCase(parts[i]);
    if (pattern.size() >= ext.size() && pattern.compare(pattern.size() - ext.size(), ext.size(), ext) == 0) {
      return static_cast<int>(i / 2) + 1;
    }
  }
  return 1;
}

bool CDlgImage::OnInitDialog() {
  CFileDialog::OnInitDialog();
  preview_ = std::make_unique<PreviewWnd>(*this);
  // Both controls must be in the template. If either is missing the rest of the set-up is skipped,
  // and OnNotify no longer passes list changes on, which leaves the plain file dialog.
  hasPanel_ = slider_.SubclassDlgItem(kSlider, this) && preview_->SubclassDlgItem(kPreview, this);
  if (!hasPanel_) return true;
  spin_ = std::make_unique<CSpinButtonCtrl>();
  // The four positions are quarter turns, the same values as rotation.
  if (spin_->SubclassDlgItem(kSpin, this)) spin_->SetRange(0, 3);
  UpdateRotateLabel();
  if (!hint_.empty()) SetDlgItemText(kHint, hint_);
  ShowControl(kFisheye, false);
  ShowControl(kPreview, false);
  UpdatePreview();
  return true;
}

LRESULT CDlgImage::WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  // The place is stored before the base class handles the message, while the frame window still
  // has its rectangle.
  if (message == WM_DESTROY && hasPanel_) RememberPlace();
  return CFileDialog::WindowProc(message, wParam, lParam);
}

bool CDlgImage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* note = reinterpret_cast<const OFNOTIFY*>(lParam);
  TraceMessage("OnNotify: wParam=%x  lParam=%x\n", static_cast<unsigned>(wParam), note->hdr.code);
  if (hasPanel_ && note->hdr.code == CDN_INITDONE) RestorePlace();
  const std::uint32_t code = note->hdr.code;
  // A folder change counts only after a first selection or type note has set initialised_. The
  // base class gets every note afterwards, handled here or not.
  if (hasPanel_ && (code == CDN_SELCHANGE || code == CDN_TYPECHANGE || (initialised_ && code == CDN_FOLDERCHANGE))) {
    HandleChange(code);
  }
  return CFileDialog::OnNotify(wParam, lParam, result);
}

// Works in a fixed order: follow a folder or type change, select the start names once, then
// collect the records from what is selected by then. Selecting must come before collecting,
// because the series selected in the first part reaches the records only through the list.
void CDlgImage::HandleChange(std::uint32_t code) {
  const std::string folder = GetFolderPath();
  // The root already ends in a slash; adding one would give "//" and spoil the comparison with
  // previousFolder_.
  const std::string current = folder == "/" ? folder : folder + "/";
  if (initialised_ && code == CDN_TYPECHANGE && !multiSelect_) {
    // A typed name follows the chosen file type.
    const std::string name = GetSpec();
    if (!PathBaseName(name).empty() && !PathExt(name).empty()) {
      SetControlText(IDC_FILE_NAME, PathFolder(name) + PathBaseName(name) + GetFilterExtension(0));
    }
  }
  if (initialised_ && multiSelect_ && (code == CDN_FOLDERCHANGE || code == CDN_TYPECHANGE)) {
    // The old folder lies below the new one when it is longer and begins with it. Going from
    // "/a/b/c/" to "/a/" leaves "b/c/", so the item "b" is selected. A type change in the same
    // folder has equal lengths and takes the other branch, which selects the first file's series.
    if (previousFolder_.size() > current.size() && previousFolder_.compare(0, current.size(), current) == 0) {
      // Up: the folder the user came from is selected.
      const std::string from = previousFolder_.substr(current.size());
      const int item = FindListItem(from.substr(0, from.find('/')));
      if (item >= 0) {
        SelectListItem(item);
        EnsureListItemVisible(item);
      }
    } else {
      const std::string first = FirstFileInFolder(current);
      if (!first.empty()) AddSeriesAndShowName(current + first, true);
    }
  }
  previousFolder_ = current;
  // Done on the first note only. As initialised_ was still false above, the series of the folder's
  // first file could not take the place of the start names. A view mode out of range falls back to
  // 0.
  if (!initialised_) {
    initialised_ = true;
    UserChooseViewMode(viewMode >= 0 && viewMode < FILE_VIEW_MODES ? viewMode : 0);
    SelectStartNames();
  }

  images.Clear();
  images.folder = current;
  std::vector<std::string> names;
  const int selected = GetNextSelectedListItem();
  if (multiSelect_ && selected < 0) {
    // With nothing selected the name field is emptied and names stays empty, so OrderImages below
    // clears the preview.
    SetControlText(IDC_FILE_NAME, "");
  } else if (multiSelect_ && IsListItemFolder(selected)) {
    // A selected folder is previewed by the first series inside it. Its files are not items of
    // this list, so they are added straight to the records instead of being selected.
    images.folder = current + GetListItemText(selected) + "/";
    const std::string first = FirstFileInFolder(images.folder);
    if (!first.empty()) AddSeriesAndShowName(images.folder + first, false);
  } else if (multiSelect_) {
    // The files selected in the list are the pictures chosen.
    for (int i = selected; i >= 0; i = GetNextSelectedListItem(i)) {
      if (!IsListItemFolder(i)) names.push_back(GetListItemText(i));
    }
  } else {
    std::string spec = GetSpec();
    TraceMessage("CDlgImage::OnNotify path=%s\n", GetFilePath().c_str());
    TraceMessage("CDlgImage::OnNotify spec=%s\n", spec.c_str());
    // Several names come quoted: "a.jpg" "b.jpg".
    for (std::size_t start = 0; start <= spec.size();) {
      const std::size_t split = std::min(spec.find("\" \"", start), spec.size());
      // The three characters between two names are cut out, and WithoutQuotes removes the outer
      // quotes: "a.jpg" "b.jpg" splits at 6 and goes on at 9. An empty field gives one empty name,
      // which the loop below skips.
      names.push_back(WithoutQuotes(spec.substr(start, split - start)));
      start = split + 3;
    }
  }
  for (const std::string& name : names) {
    if (name.empty()) continue;
    images.AddImage(name);
    // After a selection note the list already shows the choice; after other notes the names are
    // selected here so that list and records agree.
    if (code != CDN_SELCHANGE) {
      const int item = FindListItem(name);
      SelectListItem(item);
      if (images.records.empty()) EnsureListItemVisible(item);
    }
  }
  OrderImages();
}

// The preselected paths are matched by file name alone, and those not in the list are passed over.
// The first one found is scrolled into view. Without a preselection the name in the name field is
// looked up instead.
void CDlgImage::SelectStartNames() {
  if (multiSelect_ && !preselection.empty()) {
    int first = -1;
    for (const std::string& path : preselection) {
      const int item = FindListItem(PathBaseName(path) + PathExt(path));
      if (item >= 0 && SelectListItem(item) && first < 0) first = item;
    }
    if (first >= 0) EnsureListItemVisible(first);
    return;
  }
  const int item = FindListItem(GetSpec());
  if (item >= 0) {
    SelectListItem(item);
    EnsureListItemVisible(item);
  }
}

std::string CDlgImage::FirstFileInFolder(const std::string& folder) const {
  const std::string ext = AsciiUpperCase(GetFilterExtension(0));
  std::vector<std::string> names;
  std::error_code error;
  // With the error code a folder that cannot be opened gives an empty range instead of an
  // exception, and so an empty result.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(error) && AsciiUpperCase(PathExt(name)) == ext) names.push_back(name);
  }
  if (names.empty()) return {};
  // The order ignores case, so "a.jpg" comes before "B.jpg". The result is the bare name; callers
  // put the folder in front.
  return *std::min_element(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return AsciiUpperCase(a) < AsciiUpperCase(b);
  });
}

// With `select` the series is only selected in the list, and the records get it when the list is
// read; without it the files go into the records directly. Returns the length of the series, which
// OnFileNameOK uses to tell a series from a single picture.
int CDlgImage::AddSeriesAndShowName(const std::string& path, bool select) {
  const std::vector<std::string> files = NumberedSeriesFiles(path, multiSelect_);
  int firstItem = -1;
  for (const std::string& file : files) {
    if (select) {
      const int item = FindListItem(file.substr(PathFolder(file).size()));
      if (SelectListItem(item) && firstItem < 0) firstItem = item;
    } else {
      images.AddImage(file);
    }
  }
  if (select && firstItem >= 0) EnsureListItemVisible(firstItem);
  if (multiSelect_ && !files.empty()) {
    char text[4200];
    if (files.size() == 1) {
      std::snprintf(text, sizeof text, "%s%s", PathBaseName(path).c_str(), PathExt(path).c_str());
    } else {
      // The name field shows the first name, the count and the extension: twelve files from
      // "shot01.jpg" on read "shot01#12.jpg".
      std::snprintf(text, sizeof text, "%s#%d%s", PathBaseName(path).c_str(), static_cast<int>(files.size()),
                    PathExt(path).c_str());
    }
    SetControlText(IDC_FILE_NAME, text);
  }
  return static_cast<int>(files.size());
}

// Sorts indexes by path and then moves the records into that order. currentIndex_ follows the
// record that was first before sorting: for c, a, b the order is 1, 2, 0 and currentIndex_ becomes
// 2. The slider is set before UpdatePreview because that reads the index back from it.
void CDlgImage::OrderImages() {
  ImageRecords& records = images.records;
  std::vector<std::size_t> order(records.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&records](std::size_t a, std::size_t b) { return records[a].path < records[b].path; });
  ImageRecords sorted;
  sorted.reserve(records.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(std::move(records[order[i]]));
    if (order[i] == 0) currentIndex_ = static_cast<int>(i);
  }
  records = std::move(sorted);
  if (records.empty()) currentIndex_ = 0;
  slider_.SetPos(currentIndex_ * units_);
  UpdatePreview();
}

// Positions start at 0, so five pictures end at 4, and a panorama of three steps ends at 2 *
// kPanoramaUnits.
int CDlgImage::SliderMaximum() const {
  if (panoramaSteps_ > 0) return (panoramaSteps_ - 1) * kPanoramaUnits;
  return std::max(0, static_cast<int>(images.records.size()) - 1);
}

int CDlgImage::SliderPosition() const { return slider_.GetPos(); }

// Testing hasPanel_ first keeps preview_ from being used before the panel exists.
bool CDlgImage::PreviewShown() const { return hasPanel_ && preview_->IsWindowVisible(); }

void CDlgImage::ShowControl(int id, bool show) {
  if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDlgImage::UpdatePreview() {
  if (!hasPanel_) return;
  // The index must be taken with the old units_, before it is reset below. A thumb at 2 would
  // otherwise be read as the third picture even where it stood inside one panorama.
  currentIndex_ = SliderPosition() / std::max(1, units_);
  panoramaSteps_ = 0;
  units_ = 1;
  const int count = static_cast<int>(images.records.size());
  if (count == 0) {
    info_.clear();
    SetDlgItemText(kInfo, info_);
    slider_.ClearTics();
    ShowControl(kPreview, false);
    ShowControl(kPreviewFrame, true);
    for (const int id : {kSlider, kReverse, kRotateLabel, kSpin}) ShowControl(id, false);
    return;
  }
  // Drawing comes before the text and the slider set-up, because for a single picture it finds
  // panoramaSteps_, on which the "Panorama" text, units_ and the range depend.
  DrawPreviewAt(currentIndex_);
  const ImageRecord& record = images.records[std::min(currentIndex_, count - 1)];
  int width = 0, height = 0;
  DisplaySize(record, width, height);
  const int bits = record.fullPicture ? record.fullPicture->bytesPerPixel * 8 : 0;
  char text[256];
  if (count > 1) {
    std::snprintf(text, sizeof text, "%dx%dx%d Images: %d", width, height, bits, count);
  } else {
    std::snprintf(text, sizeof text, "%s%dx%dx%d", panoramaSteps_ > 0 ? "Panorama " : "", width, height, bits);
  }
  info_ = text;
  SetDlgItemText(kInfo, info_);
  units_ = panoramaSteps_ > 0 ? kPanoramaUnits : 1;
  // The range keeps a length of at least 1, even for a single picture, whose slider is hidden.
  slider_.SetRange(0, std::max(1, SliderMaximum()));
  slider_.ClearTics();
  slider_.SetTicFreq(units_);
  slider_.SetTic(SliderMaximum());
  slider_.SetPos(units_ * currentIndex_);
  ShowControl(kSlider, count > 1 || panoramaSteps_ > 0);
  ShowControl(kReverse, count > 1 && panoramaSteps_ == 0 && multiSelect_);
  ShowControl(kRotateLabel, multiSelect_);
  ShowControl(kSpin, multiSelect_);
  // Puts the value of `reverse` into its check box.
  UpdateData(false);
}

void CDlgImage::DrawPreviewAt(int position) {
  const int count = static_cast<int>(images.records.size());
  if (!hasPanel_ || count == 0) return;
  const RECT client = preview_->GetClientRect();
  // The canvas follows the preview's client area and is resized only when that has changed.
  if (canvas_.width != client.right || canvas_.height != client.bottom) canvas_.Resize(client.right, client.bottom);
  const int units = std::max(1, units_);
  const int index = std::min(std::max(0, position) / units, count - 1);
  double fraction = panoramaSteps_ > 0 ? 0.0 : static_cast<double>(position) / units - index;
  // Reversed, the slider counts from the other end: of five pictures, index 1 shows record 3, and
  // the next one along the slider is record 2.
  const int shown = reverse ? count - index - 1 : index;
  const int neighbour = reverse ? count - index - 2 : index + 1;
  CImageBuf* picture = images.RecordImage(static_cast<std::size_t>(shown));
  // A picture that cannot be had leaves the last bitmap on show.
  if (!picture) return;
  const bool slides = fraction > 0.05 && neighbour >= 0 && neighbour < count;
  if (!slides) fraction = 0.0;
  if (count == 1) {
    // Only a picture standing alone can be a panorama, and its rotation counts too. The position
    // becomes a share of the whole way: with three steps, kPanoramaUnits out of 2 * kPanoramaUnits
    // gives 0.5. One step has no way to go and gives 0, which also avoids a division by zero.
    panoramaSteps_ = PanoramaSteps(picture->width, picture->height, rotation);
    if (panoramaSteps_ > 0) {
      fraction = panoramaSteps_ > 1 ? static_cast<double>(position) / ((panoramaSteps_ - 1) * kPanoramaUnits) : 0.0;
      fraction = std::clamp(fraction, 0.0, 1.0);
    }
  }
  if (painter_.Draw(canvas_, *picture, rotation, fraction, panoramaSteps_ > 0)) {
    // The hand promises that a click opens the information box, and ShowImageInfo needs the
    // picture's file for that.
    UsePreviewCursor(picture->file != nullptr);
  }
  if (slides) {
    if (CImageBuf* next = images.RecordImage(static_cast<std::size_t>(neighbour))) {
      painter_.Draw(canvas_, *next, rotation, -fraction, false);
    }
  }
  ShowPreviewBitmap();
  ShowControl(kPreview, true);
  ShowControl(kPreviewFrame, true);
}

void CDlgImage::ShowPreviewBitmap() {
  if (canvas_.width <= 0 || canvas_.height <= 0) return;
  // Painting uses this copy, so a repaint at any later time shows the last finished drawing,
  // whatever is being done to canvas_. Invalidate only asks for the paint.
  shown_ = canvas_;
  preview_->Invalidate();
}

void CDlgImage::PaintPreview(CDC& dc) const {
  if (shown_.width <= 0 || shown_.height <= 0) return;
  // The canvas's 0x00RRGGBB pixels are the B, G, R, 0 bytes of a top-down 32-bit bitmap.
  dib::InfoHeader header;
  header.width = shown_.width;
  // A negative height marks the rows as running from top to bottom; a positive one would show the
  // picture upside down.
  header.height = -shown_.height;
  header.bitCount = 32;
  dc.StretchDIBits(0, 0, shown_.width, shown_.height, 0, 0, shown_.width, shown_.height, shown_.pixels.data(), header);
}

void CDlgImage::UsePreviewCursor(bool hand) {
  if (!hasPanel_ || hand == handCursor_) return;
  handCursor_ = hand;
  // Over the preview the cursor changes at once; elsewhere when the pointer comes in.
  POINT pointer{};
  const RECT area = preview_->GetWindowRect();
  // The right and bottom edges of a window rectangle lie just outside it, hence the strict
  // comparisons.
  if (GetCursorPos(pointer) && pointer.x >= area.left && pointer.x < area.right && pointer.y >= area.top &&
      pointer.y < area.bottom) {
    SetCursor(LoadCursor(nullptr, hand ? IDC_HAND : IDC_ARROW));
  }
}

void CDlgImage::MoveSlider(int position) {
  if (!hasPanel_) return;
  slider_.SetPos(position);
  const int count = static_cast<int>(images.records.size());
  // Uses the position the slider holds after SetPos, not the one asked for. In a panorama the
  // count is 1, so the index is clamped to 0 wherever the thumb stands.
  currentIndex_ = std::clamp(SliderPosition() / std::max(1, units_), 0, std::max(0, count - 1));
  DrawPreviewAt(SliderPosition());
  // A panorama stays one picture along the whole slider, so the text UpdatePreview wrote is kept.
  if (panoramaSteps_ == 0 && !images.records.empty()) {
    const ImageRecord& record = images.records[static_cast<std::size_t>(currentIndex_)];
    int width = 0, height = 0;
    DisplaySize(record, width, height);
    const int bits = record.fullPicture ? record.fullPicture->bytesPerPixel * 8 : 0;
    char text[256];
    std::snprintf(text, sizeof text, "%dx%dx%d Image %d/%d", width, height, bits, currentIndex_ + 1,
                  count);
    info_ = text;
    SetDlgItemText(kInfo, info_);
  }
}

void CDlgImage::SnapSlider() {
  if (!hasPanel_) return;
  // The path is worked out once, from where the thumb was released. Each step goes through
  // MoveSlider, so preview and text follow the thumb.
  for (const int position : SliderSnapPath(SliderPosition(), units_)) {
    MoveSlider(position);
    // Each step shows before the pause: the loop holds the thread until the thumb is there.
    slider_.UpdateWindow();
    preview_->UpdateWindow();
    std::this_thread::sleep_for(kSnapStepTime);
  }
}

void CDlgImage::OnRotate(int delta) {
  // Keeps the rotation within 0 to 3 in both directions: 3 + 1 gives 0, and 0 - 1 gives 3.
  rotation = (rotation + delta) & 3;
  UpdateRotateLabel();
  DrawPreviewAt(SliderPosition());
}

void CDlgImage::UpdateRotateLabel() {
  static const char* const kTurns[] = {"", " 90", " 180", " 270"};
  SetDlgItemText(kRotateLabel, Translated("Rotate") + kTurns[rotation & 3]);
  if (spin_) spin_->SetPos(rotation & 3);
}

void CDlgImage::OnReverse() {
  // The check box must be read into `reverse` before the redraw. The thumb is then mirrored so
  // that the same picture stays on show: of five pictures at one unit each, position 1 moves to 3,
  // and reversed index 3 is record 1 again.
  UpdateData(true);
  const int count = static_cast<int>(images.records.size());
  if (count > 0) MoveSlider((count - 1) * units_ - SliderPosition());
}

void CDlgImage::DoDataExchange(CDataExchange* dx) {
  CFileDialog::DoDataExchange(dx);
  // Serves both directions: UpdateData(true) reads the check box in OnReverse, UpdateData(false)
  // sets it in UpdatePreview.
  DDX_Check(dx, kReverse, reverse);
}

void CDlgImage::ShowImageInfo() {
  const int count = static_cast<int>(images.records.size());
  if (count == 0) return;
  const int index = std::min(SliderPosition() / std::max(1, units_), count - 1);
  // The index is mirrored as in DrawPreviewAt, so the box describes the picture on show.
  const ImageRecord& record = images.records[static_cast<std::size_t>(reverse ? count - index - 1 : index)];
  const CImageBuf* picture = record.fullPicture.get();
  if (!picture || !picture->file) return;
  const double bytes = picture->file->GetSize();
  char size[64];
  // The limits themselves belong to the smaller unit: 1024 bytes print as "1024", 3072 as "3 Kb"
  // and 2621440 as "2.500 Mb".
  if (bytes > 1048576) std::snprintf(size, sizeof size, "%0.3f Mb", bytes / 1048576);
  else if (bytes > 1024) std::snprintf(size, sizeof size, "%0.0f Kb", bytes / 1024);
  else std::snprintf(size, sizeof size, "%0.0f", bytes);
  char prefix[32] = "";
  if (images.StripFrames() > 0) std::snprintf(prefix, sizeof prefix, "%dx", images.StripFrames());
  int width = 0, height = 0;
  DisplaySize(record, width, height);
  std::string text;
  AppendInfoLine(text, "Image Name             \t:  %s", PathBaseName(record.path).c_str());
  AppendInfoLine(text, "Image Size             \t:  %s", size);
  AppendInfoLine(text, "Image Resolution       \t:  %s%dx%dx%d", prefix, width, height, picture->bytesPerPixel * 8);
  if (picture->exif) {
    CExifInfo exif(picture->exif);
    AppendCameraLines(text, exif, "\" ");
  }
  // The text goes in as an argument, so a percent sign in a file name or camera text is not taken
  // for a format.
  MyMessageBox(kBoxOk, "Image Info", "%s", text.c_str());
}

// Returning true keeps the dialog open, false lets it close with OK.
bool CDlgImage::OnFileNameOK() {
  if (!multiSelect_) return false;
  // Nothing the chooser could show is nothing to take.
  if (images.records.empty()) return true;
  if (images.records.size() == 1 && PanoramaSteps(images.records[0].fullPicture ? images.records[0].fullPicture->width : 0,
                                                  images.records[0].fullPicture ? images.records[0].fullPicture->height : 0,
                                                  rotation) == 0 &&
      images.StripFrames() == 0) {
    // A single picture: its series is selected for the user to see and confirm.
    const std::string path = images.records[0].path;
    ClearListSelection();
    if (AddSeriesAndShowName(path, true) > 1) return true;
  }
  chosen_.clear();
  // The records were sorted by OrderImages, so the paths are handed over in path order and not in
  // the order of selection.
  for (const ImageRecord& record : images.records) chosen_.push_back(record.path);
  return false;
}

void CDlgImage::RestorePlace() {
  CWnd* frame = GetParent();
  if (!frame) return;
  const RECT now = frame->GetWindowRect();
  // Without stored values the frame keeps its present place and grows by 100 at the bottom.
  RECT place{ProfileGetInt(kPlaceSection, "Left", now.left), ProfileGetInt(kPlaceSection, "Top", now.top),
             ProfileGetInt(kPlaceSection, "Right", now.right), ProfileGetInt(kPlaceSection, "Bottom", now.bottom + 100)};
  // A stored place that is too small grows to the right and downwards, its top left corner
  // staying: top 100 and bottom 300 become 100 and 500. The width never falls below the present
  // one.
  if (place.bottom - place.top < kMinimumHeight) place.bottom = place.top + kMinimumHeight;
  if (place.right - place.left < now.right - now.left) place.right = place.left + (now.right - now.left);
  frame->MoveWindow(place);
}

// Writes the same four entries RestorePlace reads, so the names in both must stay alike.
void CDlgImage::RememberPlace() {
  CWnd* frame = GetParent();
  if (!frame) return;
  const RECT place = frame->GetWindowRect();
  ProfileWriteInt(kPlaceSection, "Left", place.left);
  ProfileWriteInt(kPlaceSection, "Top", place.top);
  ProfileWriteInt(kPlaceSection, "Right", place.right);
  ProfileWriteInt(kPlaceSection, "Bottom", place.bottom);
}
