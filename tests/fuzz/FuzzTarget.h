#pragma once
// A fuzz target: one reader of outside bytes, fed an input through the entry
// point the engine uses, and the seed inputs the project's own generators
// make for it. Each target file registers itself with CORVANTA_FUZZ_TARGET;
// the replay driver and the seed writer link every target, a libFuzzer
// binary exactly one.
//
// A run must free everything it made and leave no state behind that changes
// what the next run does, beyond what the shared engine context keeps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FuzzBytes = std::vector<uint8_t>;

struct FuzzSeed {
    std::string name;
    FuzzBytes bytes;
};

struct FuzzTarget {
    const char* name;
    void (*run)(const uint8_t* data, size_t size);
    std::vector<FuzzSeed> (*seeds)();
};

// Every registered target, in name order.
std::vector<const FuzzTarget*> FuzzTargets();
// Null when no target has the name.
const FuzzTarget* FindFuzzTarget(const std::string& name);

struct FuzzTargetRegistration {
    explicit FuzzTargetRegistration(const FuzzTarget& target);
};

#define CORVANTA_FUZZ_TARGET(id, run, seeds)                      \
    namespace {                                                  \
    const FuzzTarget id##FuzzTarget{#id, run, seeds};            \
    const FuzzTargetRegistration id##FuzzRegistration(id##FuzzTarget); \
    }
