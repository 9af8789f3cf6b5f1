/*
 * Builds a file open or save dialog from wxWidgets controls and reports what happens in it to the
 * owning CFileDialog as CDN_ notifications. The constructor parses the file types, CreateWxDialog
 * makes the controls, and OnInitDialog picks and reads the first folder. Reading a folder fills
 * the sorted entries_, and the list shows them row for row, so a list index is also an index into
 * entries_. Selection changes are gathered and sent later from the event loop, and other actions
 * flush them first to keep the notifications in order. OK ends in ConfirmNames, which turns the
 * name field into checked paths and closes the dialog if the owner accepts them.
 */
#include "ui/file_chooser_frame.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "platform/ascii_case.h"
#include "platform/message_box.h"
#include "platform/path_names.h"
#include "ui/key_mapping.h"
#include "ui/resources.h"
#include "ui/text_codepage.h"
#include "ui/ui_trace.h"

namespace fs = std::filesystem;

namespace {

// Indexed by view mode, in the same order as kStyles and kIconSizes in ShowEntries. A row number
// in the view choice is used directly as the mode.
const char* const kViewNames[FILE_VIEW_MODES] = {"Large icons", "Small icons", "List",
                                                 "Details",     "Thumbnails",  "Tiles"};

// The file list as a window of the layer: it takes the view-mode commands.
class FileListWnd : public CWnd {
 public:
  FileListWnd(wxWindow* list, FileChooserFrame& frame) : frame_(frame) { AttachWx(list, false); }
  LRESULT WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) override {
    const unsigned id = LOWORD(wParam);
    // The command ids run in mode order from ID_FILE_VIEW_FIRST, so the offset is the mode. Other
    // messages fall through to CWnd.
    if (message == WM_COMMAND && id >= ID_FILE_VIEW_FIRST && id < ID_FILE_VIEW_FIRST + FILE_VIEW_MODES) {
      frame_.SetViewMode(static_cast<int>(id - ID_FILE_VIEW_FIRST));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  FileChooserFrame& frame_;
};

// Orders names without regard to ASCII case. Names that differ in case alone are ordered by their
// bytes, so "README" comes before "readme" and the sorted order is definite.
bool NameLess(const std::string& a, const std::string& b) {
  const auto lowerLess = [](char x, char y) { return AsciiLower(x) < AsciiLower(y); };
  if (AsciiEqualNoCase(a, b)) return a < b;
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess);
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Expects a folder without a trailing slash, the root excepted: "/" and "a" give "/a", "/data" and
// "a" give "/data/a".
std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// A square picture of `size` pixels: the art provider's icon, or `picture` scaled into it.
wxBitmap SquareBitmap(const wxImage& picture, int size) {
  // An invalid picture becomes a plain white square, so the caller gets a bitmap of the right size
  // either way.
  wxImage image = picture.IsOk() ? picture : wxImage(size, size);
  if (!picture.IsOk()) image.SetRGB(wxRect(0, 0, size, size), 255, 255, 255);
  // The smaller ratio makes the whole picture fit. A 384x192 picture at size 96 has ratios 0.25
  // and 0.5, so it becomes 96x48 and is placed at (0, 24) with white above and below. Smaller
  // pictures are enlarged the same way.
  const double scale = std::min(static_cast<double>(size) / image.GetWidth(),
                                static_cast<double>(size) / image.GetHeight());
  // Very thin pictures would round down to a side of 0, which Rescale cannot take: 1000x1 at size
  // 16 keeps a height of 1.
  const int width = std::max(1, static_cast<int>(image.GetWidth() * scale));
  const int height = std::max(1, static_cast<int>(image.GetHeight() * scale));
  image.Rescale(width, height, wxIMAGE_QUALITY_BILINEAR);
  image.Resize(wxSize(size, size), wxPoint((size - width) / 2, (size - height) / 2), 255, 255, 255);
  return wxBitmap(image);
}

wxBitmap ArtBitmap(const wxArtID& id, int size) {
  const wxBitmap art = wxArtProvider::GetBitmap(id, wxART_LIST, wxSize(size, size));
  return SquareBitmap(art.IsOk() ? art.ConvertToImage() : wxImage(), size);
}

// The user's folder when the caller names none: the working folder.
std::string WorkingFolder() {
  std::error_code error;
  // The error_code overload does not throw when the working folder has been removed; the root is
  // used then.
  const fs::path path = fs::current_path(error);
  return error ? std::string("/") : path.string();
}

}  // namespace

FileChooserFrame::FileChooserFrame(CFileDialog& owner, CWnd* parent)
    : CDialog(owner.m_request.templateId, parent), owner_(owner) {
  // File types: "description|patterns|description|patterns||", patterns split at ';'.
  std::vector<std::string> parts;
  std::string filter = owner.m_request.filter;
  // "Text|*.txt;*.log|All|*.*||" gives the parts "Text", "*.txt;*.log", "All", "*.*" and an empty
  // one. The loop below takes them in pairs and stops at an empty description or a part without a
  // partner.
  for (std::size_t start = 0; start < filter.size();) {
    const std::size_t bar = std::min(filter.find('|', start), filter.size());
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
    FileType type{parts[i], {}};
    for (std::size_t start = 0; start <= parts[i + 1].size();) {
      const std::size_t semi = std::min(parts[i + 1].find(';', start), parts[i + 1].size());
      std::string pattern = parts[i + 1].substr(start, semi - start);
      // For a pattern of blanks find_first_not_of returns npos, which erases it all, and the next
      // line drops it.
      pattern.erase(0, pattern.find_first_not_of(' '));
      // fnmatch would demand a dot for "*.*", so it is stored as "*" to match names without an
      // extension too.
      if (!pattern.empty()) type.patterns.push_back(pattern == "*.*" ? "*" : pattern);
      start = semi + 1;
    }
    types_.push_back(type);
  }
  // Matches indexes types_ without a check and the clamp below needs a valid upper bound, so there
  // must be at least one type.
  if (types_.empty()) types_.push_back({std::string(), {"*"}});
  // The request counts from 1. Values out of range move to the nearest type, so 0 selects the
  // first.
  filterIndex_ = std::clamp(owner.m_request.filterIndex - 1, 0, static_cast<int>(types_.size()) - 1);
}

// Calls queued with CallAfter can outlive the frame. They hold their own copy of alive_, so
// clearing the shared flag makes them return without touching the object.
FileChooserFrame::~FileChooserFrame() {
  *alive_ = false;
  if (GetSafeHwnd()) DestroyWindow();
}

// The controls belong to their wx parents, so the raw pointers kept here are valid just as long as
// the dialog.
wxDialog* FileChooserFrame::CreateWxDialog(wxWindow* owner) {
  const CommonDialogRequest& request = owner_.m_request;
  const bool open = request.kind == CommonDialogKind::FileOpen;
  const std::string title = !request.title.empty() ? request.title : open ? "Open" : "Save As";
  auto* dialog = new wxDialog(owner, wxID_ANY, WxFromAnsi(title), wxDefaultPosition, wxDefaultSize,
                              wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  if (request.flags & OFN_ENABLETEMPLATE) {
    wxXmlResource* xrc = owner_.Resources() ? owner_.Resources()->Xrc() : nullptr;
    panel_ = xrc ? xrc->LoadPanel(dialog, std::to_string(request.templateId)) : nullptr;
    // Without its panel the template dialog is not shown: the half-built dialog is destroyed and
    // null returned.
    if (!panel_) {
      dialog->Destroy();
      return nullptr;
    }
    // The standard controls are laid out beside the panel, so the template's own area for them is
    // hidden.
    if (wxWindow* area = panel_->FindWindow(IDC_CHOOSER_AREA)) area->Hide();
  } else {
    // An empty panel stands in when there is no template, so the layout and AttachControls have a
    // panel in both cases.
    panel_ = new wxPanel(dialog, wxID_ANY, wxDefaultPosition, wxSize(0, 0));
  }

  auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
  folderRow->Add(new wxStaticText(dialog, IDC_LOOK_IN_LABEL, "Look &in:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  lookIn_ = new wxChoice(dialog, IDC_LOOK_IN);
  folderRow->Add(lookIn_, 1, wxALIGN_CENTER_VERTICAL);
  auto* up = new wxButton(dialog, wxID_ANY, "Up", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  folderRow->Add(up, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  views_ = new wxChoice(dialog, wxID_ANY);
  for (const char* view : kViewNames) views_->Append(view);
  folderRow->Add(views_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);

  long listStyle = wxLC_LIST | wxBORDER_SUNKEN;
  // wxListCtrl allows multiple selection unless this style is set.
  if (!(request.flags & OFN_ALLOWMULTISELECT)) listStyle |= wxLC_SINGLE_SEL;
  list_ = new wxListCtrl(dialog, IDC_FILE_LIST, wxDefaultPosition, wxSize(420, 260), listStyle);

  auto* fields = new wxFlexGridSizer(3, 6, 6);
  fields->AddGrowableCol(1);
  fields->Add(new wxStaticText(dialog, IDC_FILE_NAME_LABEL, "File &name:"), 0, wxALIGN_CENTER_VERTICAL);
  // Without wxTE_PROCESS_ENTER the control would not send the wxEVT_TEXT_ENTER bound below.
  name_ = new wxTextCtrl(dialog, IDC_FILE_NAME, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  fields->Add(name_, 1, wxEXPAND);
  auto* ok = new wxButton(dialog, IDOK, open ? "&Open" : "&Save");
  ok->SetDefault();
  fields->Add(ok, 0, wxEXPAND);
  fields->Add(new wxStaticText(dialog, IDC_FILE_TYPE_LABEL, open ? "Files of &type:" : "Save as &type:"), 0,
              wxALIGN_CENTER_VERTICAL);
  typeChoice_ = new wxChoice(dialog, IDC_FILE_TYPE);
  for (const FileType& type : types_) typeChoice_->Append(WxFromAnsi(type.description));
  fields->Add(typeChoice_, 1, wxEXPAND);
  fields->Add(new wxButton(dialog, IDCANCEL, "Cancel"), 0, wxEXPAND);

  auto* standard = new wxBoxSizer(wxVERTICAL);
  standard->Add(folderRow, 0, wxEXPAND | wxBOTTOM, 6);
  standard->Add(list_, 1, wxEXPAND | wxBOTTOM, 6);
  standard->Add(fields, 0, wxEXPAND);
  auto* layout = new wxBoxSizer(wxHORIZONTAL);
  layout->Add(standard, 1, wxEXPAND | wxALL, 8);
  layout->Add(panel_, 0, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 8);
  dialog->SetSizerAndFit(layout);

  // The controls' own handlers come before the frame's: they do not pass the events on.
  up->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    FlushSelectionChange();
    // The parent of "/" is "/" itself, so Up at the root just reads the root again.
    OpenFolder(fs::path(folder_).parent_path().string());
  });
  lookIn_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
    FlushSelectionChange();
    OpenFolder(AnsiFromWx(event.GetString()));
  });
  views_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
    // Goes through FileListWnd::WindowProc, which calls SetViewMode, so the control and a view
    // command sent to the list behave alike.
    listWnd_->SendMessage(WM_COMMAND, ID_FILE_VIEW_FIRST + static_cast<unsigned>(event.GetSelection()), 0);
  });
  typeChoice_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
    FlushSelectionChange();
    ChooseFilter(event.GetSelection());
  });
  name_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
  const auto selectionEvent = [this](wxListEvent&) {
    // Changes made by Select and ShowEntries raise these events too; quiet_ filters them out,
    // since what passes here counts as the user's click.
    if (!quiet_) ScheduleSelectionChange(true);
  };
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, selectionEvent);
  list_->Bind(wxEVT_LIST_ITEM_DESELECTED, selectionEvent);
  list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
    // The flush puts the activated file into the name field before the OK below reads it.
    FlushSelectionChange();
    const int index = static_cast<int>(event.GetIndex());
    if (ItemIsFolder(index)) {
      OpenFolder(JoinPath(folder_, ItemName(index)));
    } else {
      SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
  });
  listWnd_ = std::make_unique<FileListWnd>(list_, *this);
  return dialog;
}

// The folder comes from the request, else from the file name's folder part. A relative one is
// taken from the working folder, and one that is no directory is replaced by it.
bool FileChooserFrame::OnInitDialog() {
  const CommonDialogRequest& request = owner_.m_request;
  const PathNameParts parts = SplitPathName(request.fileName);
  std::string folder = !request.folder.empty() ? request.folder : std::string(parts.folder);
  if (!IsAbsolute(folder)) folder = JoinPath(WorkingFolder(), folder);
  std::error_code error;
  if (!fs::is_directory(folder, error)) folder = WorkingFolder();
  folder_ = fs::path(folder).lexically_normal().string();
  // Normalising can leave a trailing slash: "/data/x/.." becomes "/data/". It is cut because
  // JoinPath and GetFilePath add their own.
  if (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  typeChoice_->SetSelection(filterIndex_);
  views_->SetSelection(viewMode_);
  // ChangeValue sets the text without raising a text event, unlike the SetValue in TypeName.
  name_->ChangeValue(WxFromAnsi(std::string(parts.name) + std::string(parts.extension)));
  ReadFolder();
  ShowFolderPath();
  name_->SetFocus();
  owner_.AttachControls(panel_);
  GetWxDialog()->Layout();
  GetWxDialog()->Fit();
  // The caller hears of the chooser once it shows: arranged, its folder, its selection.
  wxTheApp->CallAfter([this, alive = alive_] {
    // The frame may be gone when the loop gets here; the captured copy keeps the flag itself
    // readable.
    if (!*alive) return;
    Notify(CDN_INITDONE);
    if (*alive) Notify(CDN_FOLDERCHANGE);
    // The first selection notice also stands for selections the caller made meanwhile.
    selectionChangePending_ = true;
    // With the pending flag set by hand, the flush sends CDN_SELCHANGE even when nothing is
    // selected.
    if (*alive) FlushSelectionChange();
    // The user starts after the opening notifications, so the caller's handlers have prepared the
    // chooser by then.
    if (*alive && InstalledFileChooserUser()) RunUser(InstalledFileChooserUser());
  });
  return true;
}

// The dialog object exists before and after the modal run, so its presence alone does not mean it
// is open.
bool FileChooserFrame::IsOpen() const {
  const wxDialog* dialog = GetWxDialog();
  return dialog && dialog->IsModal();
}

std::string FileChooserFrame::NameText() const { return name_ ? AnsiFromWx(name_->GetValue()) : std::string(); }

std::string FileChooserFrame::ItemName(int index) const {
  return index >= 0 && index < ItemCount() ? entries_[index].name : std::string();
}

// An index of -1 gives false, so a result of NextSelected can be passed straight in.
bool FileChooserFrame::ItemIsFolder(int index) const { return index >= 0 && index < ItemCount() && entries_[index].folder; }

// Start with -1 to get the first selected row; -1 comes back when there are no more.
int FileChooserFrame::NextSelected(int after) const {
  return static_cast<int>(list_->GetNextItem(after, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

// Ignores ASCII case and returns the first match in sorted order, so with both "README" and
// "readme" present either spelling finds "README".
int FileChooserFrame::FindItem(const std::string& name) const {
  for (int i = 0; i < ItemCount(); ++i) {
    if (AsciiEqualNoCase(entries_[i].name, name)) return i;
  }
  return -1;
}

bool FileChooserFrame::Select(int index, bool select, bool byUser) {
  if (index < 0 || index >= ItemCount()) return false;
  const bool selected = list_->GetItemState(index, wxLIST_STATE_SELECTED) != 0;
  // A row already in the wanted state is a success without a notification.
  if (selected == select) return true;
  // SetItemState raises the list's selection events, whose handler would count the change as a
  // click and overwrite the name field. The change is scheduled by hand below with the caller's
  // byUser instead.
  quiet_ = true;
  list_->SetItemState(index, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
  quiet_ = false;
  ScheduleSelectionChange(byUser);
  return true;
}

void FileChooserFrame::ClearSelection(bool byUser) {
  for (int i = NextSelected(-1); i >= 0; i = NextSelected(i)) Select(i, false, byUser);
}

void FileChooserFrame::EnsureVisible(int index) {
  if (index >= 0 && index < ItemCount()) list_->EnsureVisible(index);
}

// A path that is empty or no directory returns false with the current folder and list untouched. A
// typed wildcard stays in force in the new folder.
bool FileChooserFrame::OpenFolder(const std::string& path) {
  std::error_code error;
  if (path.empty() || !fs::is_directory(path, error)) return false;
  std::string folder = fs::path(path).lexically_normal().string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folder_ = folder;
  ReadFolder();
  ShowFolderPath();
  // Sent after the list is filled, so a handler that queries the chooser sees the new folder and
  // its entries.
  Notify(CDN_FOLDERCHANGE);
  return true;
}

void FileChooserFrame::ChooseFilter(int index) {
  if (index < 0 || index >= static_cast<int>(types_.size())) return;
  filterIndex_ = index;
  typeChoice_->SetSelection(index);
  // Must be cleared before ReadFolder, because Matches prefers the typed pattern to those of the
  // type.
  typedPattern_.clear();
  ReadFolder();
  Notify(CDN_TYPECHANGE);
}

void FileChooserFrame::SetViewMode(int mode) {
  if (mode < 0 || mode >= FILE_VIEW_MODES) return;
  // Set before ShowEntries, which takes the style, icon size and columns from it.
  viewMode_ = mode;
  views_->SetSelection(mode);
  ShowEntries(true);
  // The owner gets the same command id once the view has changed, with the list window as its
  // sender.
  owner_.SendMessage(WM_COMMAND, ID_FILE_VIEW_FIRST + static_cast<unsigned>(mode), reinterpret_cast<LPARAM>(listWnd_.get()));
}

void FileChooserFrame::TypeName(const std::string& text) {
  name_->SetFocus();
  name_->SetValue(WxFromAnsi(text));
}

// Letter case is ignored, so "*.jpg" matches "PHOTO.JPG". A typed pattern replaces those of the
// type rather than adding to them.
bool FileChooserFrame::Matches(const std::string& name) const {
  const auto matches = [&name](const std::string& pattern) {
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
  };
  if (!typedPattern_.empty()) return matches(typedPattern_);
  const std::vector<std::string>& patterns = types_[filterIndex_].patterns;
  return std::any_of(patterns.begin(), patterns.end(), matches);
}

void FileChooserFrame::ReadFolder() {
  entries_.clear();
  std::error_code error;
  // Errors end the loop instead of throwing: an unreadable folder shows as empty, and a failure
  // midway keeps the entries read so far.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden
    std::error_code statError;
    const bool folder = it->is_directory(statError);
    // Folders are kept whatever the pattern, so the user can still move through them.
    if (!folder && !Matches(name)) continue;
    Entry entry{name, folder, 0, 0};
    if (!folder) {
      entry.size = it->file_size(statError);
      // On failure file_size returns the largest value of its type, which would show as a huge
      // file.
      if (statError) entry.size = 0;
    }
    const auto written = it->last_write_time(statError);
    if (!statError) {
      // The file clock may count from another epoch than the system clock, so the time is carried
      // over as a distance from now: a file written 60 seconds before the file clock's now lands
      // 60 seconds before the system clock's.
      entry.modified = std::chrono::system_clock::to_time_t(
          std::chrono::time_point_cast<std::chrono::system_clock::duration>(
              written - fs::file_time_type::clock::now() + std::chrono::system_clock::now()));
    }
    entries_.push_back(entry);
  }
  // Folders come first, then names within each group.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.folder != b.folder ? a.folder : NameLess(a.name, b.name);
  });
  ShowEntries(false);
}

void FileChooserFrame::ShowEntries(bool keepSelection) {
  // A new view of the same entries keeps their selection; a new folder or type starts without.
  std::vector<int> selected;
  if (keepSelection) {
    for (int i = NextSelected(-1); i >= 0; i = NextSelected(i)) selected.push_back(i);
  }
  // Clearing the list and restoring the selection raise list events that are not the user's.
  quiet_ = true;
  list_->Freeze();
  // Removes the columns as well as the rows; the details view adds its columns anew below.
  list_->ClearAll();
  static const long kStyles[FILE_VIEW_MODES] = {wxLC_ICON, wxLC_SMALL_ICON, wxLC_LIST, wxLC_REPORT, wxLC_ICON, wxLC_ICON};
  static const int kIconSizes[FILE_VIEW_MODES] = {32, 16, 16, 16, 96, 48};
  // Swaps just the view bits, so the single-selection style set at creation survives.
  list_->SetWindowStyleFlag((list_->GetWindowStyleFlag() & ~wxLC_MASK_TYPE) | kStyles[viewMode_]);
  const int iconSize = kIconSizes[viewMode_];
  auto* icons = new wxImageList(iconSize, iconSize, false);
  const int folderIcon = icons->Add(ArtBitmap(wxART_FOLDER, iconSize));
  const int fileIcon = icons->Add(ArtBitmap(wxART_NORMAL_FILE, iconSize));
  // The list takes ownership of the image list, so it is not deleted here, and thumbnails can
  // still be added through the pointer. The 16-pixel views use the small list, the others the
  // normal one.
  list_->AssignImageList(icons, iconSize == 16 ? wxIMAGE_LIST_SMALL : wxIMAGE_LIST_NORMAL);
  if (viewMode_ == FILE_VIEW_DETAILS) {
    list_->AppendColumn("Name", wxLIST_FORMAT_LEFT, 220);
    list_->AppendColumn("Size", wxLIST_FORMAT_RIGHT, 90);
    list_->AppendColumn("Type", wxLIST_FORMAT_LEFT, 90);
    list_->AppendColumn("Modified", wxLIST_FORMAT_LEFT, 140);
  }
  for (int i = 0; i < ItemCount(); ++i) {
    const Entry& entry = entries_[i];
    int icon = entry.folder ? folderIcon : fileIcon;
    if (viewMode_ == FILE_VIEW_THUMBNAILS && !entry.folder) {
      wxLogNull quiet;  // a file that is no picture keeps the file icon
      wxImage picture;
      if (picture.LoadFile(WxFromAnsi(JoinPath(folder_, entry.name)))) icon = icons->Add(SquareBitmap(picture, iconSize));
    }
    list_->InsertItem(i, WxFromAnsi(entry.name), icon);
    if (viewMode_ == FILE_VIEW_DETAILS) {
      const std::string extension(SplitPathName(entry.name).extension);
      // Sizes round up to whole kilobytes: 1 byte and 1024 bytes show 1 KB, 1025 bytes show 2 KB,
      // and an empty file 0 KB.
      list_->SetItem(i, 1, entry.folder ? wxString() : wxString::Format("%llu KB", (static_cast<unsigned long long>(entry.size) + 1023) / 1024));
      // The extension carries its dot, which substr(1) drops: "photo.jpg" shows "JPG File".
      list_->SetItem(i, 2, entry.folder ? wxString("Folder") : WxFromAnsi(extension.empty() ? "File" : AsciiUpperCase(extension.substr(1)) + " File"));
      list_->SetItem(i, 3, wxDateTime(entry.modified).Format("%Y-%m-%d %H:%M"));
    }
  }
  // The saved indices still fit because a change of view does not touch entries_.
  for (const int index : selected) list_->SetItemState(index, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  if (!selected.empty()) list_->EnsureVisible(selected.front());
  list_->Thaw();
  quiet_ = false;
}

// Lists the folder and its ancestors, current one first: "/a/b" gives "/a/b", "/a" and "/".
// Picking a row passes its text to OpenFolder.
void FileChooserFrame::ShowFolderPath() {
  lookIn_->Clear();
  for (fs::path path(folder_);; path = path.parent_path()) {
    lookIn_->Append(WxFromAnsi(path.string()));
    // The root is its own parent, so the loop would not end without this test.
    if (path == path.parent_path() || path.string().empty()) break;
  }
  lookIn_->SetSelection(0);
}

void FileChooserFrame::ScheduleSelectionChange(bool byUser) {
  // The caller hears of a run of changes once, when the loop comes back; after a click
  // in the list the name field then shows the files chosen by the run.
  selectionByUser_ = selectionByUser_ || byUser;
  // A call is already queued. The byUser flag was merged above, so one click in a run is enough to
  // fill the name field.
  if (selectionChangePending_) return;
  selectionChangePending_ = true;
  wxTheApp->CallAfter([this, alive = alive_] {
    // Does nothing if an action has flushed the change in the meantime.
    if (*alive) FlushSelectionChange();
  });
}

void FileChooserFrame::FlushSelectionChange() {
  if (!selectionChangePending_) return;
  // Cleared before Notify, so selection changes made by the caller's handler are scheduled as a
  // new notice.
  selectionChangePending_ = false;
  // The name field is updated before the notice, so a handler reading GetSpec sees the new files.
  if (selectionByUser_) NameFromSelection();
  selectionByUser_ = false;
  Notify(CDN_SELCHANGE);
}

void FileChooserFrame::NameFromSelection() {
  std::vector<std::string> files;
  for (int i = NextSelected(-1); i >= 0; i = NextSelected(i)) {
    if (!entries_[i].folder) files.push_back(entries_[i].name);
  }
  // With nothing or just folders selected, the name already in the field stays.
  if (files.empty()) return;
  std::string text = files.size() == 1 ? files[0] : std::string();
  if (files.size() > 1) {
    // Several files are written as "a.jpg" "b.jpg", the form that NamesInField splits again.
    for (const std::string& file : files) text += (text.empty() ? "\"" : " \"") + file + "\"";
  }
  name_->ChangeValue(WxFromAnsi(text));
}

// The note lives on this stack, so a handler may use the pointer just during the call. The result
// is the handler's answer, which ConfirmNames reads for CDN_FILEOK.
LRESULT FileChooserFrame::Notify(std::uint32_t code) {
  OFNOTIFY note{{static_cast<CWnd*>(this), 0, code}, &owner_};
  return owner_.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

std::vector<std::string> FileChooserFrame::NamesInField() const {
  std::string text = NameText();
  // In a field of blanks the search returns npos, so the erase empties it and no names are
  // returned.
  text.erase(0, text.find_first_not_of(" \t"));
  text.erase(text.find_last_not_of(" \t") + 1);
  if (text.empty()) return {};
  // Several names come quoted: "a.jpg" "b.jpg".
  if (!(owner_.m_request.flags & OFN_ALLOWMULTISELECT) || text[0] != '"') return {text};
  std::vector<std::string> names;
  // Takes the text between pairs of quotes and skips what lies between the pairs. A last quote
  // left open takes the rest of the text, so "a.jpg" "b gives a.jpg and b.
  for (std::size_t open = text.find('"'); open != std::string::npos; open = text.find('"', open)) {
    const std::size_t close = text.find('"', open + 1);
    const std::string name = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    if (!name.empty()) names.push_back(name);
    if (close == std::string::npos) break;
    open = close + 1;
  }
  return names;
}

std::string FileChooserFrame::Resolve(const std::string& name) const {
  return IsAbsolute(name) ? name : JoinPath(folder_, name);
}

void FileChooserFrame::OnOK() {
  // A click made just before OK must reach the name field before ConfirmNames reads it.
  FlushSelectionChange();
  ConfirmNames();
}

// Returning without EndDialog keeps the chooser open, which is how wildcards, folders, failed
// checks and refusals all end.
void FileChooserFrame::ConfirmNames() {
  const CommonDialogRequest& request = owner_.m_request;
  const std::vector<std::string> names = NamesInField();
  std::error_code error;
  if (names.empty()) {
    // OK on a lone selected folder opens it.
    const int first = NextSelected(-1);
    // With nothing selected first is -1, which ItemIsFolder answers with false.
    if (ItemIsFolder(first) && NextSelected(first) < 0) OpenFolder(JoinPath(folder_, ItemName(first)));
    return;
  }
  if (names.size() == 1) {
    if (names[0].find_first_of("*?") != std::string::npos) {
      // A wildcard such as "*.png" filters the list instead of naming a file, and no notification
      // is sent for it.
      typedPattern_ = names[0];
      ReadFolder();
      return;
    }
    if (fs::is_directory(Resolve(names[0]), error)) {
      // The field is emptied once the folder is open, so a second OK does not resolve the same
      // name inside it.
      if (OpenFolder(Resolve(names[0]))) name_->ChangeValue(wxString());
      return;
    }
  }
  const bool save = request.kind == CommonDialogKind::FileSave;
  const std::string& caption = GetWindowText();
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    std::string path = Resolve(name);
    // Added before the checks, so they and the overwrite question see the final path: with "txt",
    // "notes" becomes "notes.txt" while "notes.md" stays.
    if (save && !request.defaultExtension.empty() && SplitPathName(path).extension.empty()) {
      path += "." + request.defaultExtension;
    }
    if ((request.flags & OFN_PATHMUSTEXIST) && !fs::is_directory(fs::path(path).parent_path(), error)) {
      ShowMessageBox(this, name + "\nThe folder does not exist.\nCheck the path and try again.", caption, MB_OK | MB_ICONWARNING);
      return;
    }
    if ((request.flags & OFN_FILEMUSTEXIST) && !fs::is_regular_file(path, error)) {
      ShowMessageBox(this, name + "\nFile not found.\nCheck the file name and try again.", caption, MB_OK | MB_ICONWARNING);
      return;
    }
    paths.push_back(path);
  }
  if (save && (request.flags & OFN_OVERWRITEPROMPT) && fs::exists(paths[0], error) &&
      ShowMessageBox(this, paths[0] + " already exists.\nDo you want to replace it?", caption,
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  // Stored before CDN_FILEOK, so the answer is already in place while the caller decides on it.
  owner_.answer_.paths = paths;
  owner_.answer_.filterIndex = FilterIndex();
  if (Notify(CDN_FILEOK) != 0) {
    owner_.answer_.paths.clear();  // refused: the chooser stays open
    return;
  }
  EndDialog(IDOK);
}

// Queues the user rather than calling it directly. The lambda holds a copy, so installing another
// user meanwhile does not affect this run.
void FileChooserFrame::RunUser(const FileChooserUser& user) {
  wxTheApp->CallAfter([this, alive = alive_, user] {
    if (!*alive) return;
    user(owner_);
    // Without input to follow, the modal loop would wait on; cancelling lets RunChooser return.
    if (*alive && IsOpen()) {
      UiTrace("The file chooser's user left it open: cancelled");
      EndDialog(IDCANCEL);
    }
  });
}
