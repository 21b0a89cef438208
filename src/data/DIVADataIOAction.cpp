/*
 * Loads or saves a data buffer off the main thread. Start creates an action, holds the buffer,
 * sets a request state and attaches the action. Its next OnUpdate pushes a FileIoTask whose
 * callback keeps the action alive. The worker thread runs Execute, and Publish on the main thread
 * calls OnTaskComplete, which hands the buffer to the script callback and marks the action done;
 * the update after that detaches it.
 */
#include "data/DIVADataIOAction.h"

#include "sim/DIVAActionMgr.h"
#include "data/DIVADataBuffer.h"
#include "sim/DIVASim.h"
#include "util/LockedByteBuffer.h"
#include "vfs/BufferFiles.h"

void CallbackTask::Publish()
{
    if (callback_)
        callback_->Call(*this);
    // Publish is the task's last step: deleting itself also frees the callback and its strong
    // reference to the target.
    delete this;
}

FileIoTask::FileIoTask(TaskWorkerThread& thread, std::string fileName, LockedByteBuffer* buffer, uint32_t mode)
    : CallbackTask(thread), fileName_(std::move(fileName)), buffer_(buffer), mode_(mode)
{
}

// The outcome shows only in the buffer's bytes (or the file). A wait for a
// buffer that the main thread keeps locked is given up once the thread is
// being stopped: the main thread is then joining it, and would never unlock.
void FileIoTask::Execute()
{
    // The helpers poll this while waiting for the buffer's lock, so the wait ends once the thread
    // is asked to stop.
    const auto stopping = [this] { return Thread().StopRequested(); };
    if (buffer_ && mode_ == MODE_LOAD)
        LoadBufferFile(*buffer_, fileName_.c_str(), stopping);
    else if (buffer_ && mode_ == MODE_SAVE)
        SaveBufferFile(*buffer_, fileName_.c_str(), stopping);
    // Any other mode, or a null buffer, does nothing and only resets the mode.
    mode_ = MODE_NONE;
}

DIVADataIOAction::DIVADataIOAction()
{
    DeclareTypeRecord<DIVADataIOAction, DIVAAction>(this);
}

DIVADataIOAction::~DIVADataIOAction()
{
    // Releases the hold taken in SetRequest.
    ReleaseHeldObject(buffer_);
}

DIVADataIOAction* DIVADataIOAction::Start(LuaStackView& view, DIVADataBuffer* buffer, const char* fileName,
                                          uint32_t request)
{
    auto* action = new DIVADataIOAction;
    // The pushed userdata is what StartAsync returns to the script.
    action->PushSelf(view);
    action->SetRequest(fileName, buffer);
    // The state is set only after SetRequest, because SetRequest works only while the action is
    // idle.
    action->state = request;
    action->Attach(Registry<DIVAActionMgr>()->GetOrCreateRoot());
    action->SetPaused(false);
    return action;
}

void DIVADataIOAction::SetRequest(const char* fileName, DIVADataBuffer* buffer)
{
    if (state != STATE_IDLE)
        return;
    fileName_ = fileName ? fileName : "";
    // Passing the same buffer again changes nothing. A different one is held before the old one is
    // released.
    if (buffer != buffer_) {
        HoldObject(buffer);
        ReleaseHeldObject(buffer_);
        buffer_ = buffer;
    }
}

void DIVADataIOAction::OnUpdate(float)
{
    switch (state) {
    case STATE_LOAD_REQUESTED:
    case STATE_SAVE_REQUESTED:
        StartTask();
        break;
    case STATE_DONE:
        // Detaching ends the action, one update after OnTaskComplete.
        Attach(nullptr);
        SetPaused(false);
        break;
    default:
        break;
    }
}

void DIVADataIOAction::StartTask()
{
    uint32_t mode = state == STATE_LOAD_REQUESTED ? FileIoTask::MODE_LOAD : FileIoTask::MODE_SAVE;
    auto* task = new FileIoTask(Registry<DIVASim>()->TaskThread(), fileName_, buffer_, mode);
    task->SetCallback(std::make_unique<MemberCallback<DIVADataIOAction, FileIoTask>>(
        this, &DIVADataIOAction::OnTaskComplete));
    // The state moves on before the push, so later updates do not start a second task.
    state = STATE_TASK_RUNNING;
    task->Push();
}

// An action whose Lua side was collected while the task ran has lost its
// callback with it: it only finishes.
void DIVADataIOAction::OnTaskComplete(FileIoTask&)
{
    // The script callback runs only when one was set and the script runtime still exists.
    if (callbackId_ != kNoValue && RegistryHas<ScriptRuntime>()) {
        ScopedLuaStackView view = MainStackView();
        if (PushKeptValue(view, callbackId_) && lua_isfunction(view.State(), -1)) {
            view.PushObject(buffer_);
            view.CallWithTraceback(1, 0);
        }
    }
    // The action finishes whether or not a callback ran.
    state = STATE_DONE;
}

void DIVADataIOAction::RegisterScriptMethods(LuaStackView& view)
{
    DIVAAction::RegisterScriptMethods(view);
    lua_pushcfunction(view.State(), &DIVADataIOAction::setCallback);
    lua_setfield(view.State(), -2, "setCallback");
}

int DIVADataIOAction::setCallback(lua_State* L)
{
    LuaStackView view(L);
    if (DIVADataIOAction* self = ScriptSelf<DIVADataIOAction>(view, "UF"))
        self->KeepValue(view, 2, self->callbackId_);
    return 0;
}
