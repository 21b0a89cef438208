#pragma once
// Mesa's software rasteriser leaks small blocks in frame-buffer blits, draws
// and clears, allocated from its JIT-compiled code: no frame names a library
// that a suppression file could match. This wraps those entry points of the
// loaded GL table so that the driver's own calls run with leak detection off.

void IgnoreGlDriverLeaks();
