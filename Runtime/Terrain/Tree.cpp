/*
 * Sums the wind sources' force over a tree's bounds and hands it to the tree's renderer as a
 * shader property. InitializeClass ties UpdateWind to the will-render message, so the value is
 * worked out anew whenever that message arrives.
 */
#include "Runtime/Terrain/Tree.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Misc/Wind.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/WindSources.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Tree, "Tree")

namespace
{
    int s_WindProperty = -1;
}

void Tree::InitializeClass()
{
    s_WindProperty = InternPropertyName("_Wind");
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnWillRenderObject, &MemberMessageHandler<Tree, &Tree::UpdateWind>,
        MessageIdentifier::kNoParameter);
}

void Tree::UpdateWind(MessageData& data)
{
    (void)data;
    Nerra::GameObject* object = GetGameObjectPtr();
    if (object == nullptr)
        return;
    auto* renderer = static_cast<MeshRenderer*>(object->GetComponentExact(ClassID::MeshRenderer));
    if (renderer == nullptr)
        return;
    const Vector4f wind = ComputeWindForceSum(GetWindSourceList(), renderer->GetWorldAABB());
    Vector3f local(wind.x, wind.y, wind.z);
    // Only the direction is turned into local space; wind.w is passed on unchanged. Without a
    // Transform the world direction is used.
    if (auto* transform = static_cast<Transform*>(object->GetComponentExact(ClassID::Transform)))
        local = transform->InverseTransformDirection(local);
    MaterialPropertyBlock& block = renderer->GetOrCreateCustomProperties();
    // The block is kept between calls, so it is emptied before the new vector is added.
    block.Clear();
    const float value[4] = { local.x, local.y, local.z, wind.w };
    if (s_WindProperty == -1)
        s_WindProperty = InternPropertyName("_Wind");
    block.AddVector(s_WindProperty, value);
    // Comes last, because the hash has to cover the vector just added.
    renderer->ComputeCustomPropertiesHash();
}
