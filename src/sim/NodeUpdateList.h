#pragma once
// The nodes to update in the next pass, every source ahead of its
// dependants. The list is intrusive (through the nodes' previous and next
// fields) and holds a strong reference on each node from insertion to
// removal, so scripts may drop a listed node while the pass runs.

#include "core/GlobalsRegistry.h"

class DIVANode;

class NodeUpdateList : public RegistrySingleton<NodeUpdateList> {
public:
    NodeUpdateList() = default;
    ~NodeUpdateList() override;

    void Append(DIVANode* node);
    void InsertBefore(DIVANode* anchor, DIVANode* node);
    void InsertAfter(DIVANode* anchor, DIVANode* node);
    void Remove(DIVANode* node);
    // Removes `node` and puts it right after `anchor`, holding it throughout.
    void MoveAfter(DIVANode* anchor, DIVANode* node);

    // Updates every scheduled node in list order, including the dependants
    // appended behind it meanwhile, then empties the list.
    void UpdatePass();

    DIVANode* First() const { return first_; }
    DIVANode* Last() const { return last_; }

private:
    void Link(DIVANode* previous, DIVANode* node, DIVANode* next);
    // Every node Idle and released, the list empty.
    void Empty();

    DIVANode* first_ = nullptr;
    DIVANode* last_ = nullptr;
};
