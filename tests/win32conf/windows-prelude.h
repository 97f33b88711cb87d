// Forced first in the Windows build: Wine's winnt.h defines these inline for
// i386, and clang has them as builtins for every MS target; renaming Wine's
// copies avoids the clash.
#define _InterlockedCompareExchange64 wine_InterlockedCompareExchange64
#define _InterlockedExchange64 wine_InterlockedExchange64
#define _InterlockedExchangeAdd64 wine_InterlockedExchangeAdd64
#define _InterlockedIncrement64 wine_InterlockedIncrement64
#define _InterlockedDecrement64 wine_InterlockedDecrement64
#define _InterlockedOr64 wine_InterlockedOr64
#define _InterlockedAnd64 wine_InterlockedAnd64
#define _InterlockedXor64 wine_InterlockedXor64
#define _InterlockedExchangePointer wine_InterlockedExchangePointer
#define _InterlockedCompareExchangePointer wine_InterlockedCompareExchangePointer
