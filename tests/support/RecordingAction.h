#pragma once
// An action for tests of the action tree: it appends (name, manager pass,
// step) to a shared journal at every OnUpdate, counts its notifications, and
// runs a test's hook inside its update. It stays running until told otherwise
// (then it is done like a plain action: when it has no children).

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/CountedObject.h"
#include "sim/DIVAAction.h"
#include "sim/DIVAActionMgr.h"

struct UpdateRecord {
    std::string name;
    int32_t pass;
    float step;

    bool operator==(const UpdateRecord& other) const
    {
        return name == other.name && pass == other.pass && step == other.step;
    }
};

inline std::ostream& operator<<(std::ostream& out, const UpdateRecord& record)
{
    return out << "{" << record.name << ", pass " << record.pass << ", step " << record.step << "}";
}

class RecordingAction : public DIVAAction {
public:
    RecordingAction(std::string name, std::vector<UpdateRecord>& journal) : name_(std::move(name)), journal_(journal) {}

    // A new action held by the returned reference.
    static StrongRef<RecordingAction> Make(std::string name, std::vector<UpdateRecord>& journal)
    {
        return StrongRef<RecordingAction>(new RecordingAction(std::move(name), journal));
    }

    void OnUpdate(float step) override
    {
        journal_.push_back({name_, Registry<DIVAActionMgr>()->pass, step});
        if (onUpdate)
            onUpdate(step);
    }
    void OnUnblock() override
    {
        ++unblockNotifications;
        DIVAAction::OnUnblock();
    }
    void OnStart() override { ++starts; }
    void OnStop() override
    {
        ++stops;
        DIVAAction::OnStop();
    }
    bool IsDone() override { return !keepRunning && DIVAAction::IsDone(); }
    const char* GetDebugName() override { return name_.c_str(); }

    std::function<void(float step)> onUpdate;
    bool keepRunning = true;
    int unblockNotifications = 0;
    int starts = 0;
    int stops = 0;

private:
    std::string name_;
    std::vector<UpdateRecord>& journal_;
};
