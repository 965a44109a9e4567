#pragma once
// Says which mesh a game object shows and hands it to the game object's MeshRenderer whenever it
// changes, after loading and whenever a component is added.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;
struct MessageData;

class MeshFilter : public Nerra::Component
{
public:
    static constexpr int kClassID = ClassID::MeshFilter;

    explicit MeshFilter(MemoryLabel label) : Nerra::Component(label) {}

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;

    static void InitializeClass();
    static void CleanupClass();

    void SetSharedMesh(PPtr<Mesh> mesh);
    void SetSharedMesh(Mesh* mesh);
    PPtr<Mesh> GetSharedMeshPPtr() const { return m_Mesh; }
    // The filter's own copy of its mesh (a new empty mesh when it has none), stored back as its mesh.
    Mesh* GetInstantiatedMesh();
    void AssignMeshToRenderer();
    void OnDidAddComponent(MessageData& data);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Nerra::Component::Transfer(transfer);
        transfer.Transfer(m_Mesh, "m_Mesh", 2048);
    }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    PPtr<Mesh> m_Mesh;
};
