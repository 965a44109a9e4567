#pragma once
// A component a tree object carries beside its mesh renderer: before the renderer is drawn for a camera it
// feeds the wind at the renderer's bounds, in the tree's local space, into the renderer's "_Wind".

#include "Runtime/BaseClasses/Component.h"

struct MessageData;

class Tree : public Nerra::Component
{
public:
    static constexpr int kClassID = ClassID::Tree;

    explicit Tree(MemoryLabel label) : Nerra::Component(label) {}

    int GetClassID() const override { return kClassID; }
    uint32_t GetSupportedMessages() override { return 16; }

    // Registers the "OnWillRenderObject" handler.
    static void InitializeClass();
    static void CleanupClass() {}

    // The handler: nothing without a MeshRenderer (exact class).
    void UpdateWind(MessageData& data);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Nerra::Component::Transfer(transfer);
    }
    NERRA_DECLARE_OBJECT_TRANSFERS
};
