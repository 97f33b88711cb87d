// What the static part of the Visual C++ runtime would give a DLL that imports
// everything else from msvcrt.dll: linked into every DLL of the cross build.
// msvcrt.dll exports neither the nothrow allocation functions nor the vtable
// that RTTI descriptors point at.
#include <stdlib.h>

#include <new>

// The compiler references it from any object that uses floating point.
extern "C" int _fltused = 0;

const std::nothrow_t std::nothrow{};

void *operator new(size_t size, const std::nothrow_t &) noexcept { return malloc(size ? size : 1); }
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return malloc(size ? size : 1); }
void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { free(p); }

// A noexcept function that would let an exception out ends here.
extern "C" void __std_terminate() { abort(); }

// The vtable of std::type_info, which every RTTI type descriptor points at.
// msvcrt's __RTDynamicCast compares descriptors by their decorated names and
// never calls through it; the one slot (the deleting destructor) is never
// reached, as descriptors are never deleted.
namespace {
void __cdecl TypeInfoDeletingDestructor() { abort(); }
}  // namespace
extern "C" const void *const zelmar_type_info_vftable[1] = {reinterpret_cast<const void *>(&TypeInfoDeletingDestructor)};
// The C name is decorated with an underscore on x86 only.
#if defined(_M_X64)
#pragma comment(linker, "/alternatename:??_7type_info@@6B@=zelmar_type_info_vftable")
#else
#pragma comment(linker, "/alternatename:??_7type_info@@6B@=_zelmar_type_info_vftable")
#endif
