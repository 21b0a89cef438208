#pragma once
// An action that loads or saves a data buffer on the task thread. Its first
// update pushes a file task; when the task has been published on the main
// thread, the script's callback gets the buffer, and the action stops (raising
// EVENT_STOP) at its next update.

#include <cstdint>
#include <memory>
#include <string>

#include "core/CountedObject.h"
#include "sim/DIVAAction.h"
#include "util/TaskWorkerThread.h"

class DIVADataBuffer;
class LockedByteBuffer;

// What a task calls when it is published on the main thread.
class TaskCallback {
public:
    virtual ~TaskCallback() = default;
    virtual void Call(WorkerTask& task) = 0;
};

// Calls a member function of a counted object. The target is held until the
// task is gone, so a target that everything else let go of while the task
// ran is still there when the task publishes.
template <class T, class Task>
class MemberCallback final : public TaskCallback {
public:
    using Function = void (T::*)(Task& task);

    MemberCallback(T* target, Function function) : target_(target), function_(function) {}
    void Call(WorkerTask& task) override { (target_.Get()->*function_)(static_cast<Task&>(task)); }

private:
    StrongRef<T> target_;
    Function function_;
};

// A task that calls its callback, if any, when published, and then frees
// itself.
class CallbackTask : public WorkerTask {
public:
    explicit CallbackTask(TaskWorkerThread& thread) : thread_(thread) {}

    void SetCallback(std::unique_ptr<TaskCallback> callback) { callback_ = std::move(callback); }
    // Hands the task to its thread, which owns it from then on.
    void Push() { thread_.PushTask(this); }
    void Publish() override;

protected:
    TaskWorkerThread& Thread() const { return thread_; }

private:
    TaskWorkerThread& thread_;
    std::unique_ptr<TaskCallback> callback_;
};

// Loads or saves a buffer, which its owner keeps alive until the task is gone.
class FileIoTask final : public CallbackTask {
public:
    enum : uint32_t { MODE_NONE = 0, MODE_LOAD = 1, MODE_SAVE = 2 };

    FileIoTask(TaskWorkerThread& thread, std::string fileName, LockedByteBuffer* buffer, uint32_t mode);

    void Execute() override;

private:
    std::string fileName_;
    LockedByteBuffer* buffer_;
    uint32_t mode_;
};

class DIVADataIOAction : public DIVAAction {
    DIVA_FACTORY_CLASS(DIVADataIOAction)

    enum : uint32_t {
        STATE_IDLE = 0,
        STATE_LOAD_REQUESTED = 1,
        STATE_SAVE_REQUESTED = 2,
        STATE_TASK_RUNNING = 3,
        STATE_DONE = 4,
    };

    DIVADataIOAction();
    ~DIVADataIOAction() override;

    // A new action for a load or a save of the buffer, bound to a userdata
    // (pushed on the view), attached to the action root and unpaused.
    static DIVADataIOAction* Start(LuaStackView& view, DIVADataBuffer* buffer, const char* fileName,
                                   uint32_t request);

    // Only while idle: keeps the name and holds the buffer.
    void SetRequest(const char* fileName, DIVADataBuffer* buffer);
    void OnUpdate(float step) override;
    bool IsDone() override { return state == STATE_DONE; }
    void StartTask();
    void OnTaskComplete(FileIoTask& task);

    void RegisterScriptMethods(LuaStackView& view) override;

    static int setCallback(lua_State* L);

    uint32_t state = STATE_IDLE;

private:
    std::string fileName_;
    DIVADataBuffer* buffer_ = nullptr;  // held
    int32_t callbackId_ = kNoValue;
};
