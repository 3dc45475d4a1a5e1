#include "platform/vectorunit.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>

namespace cpu {

namespace {

struct Features {
    bool avx = false;
    bool xinuse = false; // XGETBV reports the components in use (ECX = 1)
    Features()
    {
        unsigned a, b, c, d;
        if (!__get_cpuid(1, &a, &b, &c, &d))
            return;
        const bool osxsave = c & bit_OSXSAVE;
        if (!osxsave || !(c & bit_AVX))
            return;
        // The operating system saves the AVX state (XCR0 bits 1 and 2).
        unsigned lo, hi;
        asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        avx = (lo & 6) == 6;
        if (avx && __get_cpuid_count(0xd, 1, &a, &b, &c, &d))
            xinuse = a & (1u << 2);
    }
};

const Features &features()
{
    static const Features f;
    return f;
}

// Written as plain instructions in functions built without AVX: the compiler adds no clearing
// of its own around them. Run only where the processor has AVX.
inline void zeroUpper() { asm volatile("vzeroupper"); }

__attribute__((noinline)) void setUpper() { asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0"); }

}

void settleVectorUnit()
{
    if (features().avx)
        zeroUpper();
}

bool vectorUpperInUse()
{
    if (!features().xinuse)
        return false;
    unsigned lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return lo & (1u << 2);
}

void dirtyVectorUnit()
{
    if (features().avx)
        setUpper();
}

}

#else

namespace cpu {
void settleVectorUnit() {}
bool vectorUpperInUse() { return false; }
void dirtyVectorUnit() {}
}

#endif
