/*
 * Lets an object-reference curve drive the sprite of a SpriteRenderer. MatchAttribute accepts the
 * single supported path, Bind reports ClassID::Sprite, and the reference pair converts between
 * instance IDs and the renderer's current sprite. With just one property to address, attribute and
 * customIndex stay 0 and are not read here.
 */
#include "Runtime/Animation/SpriteRendererAnimationBinding.h"

#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"

namespace
{
    // The cast is unchecked and relies on registration under ClassID::SpriteRenderer.
    SpriteRenderer& TargetRenderer(const BoundCurve& bound) { return *static_cast<SpriteRenderer*>(bound.targetObject); }

    SpriteRendererAnimationBinding* s_Binding = nullptr;
}

float SpriteRendererAnimationBinding::GetFloat(const BoundCurve&) const
{
    return 0.0f;
}

void SpriteRendererAnimationBinding::SetFloat(const BoundCurve&, float) const {}

void SpriteRendererAnimationBinding::SetReference(const BoundCurve& bound, int instanceID) const
{
    TargetRenderer(bound).SetSprite(PPtr<Sprite>(instanceID));
}

int SpriteRendererAnimationBinding::GetReference(const BoundCurve& bound) const
{
    return TargetRenderer(bound).GetSprite().GetInstanceID();
}

bool SpriteRendererAnimationBinding::MatchAttribute(const std::string& attribute, bool isReferenceCurve,
                                                    GenericBinding& binding) const
{
    // A float curve on the same path is refused, because SetFloat ignores its value.
    if (attribute != "m_Sprite" || !isReferenceCurve)
        return false;
    binding.attribute = 0;
    return true;
}

int SpriteRendererAnimationBinding::Bind(Object&, const GenericBinding&, BoundCurve& bound) const
{
    bound.customIndex = 0;
    return ClassID::Sprite;
}

void RegisterSpriteRendererAnimationBinding()
{
    if (s_Binding == nullptr)
        s_Binding = new SpriteRendererAnimationBinding;
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->RegisterIAnimationBinding(ClassID::SpriteRenderer, SpriteRendererAnimationBinding::kCustomType, s_Binding);
}

void UnregisterSpriteRendererAnimationBinding()
{
    // The cache holds the raw pointer passed at registration, so it must let go before the delete.
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->UnregisterIAnimationBinding(ClassID::SpriteRenderer, SpriteRendererAnimationBinding::kCustomType);
    delete s_Binding;
    s_Binding = nullptr;
}
