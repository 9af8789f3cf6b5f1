// Dialog data exchange: DoDataExchange moves values between members and controls, in
// the order it names them. Reading (save and validate) stops at the first field that
// fails: its box is shown, the focus goes back to it, and later members keep their
// values.
#pragma once

#include <string>


class CDialog;

// Thrown through DoDataExchange when a field fails; UpdateData catches it.
struct DataExchangeFailure {};

class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, bool saveAndValidate)
      : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

  // The control the following checks refer to (set by each DDX call).
  void PrepareCtrl(int id) { m_idLastControl = id; }
  // Shows `message`, puts the focus on the last control and throws.
  [[noreturn]] void Fail(const std::string& message);

  CDialog* m_pDlgWnd;
  bool m_bSaveAndValidate;
  int m_idLastControl = 0;
};

class CWnd;

// Puts the dialog's control `id` under `control` (SubclassDlgItem) the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Text fields, whole and decimal numbers.
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, unsigned& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
// Check boxes: 0 clear, 1 checked, 2 indeterminate (three-state boxes).
void DDX_Check(CDataExchange* dx, int id, int& value);
// A group of radio buttons starting with `id` (consecutive ids): the index of the
// checked one, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
// The selected index of a combo box, choice or list box (-1 for none).
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& value);
// A slider's position.
void DDX_Slider(CDataExchange* dx, int id, int& value);

// Range checks after the DDX of the same field (only while reading).
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
void DDV_MinMaxFloat(CDataExchange* dx, float value, float minimum, float maximum);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minimum, double maximum);
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count);
