// A picture page: a scene table whose only content is one picture, shown by a picture
// button that fills the view.
#pragma once

class CDskTbl;
class CImageBuf;

// Initialises `table` with one material holding the picture's pixels (and, for one byte
// per pixel, its palette). False when the picture does not fit a material or memory is
// short.
bool BuildPicturePage(const CImageBuf& picture, CDskTbl& table);
