// A library for the loader tests: one exported function with a known answer.
extern "C" __attribute__((visibility("default"))) int VxqTestAnswer() { return 42; }
