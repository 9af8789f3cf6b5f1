/*
 * Composes the page of a saved object as one string and writes it in a single step. saveHTML picks
 * a page builder by g_settings.saveFormat and hands it the base name and title; sizes, the panel
 * switch and the alternate format come from g_settings, the background and page colour from
 * g_vorlex. Builders whose page needs a viewer copy it into the folder while composing, so the
 * copying is done before the page is written. A file name goes through UrlSegment first, then
 * HtmlText or ScriptString for the spot it lands in.
 */
#include "authoring/web_page.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "base/trace.h"
#include "authoring/file_copy.h"
#include "authoring/my_message_box.h"
#include "authoring/output_settings.h"
#include "authoring/page_escape.h"
#include "authoring/path_functions.h"
#include "authoring/plugin_state.h"
#include "authoring/vxq_main.h"
#include "imaging/image/image_buf.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "platform/replacing_file.h"
#include "vxq/bus_status.h"

namespace {

// These names serve both as the files to copy and as the references in the page, so the two stay
// in step.
constexpr const char* kJavaViewer = "VXQview.jar";
constexpr const char* kScriptViewer = "VXQview.js";
constexpr const char* kPanelPicture = "panel.jpg";
constexpr const char* kSliderPicture = "slider.jpg";
// The applet with its control panel.
constexpr int kAppletPanelWidth = 504;
constexpr int kAppletPanelHeight = 304;
constexpr const char* kNavigateHint = "\n<b>use mouse or arrow keys to navigate!</b>";

// Outside addresses of the players the fallbacks point to: profile settings, empty
// unless set (an empty address leaves its attribute or link out).
std::string Address(const char* key) { return ProfileGetString("Settings", key, ""); }

// A link to a download page titled `title`, or the title alone without an address.
std::string Link(const std::string& address, const char* title) {
  // `title` goes in unescaped, so pass fixed words as the callers here do.
  if (address.empty()) return title;
  return "<a href='" + HtmlText(address) + "'>" + title + "</a>";
}

std::string Number(int value) { return std::to_string(value); }

// The JavaScript viewer over the strip `name`.jpg at width x height.
std::string ScriptViewer(int width, int height, const std::string& name) {
  // The name is coded as a URL before it is quoted for the script, because the browser undoes the
  // quoting first. The page also needs ScriptHead, and saveJS run for its folder, since the script
  // is loaded by its bare file name.
  return "<script>createVorlex(" + Number(width) + "," + Number(height) + ",'" +
         ScriptString(UrlSegment(name + ".jpg")) + "')</script>";
}

std::string ScriptHead() { return "<head>\n<script src='" + std::string(kScriptViewer) + "'></script>\n</head>\n"; }

// A bordered one-cell table of width x height around `content`.
std::string FallbackTable(int width, int height, const std::string& content) {
  return "<table border=1 width=" + Number(width) + " height=" + Number(height) + ">\n <tr><td align=center>\n" +
         content + "\n </td></tr>\n</table>\n";
}

// The fallback of the QuickTime and Java pages by the alternate format.
std::string Fallback(int alternate, int width, int height, const std::string& name, const std::string& link) {
  // Values other than 1 to 3 give an empty string, not an empty table. For 3 the caller must have
  // run saveJS and put ScriptHead into the page, as the script viewer is used here without either.
  switch (alternate) {
    case 1: return FallbackTable(width, height, "To view this content please install " + link);
    case 2:
      return FallbackTable(width, height,
                           "<img src='" + HtmlText(UrlSegment(name + ".jpg")) + "'><br>For best quality please install " + link);
    case 3:
      return FallbackTable(width, height, ScriptViewer(width, height, name) + "<br>for best quality please install " +
                                              link + "<br><b>use mouse or arrow keys to navigate!</b>");
    default: return {};
  }
}

std::string StripPage(const std::string& folder, const std::string& name, const std::string& title, int frames) {
  const int width = g_settings.outputWidth, height = g_settings.outputHeight;
  // With one frame or none there is nothing to turn, so the page is a plain picture and no viewer
  // is copied.
  if (frames <= 1) {
    return "<html>\n<body>\n\n<h1><center>" + HtmlText(title) + "</center></h1>\n<p><hr></p>\n\n<center>\n<img src='" +
           HtmlText(UrlSegment(name + ".jpg")) + "'>\n</center>\n\n<p><hr></p>\n</body>\n</html>\n";
  }
  saveJS(folder);
  const bool panel = g_settings.savePanel != 0;
  std::string page = "<html>\n" + ScriptHead() + "<body>\n\n<center>\n";
  if (!panel) page += "<h1>" + HtmlText(title) + "</h1>\n";
  page += "<p><hr></p>\n\n<table>\n <td>\n";
  // createVorlex is called in two forms: with the panel it gets the two panel pictures, the strip
  // and the title, without it the width, height and strip. That is why the title is a heading only
  // without the panel.
  if (panel) {
    page += "  <script>createVorlex('" + std::string(kPanelPicture) + "','" + kSliderPicture + "','" +
            ScriptString(UrlSegment(name + ".jpg")) + "','" + ScriptString(title) + "')</script>\n";
  } else {
    page += "  " + ScriptViewer(width, height, name) + "\n";
  }
  if (g_settings.alterFormat > 0) page += "  <noscript>To view this content, JavaScript must be enabled.</noscript>\n";
  page += " </td>\n</table>\n" + std::string(panel ? "" : kNavigateHint) + "\n</center>\n\n<p><hr></p>\n</body>\n</html>\n";
  return page;
}

std::string QuickTimePage(const std::string& folder, const std::string& name, const std::string& title) {
  const int width = g_settings.outputWidth, height = g_settings.outputHeight;
  const int alternate = g_settings.alterFormat;
  const std::string size = "width=" + Number(width) + " height=" + Number(height);
  const std::string movie = HtmlText(UrlSegment(name + ".mov"));
  const std::string codebase = Address("PlayerCodebase"), download = Address("PlayerDownload");
  std::string page = "<html>\n";
  if (alternate == 3) {
    saveJS(folder);
    page += ScriptHead();
  }
  page += "<body>\n\n<h1><center>" + HtmlText(title) + "</center></h1>\n<p><hr></p>\n\n<center>\n";
  // The object element serves Internet Explorer; the conditional comments hide the embed element
  // from it, while other browsers read that one. The fallback sits inside both, to show where the
  // player is missing.
  page += "<object classid='clsid:02BF25D5-8C17-4B23-BC80-D3488ABDDC6B' " + size;
  if (!codebase.empty()) page += " codebase='" + HtmlText(codebase) + "'";
  page += ">\n  <param name='src' value='" + movie + "'>\n  <param name='autoplay' value='true'>\n" +
          "  <param name='controller' value='true'>\n<!--[if !IE]>-->\n  <embed " + size + " src='" + movie +
          "' type='video/quicktime' autoplay='true' controller='true'";
  if (!download.empty()) page += " pluginspage='" + HtmlText(download) + "'";
  page += ">\n  <noembed>\n<!--<![endif]-->\n";
  page += Fallback(alternate, width, height, name, Link(download, "Quick Time"));
  page += " </noembed></embed>\n</object>\n\n</center>\n\n<p><hr></p>\n</body>\n</html>\n";
  return page;
}

std::string MediaPlayerPage(const std::string& name, const std::string& title) {
  int width = g_settings.outputWidth, height = g_settings.outputHeight;
  // Works on the local copies, so `size` must be built after it.
  ComputeOutputSize(width, height);
  const std::string size = "width=" + Number(width) + " height=" + Number(height);
  // Dragging takes the place of playing: auto start and the controls are off, and a mouse move
  // with a button held sets the position from the pointer's x. With a duration of 8 seconds and a
  // source 400 wide, x = 100 gives 8*100/400 = 2 seconds. The script's `for` must match the
  // object's id, and SendMouseMoveEvents must be true for the event to arrive.
  return "<html>\n<head>\n<script for='MediaPlayer' event='MouseMove(button,s,x,y)'>\n"
         " if (duration && button) currentPosition = duration*x/ImageSourceWidth;\n</script>\n</head>\n"
         "<body>\n\n<h1><center>" + HtmlText(title) + "</center></h1>\n<p><hr></p>\n\n<center>\n"
         "<object id='MediaPlayer' classid='CLSID:22D6f312-B0F6-11D0-94AB-0080C74C7E95' "
         "type='application/x-oleobject' " + size + ">\n"
         "  <param name='FileName' value='" + HtmlText(UrlSegment(name + ".avi")) + "'>\n"
         "  <param name='SendMouseMoveEvents' value='true'>\n  <param name='AutoStart' value='false'>\n"
         "  <param name='CurrentPosition' value='0'>\n  <param name='ShowControls' value='false'>\n"
         "</object>\n\n</center>\n\n<p><hr></p>\n</body>\n</html>\n";
}

// Copies `from` to `to` with the trace line; a missing source or an unwritable
// destination shows its box unless quiet.
bool CopyFile(const std::string& from, const std::string& to, bool quiet) {
  TraceMessage("copy file '%s' <--- '%s'\n", to.c_str(), from.c_str());
  // The paths are compared as text. Without this a file already in place would be copied onto
  // itself.
  if (to == from) return true;
  switch (CopyDataFile(from, to)) {
    case CopyResult::kCopied: return true;
    case CopyResult::kNoSource:
      if (!quiet) MyMessageBox(kBoxOk, "Error", "Can't find file %s", from.c_str());
      return false;
    case CopyResult::kNoDestination:
      if (!quiet) MyMessageBox(kBoxOk, "Error", "Can't write file %s", to.c_str());
      return false;
    // An empty source fails without a box, even when not quiet.
    case CopyResult::kEmptySource: return false;
  }
  return false;
}

// Places the background picture into the output folder (copied, or converted to JPEG)
// under a name that no file of this save has; its file name, or "" when it cannot be placed.
std::string PlaceBackground(const std::string& folder, const std::string& name) {
  const std::string& background = g_vorlex.backgroundFile;
  const std::string ext = PathExtUpper(background);
  // These kinds are copied and keep their own extension; others are converted, so "sky.bmp"
  // becomes "sky.jpg".
  const bool copied = ext == ".JPG" || ext == ".JPEG" || ext == ".GIF";
  std::string placed = PathBaseName(background) + (copied ? PathExt(background) : std::string(".jpg"));
  // The save writes name.* and the page: a background of such a name takes a prefix.
  if (PathBaseName(placed) == name || PathBaseName(placed) == "preview") placed = "background-" + placed;
  if (copied) return CopyFile(background, folder + placed, false) ? placed : std::string();
  CImageBuf picture;
  if (!picture.LoadFromFile(background.c_str())) return {};
  picture.quality = g_settings.jpegQuality;
  return picture.SaveToFile((folder + placed).c_str()) ? placed : std::string();
}

std::string AppletPage(const std::string& folder, const std::string& name, const std::string& title) {
  saveJAR(folder);
  const bool panel = g_settings.savePanel != 0;
  const int alternate = g_settings.alterFormat;
  // The panel has a fixed size, which the fallback table below takes too; the output size counts
  // only without it.
  const int width = panel ? kAppletPanelWidth : g_settings.outputWidth;
  const int height = panel ? kAppletPanelHeight : g_settings.outputHeight;
  // The name comes back changed when it would clash with the save's own files, and empty on
  // failure, which leaves the background parameter out.
  const std::string background = g_vorlex.backgroundFile.empty() ? std::string() : PlaceBackground(folder, name);
  std::string page = "<html>\n";
  if (alternate == 3) {
    saveJS(folder);
    page += ScriptHead();
  }
  page += "<body>\n\n";
  if (!panel) page += "<h1><center>" + HtmlText(title) + "</center></h1>\n";
  page += "<p><hr></p>\n\n<center>\n\n<applet width=" + Number(width) + " height=" + Number(height) +
          " code='VXQview.class'>\n  <param name=archive value='" + std::string(kJavaViewer) + "'>\n" +
          "  <param name=data    value='" + HtmlText(UrlSegment(name + ".vxq")) + "'>\n";
  if (panel) page += "  <param name=panel   value=1>\n  <param name=title   value='" + HtmlText(title) + "'>\n";
  const color c = g_vorlex.pageColour;
  // Packs the components as RRGGBB: red 255, green 128 and blue 0 give FF8000.
  const unsigned colour = unsigned(c.r) << 16 | unsigned(c.g) << 8 | unsigned(c.b);
  // No colour is written for black or while a panorama is set.
  if (g_vorlex.panoramaFile.empty() && colour != 0) {
    char line[64];
    std::snprintf(line, sizeof line, "  <param name=backcolor  value=#%06X>\n", colour);
    page += line;
  }
  if (!background.empty()) page += "  <param name=background value='" + HtmlText(UrlSegment(background)) + "' >\n";
  page += Fallback(alternate, width, height, name, Link(Address("JavaDownload"), "Java"));
  page += "</applet>\n\n";
  if (!panel) page += "<br><b>use mouse or arrow keys to navigate!</b>\n\n";
  page += "</center>\n\n<p><hr></p>\n</body></html>\n";
  return page;
}

// Copies one viewer file from the program folder into `folder`, and the panel pictures
// while the panel is on.
void CopyViewer(const std::string& folder, const char* viewer) {
  // The results of the copies are dropped: when one fails, the others are still tried and the page
  // is still written.
  const std::string program = ProgramFolder();
  CopyToFolder(folder, program, viewer, false);
  if (g_settings.savePanel) {
    CopyToFolder(folder, program, kPanelPicture, false);
    CopyToFolder(folder, program, kSliderPicture, false);
  }
}

}  // namespace

int CopyToFolder(const std::string& destination, const std::string& source, const std::string& name, bool quiet) {
  // Folder and name are joined as they stand, so both folders must end in their separator.
  return CopyFile(source + name, destination + name, quiet) ? 1 : 0;
}

int saveJAR(const std::string& folder) {
  // saveJS has no such check, because the pages of formats 0, 1 and 2 can all hold the script
  // viewer.
  if (g_settings.saveFormat != 0) return 0;
  TraceMessage("saveJAR\n");
  CopyViewer(folder, kJavaViewer);
  return 0;
}

int saveJS(const std::string& folder) {
  TraceMessage("saveJS\n");
  CopyViewer(folder, kScriptViewer);
  return 0;
}

std::string PageTitle(const std::string& file) {
  if (PathExtUpper(file) == ".VXP") return PathBaseName(file);
  std::string folder = PathFolder(file);
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\' || folder.back() == ':')) folder.pop_back();
  // A single letter, as left from "C:\", or nothing means the root. The added dot stands in for an
  // extension, so a folder "shoes.v2" keeps its whole name.
  if (folder.size() >= 2) return PathBaseName(folder + ".");
  const std::size_t hash = file.find('#');
  if (hash == std::string::npos) return PathBaseName(file);
  // Steps back over the digits before '#': in "shoe01#36.jpg" the '#' is at 6, cut ends at 4 and
  // the title is "shoe".
  std::size_t cut = hash;
  while (cut > 0 && std::isdigit(static_cast<unsigned char>(file[cut - 1]))) --cut;
  return PathBaseName(file.substr(0, cut));
}

int CVXQmain::saveHTML(const char* path, int preview) {
  const std::string folder = PathFolder(path), name = PathBaseName(path);
  // A preview changes the page's file name only; the pictures and movies it refers to keep the
  // base name of `path`.
  const std::string pageFile = folder + (preview ? std::string("preview") : name) + ".html";
  const std::string title = PageTitle(currentFile);
  TraceMessage("saveHTML %s\n", pageFile.c_str());
  std::string page;
  switch (g_settings.saveFormat) {
    case 1: page = QuickTimePage(folder, name, title); break;
    case 2: {
      // Alternate 2 forces a single frame, so StripPage writes the still picture whatever the
      // series' length.
      const int frames = g_settings.alterFormat == 2 ? 1 : static_cast<int>(images.size());
      page = StripPage(folder, name, title, frames);
      break;
    }
    case 3: page = MediaPlayerPage(name, title); break;
    default: page = AppletPage(folder, name, title); break;
  }
  // Files the builders have copied stay in the folder when this write fails.
  if (!ReplacingFile::WriteWhole(pageFile, page.data(), page.size())) {
    return MyMessageBox(BUS_E_WRITE, "WARNING", "Can't make file %s", pageFile.c_str());
  }
  return 0;
}
