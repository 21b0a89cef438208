#pragma once
// The base of everything a render table can draw: layers, props, render
// targets, render groups, post-process passes and shadow maps.

#include "core/ScriptBinding.h"
#include "core/ScriptRef.h"

class RenderItem : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "RenderItem";

    RenderItem();

    // Draws the item into the device's current target.
    virtual void Render() = 0;

protected:
    // Marks the item as being rendered for its lifetime; Entered() is false
    // when it already was, so an item reached again inside its own walk (it
    // contains itself) is skipped instead of walked for ever.
    class RenderScope {
    public:
        explicit RenderScope(RenderItem& item) : item_(item), entered_(!item.rendering_) { item_.rendering_ = true; }
        ~RenderScope()
        {
            if (entered_)
                item_.rendering_ = false;
        }
        RenderScope(const RenderScope&) = delete;
        RenderScope& operator=(const RenderScope&) = delete;
        bool Entered() const { return entered_; }

    private:
        RenderItem& item_;
        bool entered_;
    };

private:
    bool rendering_ = false;
};

// The render table a render target or group walks: any script value, held
// strongly; only a table draws anything.
class ItemRenderTable {
public:
    // The value at `index`; nil clears it.
    void Set(LuaStackView& view, int index);
    // The value, or nil.
    void Push(LuaStackView& view);
    bool IsSet() const { return ref_.IsSet(); }
    // Walks it with the render manager's walker.
    void Walk();

private:
    ScriptRef ref_;
};
