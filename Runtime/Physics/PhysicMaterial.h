#pragma once
// The asset that gives 3D colliders their friction and bounce: it owns one kit material in the main
// scene, whose index the colliders give their shapes.

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"

class PhysicMaterial : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::PhysicMaterial;
    // Below this length the anisotropy direction switches anisotropic friction off.
    static constexpr float kMinAnisotropyLength = 0.1f;

    explicit PhysicMaterial(MemoryLabel label);
    ~PhysicMaterial() override;

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    // Creates the kit material, or reloads it in place.
    void AwakeAfterLoad(int awakeMode) override;
    // Releases the kit material; answers true.
    bool ReleaseNativeResources();
    // Copies this material's kit values into the main scene's material 0.
    void ApplyToDefaultMaterial();

    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // The kit's index of the owned material; -1 until it is first made.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    NxMaterial* GetKitMaterial() const { return m_KitMaterial; }
    // Set by the physics manager when it replaces the main scene.
    void SetKitMaterial(NxMaterial* material, int index)
    {
        m_KitMaterial = material;
        m_MaterialIndex = index;
    }

    Vector3f frictionDirection2;
    int frictionCombine;
    int bounceCombine;
    float dynamicFriction;
    float staticFriction;
    float bounciness;
    float dynamicFriction2;
    float staticFriction2;

private:
    int m_MaterialIndex;
    NxMaterial* m_KitMaterial;
};

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(dynamicFriction, "dynamicFriction", 0x800);
        transfer.Transfer(staticFriction, "staticFriction", 0x800);
        transfer.Transfer(bounciness, "bounciness", 0x800);
        transfer.Transfer(frictionCombine, "frictionCombine");
        transfer.Transfer(bounceCombine, "bounceCombine");
        transfer.Transfer(frictionDirection2, "frictionDirection2");
        transfer.Transfer(dynamicFriction2, "dynamicFriction2");
        transfer.Transfer(staticFriction2, "staticFriction2");
    }
}
