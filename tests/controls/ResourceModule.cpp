// A module that carries nothing but (perhaps) an embedded resource section:
// the tests find its load base, which is its HINSTANCE, through this symbol.
extern "C" __attribute__((visibility("default"))) int controls_module_marker = 1;
