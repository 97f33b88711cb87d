// Included before every source of the cross build (-include).
//
// Wine's winnt.h defines some interlocked and pointer helpers inline for
// i386 (and x86_64) that clang already provides as builtins on every Microsoft target;
// renaming Wine's definitions keeps both without a clash (the code calls
// only the builtins).
#pragma once
#define _InterlockedAnd64 zelmar_wine_InterlockedAnd64
#define _InterlockedCompareExchangePointer zelmar_wine_InterlockedCompareExchangePointer
#define _InterlockedExchangeAdd64 zelmar_wine_InterlockedExchangeAdd64
#define _InterlockedExchangePointer zelmar_wine_InterlockedExchangePointer
#define _InterlockedIncrement64 zelmar_wine_InterlockedIncrement64
#define _InterlockedDecrement64 zelmar_wine_InterlockedDecrement64
#define _InterlockedOr64 zelmar_wine_InterlockedOr64
#define _InterlockedXor64 zelmar_wine_InterlockedXor64
#define _InterlockedCompareExchange128 zelmar_wine_InterlockedCompareExchange128
