// The plug-in's chooser of pictures and saved objects: the layer's file chooser with a
// preview panel beside the list. While the user browses it lists the chosen pictures
// (a chosen picture's numbered series, a saved object's frames), previews the current
// one, turns them by quarter turns, reverses their order, scrubs through them with a
// slider and shows a picture's camera data on a click.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "authoring/chooser_images.h"
#include "authoring/chooser_preview.h"
#include "ui/common_dialogs.h"
#include "ui/slider_ctrl.h"

class CDC;
class CSpinButtonCtrl;

class CDlgImage : public CFileDialog {
 public:
  static constexpr unsigned kTemplate = 110;
  // The picture types offered when the caller names none.
  static constexpr const char* kPictureFilter =
      "JPEG Format (*.jpg)|*.jpg|TIFF Format (*.tif)|*.tif|TARGA Format (*.tga)|*.tga|"
      "BMP Format (*.bmp)|*.bmp|GIF Format (*.gif)|*.gif||";

  // `open`: an open (else a save) chooser; `fileName`: where it starts; `flags` with
  // OFN_ALLOWMULTISELECT lists series; `filter` "name|pattern|...||" (empty: the
  // picture types); `hint` replaces the panel's prompt when not empty. Make it while
  // the plug-in's resources are current.
  CDlgImage(bool open, const std::string& defaultExtension, const std::string& fileName, unsigned flags,
            const std::string& filter, const std::string& hint, CWnd* parent);
  ~CDlgImage() override;

  // IDOK or IDCANCEL (also when the chooser cannot be shown).
  std::intptr_t DoModal() override;

  // The extension of filter pair `index` (1-based; 0: the chosen one), ".jpg" from
  // "*.jpg"; ".JPG" without such a pair.
  std::string GetFilterExtension(int index) const;
  static std::string FilterExtension(const std::string& filter, int index);
  // The pair whose pattern ends with `path`'s extension (without case); 1 when none does.
  static int FindFilterIndex(const std::string& filter, const std::string& path);

  // The files chosen: with multi-select the pictures listed when OK was pressed (a
  // series in list order), else the chooser's paths.
  const std::vector<std::string>& ChosenFiles() const { return chosen_; }

  // Set before DoModal, read afterwards.
  int viewMode = FILE_VIEW_LIST;  // 0..5; other values count as 0
  int rotation = 0;               // quarter turns clockwise, 0..3
  int reverse = 0;
  std::vector<std::string> preselection;  // paths selected when the chooser opens

  // What the panel shows while the chooser runs.
  ChooserImages images;
  const PreviewCanvas& Preview() const { return canvas_; }
  bool PreviewShown() const;
  // The hand over the preview while the picture shown still has its file open (a click
  // then shows its data), else the arrow.
  bool PreviewHandCursor() const { return handCursor_; }
  std::string InfoText() const { return info_; }
  int CurrentIndex() const { return currentIndex_; }
  int SliderUnits() const { return units_; }
  int SliderMaximum() const;
  int SliderPosition() const;

  // The panel's controls as the user works them.
  void MoveSlider(int position);      // dragging the thumb
  void ShowImageInfo();               // a click on the preview

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
  bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  bool OnFileNameOK() override;

 private:
  void HandleChange(std::uint32_t code);
  void SelectStartNames();
  // Lists (add) or selects in the file list (select) the series `name` starts and
  // shows it in the name field; the number of files.
  int AddSeriesAndShowName(const std::string& name, bool select);
  // The first file of `folder` (sorted without case) of the chosen file type.
  std::string FirstFileInFolder(const std::string& folder) const;
  void OrderImages();
  void UpdatePreview();
  // The record shown at `position`, drawn with its neighbour while sliding.
  void DrawPreviewAt(int position);
  // Shows the canvas as drawn now in the preview panel.
  void ShowPreviewBitmap();
  void PaintPreview(CDC& dc) const;
  void UsePreviewCursor(bool hand);
  // The thumb let go: it slides to a picture close by, the preview following each step.
  void SnapSlider();
  void OnRotate(int delta);
  void OnReverse();
  void UpdateRotateLabel();
  void ShowControl(int id, bool show);
  void RememberPlace();
  void RestorePlace();

  std::string hint_;
  bool multiSelect_ = false;
  bool initialised_ = false;
  std::string previousFolder_;
  int currentIndex_ = 0;
  int units_ = 1;
  int panoramaSteps_ = 0;
  bool handCursor_ = false;
  std::string info_;
  PreviewCanvas canvas_;
  PreviewPainter painter_;
  std::vector<std::string> chosen_;
  // The preview panel, taken over from the template.
  class PreviewWnd;
  // The template holds the panel's slider and preview (the chooser shows pictures).
  bool hasPanel_ = false;
  PreviewCanvas shown_;  // what the preview panel paints
  std::unique_ptr<CSpinButtonCtrl> spin_;
  std::unique_ptr<PreviewWnd> preview_;
  CSliderCtrl slider_;
};
