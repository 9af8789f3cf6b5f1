// The program VXQVorlex.
#include "app/view_app.h"

namespace {
CViewApp theApp;
}  // namespace

int main(int argc, char** argv) { return theApp.Main(argc, argv); }
