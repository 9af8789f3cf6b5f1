// OSMesa keeps the framebuffers it makes for each pixel format for the life of the
// process and never frees them; the leak checker is told so, and reports everything else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }
