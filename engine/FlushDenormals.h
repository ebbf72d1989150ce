#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace hushnow {

// Treats denormal numbers as zero, in and out, for the life of the object,
// then puts the thread's floating-point mode back. A decaying envelope or
// glide would otherwise crawl through the denormal range, where every
// operation costs a hundred times more, on a real-time thread.
class FlushDenormals {
public:
#if defined(__SSE__)
    FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | flushToZero | denormalsAreZero); }
    ~FlushDenormals() { _mm_setcsr(saved_); }
#else
    FlushDenormals() = default;
#endif
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
#if defined(__SSE__)
    static constexpr unsigned flushToZero = 0x8000;
    static constexpr unsigned denormalsAreZero = 0x0040;
    unsigned saved_;
#endif
};

}  // namespace hushnow
