#pragma once
// The animation binding of blend-shape weights: curves named "blendShape." + a channel name on a skinned
// mesh renderer (custom type 20) read and write that channel's weight; the serialized property they stand
// for is "m_BlendShapeWeights.Array.data[N]". The attribute word is the CRC-32 of the channel name, the
// bound record's index word the channel.

#include "Runtime/Animation/GenericAnimationBindingCache.h"

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    static constexpr int kCustomType = 20;

    float GetFloat(const BoundCurve& bound) const override;
    void SetFloat(const BoundCurve& bound, float value) const override;
    void SetReference(const BoundCurve& bound, int instanceID) const override;
    int GetReference(const BoundCurve& bound) const override;
    bool MatchAttribute(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    int Bind(Object& target, const GenericBinding& binding, BoundCurve& bound) const override;
    void PropertyPathToAttribute(Object& target, const std::string& path, std::string& attribute) const override;
    void AttributeToPropertyPath(const BoundCurve& bound, std::string& path) const override;
};

// Made with the binding cache: the one instance, registered for the SkinnedMeshRenderer class and freed.
void RegisterBlendshapePropertyBinding();
void UnregisterBlendshapePropertyBinding();
