// An authoring file that reaches the window toolkit directly instead of through ui/.
#include <wx/combobox.h>
