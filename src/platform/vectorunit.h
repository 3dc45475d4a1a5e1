// Keeps the processor's vector unit in the state plain SSE code runs fast in.
//
// Some library code (seen in Qt's type registry) uses the 256-bit AVX registers and returns
// without clearing their upper halves. On Intel processors every later SSE instruction then
// carries a dependency on those halves, and the database engine, built for plain SSE2, runs at
// little more than half its speed until something clears them; on processors with AVX-512
// the C library's own string functions never do. Clearing them is one instruction.
#pragma once

namespace cpu {

// Clears the upper halves of the AVX registers (nothing on processors without AVX). Safe at
// any call boundary: no caller keeps a value in them across a call.
void settleVectorUnit();

// Whether the upper halves are in use right now; false where the processor cannot tell.
bool vectorUpperInUse();

// Sets the upper halves in use, as the code described above leaves them (tests).
void dirtyVectorUnit();

}
