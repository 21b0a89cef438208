/*
 * Keeps a list that registration objects append to during static initialisation. FuzzTargets
 * returns a name-sorted copy; FindFuzzTarget searches the unsorted list by exact name, so with
 * duplicate names the first registered wins.
 */
#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstring>

namespace {

// Filled by static initialisers, so reached through a function.
std::vector<const FuzzTarget*>& Registered()
{
    static std::vector<const FuzzTarget*> targets;
    return targets;
}

}  // namespace

FuzzTargetRegistration::FuzzTargetRegistration(const FuzzTarget& target)
{
    Registered().push_back(&target);
}

std::vector<const FuzzTarget*> FuzzTargets()
{
    std::vector<const FuzzTarget*> targets = Registered();
    std::sort(targets.begin(), targets.end(),
              [](const FuzzTarget* a, const FuzzTarget* b) { return std::strcmp(a->name, b->name) < 0; });
    return targets;
}

const FuzzTarget* FindFuzzTarget(const std::string& name)
{
    for (const FuzzTarget* target : Registered()) {
        if (name == target->name)
            return target;
    }
    return nullptr;
}
