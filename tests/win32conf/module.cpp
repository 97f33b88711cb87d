// A module that carries nothing but (perhaps) its resources.
#ifdef _WIN32
#define WIN32CONF_EXPORT __declspec(dllexport)
#else
#define WIN32CONF_EXPORT __attribute__((visibility("default")))
#endif
extern "C" {
WIN32CONF_EXPORT int win32conf_module_marker = 1;
}
