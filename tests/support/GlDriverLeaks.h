#pragma once
// Mesa's software rasteriser leaks small blocks in frame-buffer blits, draws
// and clears, allocated from its JIT-compiled code: no frame names a library
// that a suppression file could match. After this call those three entry
// points run with leak detection off. Call it after the entry points are
// loaded.

void IgnoreGlDriverLeaks();
