#pragma once
// The animation binding of sprite renderers: object-reference curves of "m_Sprite" swap the sprite
// (custom type 23, registered for the SpriteRenderer class).

#include "Runtime/Animation/GenericAnimationBindingCache.h"

class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    static constexpr int kCustomType = 23;

    float GetFloat(const BoundCurve& bound) const override;
    void SetFloat(const BoundCurve& bound, float value) const override;
    void SetReference(const BoundCurve& bound, int instanceID) const override;
    int GetReference(const BoundCurve& bound) const override;
    bool MatchAttribute(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    int Bind(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
};

// Made with the binding cache: the one instance, registered for the SpriteRenderer class and freed.
void RegisterSpriteRendererAnimationBinding();
void UnregisterSpriteRendererAnimationBinding();
