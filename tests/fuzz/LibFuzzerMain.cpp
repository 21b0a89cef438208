// The libFuzzer entry of one target's binary; CMake names the target.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTarget* const target = FindFuzzTarget(CORVANTA_FUZZ_TARGET_NAME);
    FuzzExpect(target != nullptr, "the binary's target is not registered");
    target->run(data, size);
    FinishFuzzRun();
    return 0;
}
