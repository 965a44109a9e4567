#pragma once
// The animation bindings of renderers: curves that swap the material of a slot ("m_Materials.Array.data[N]",
// custom type 21) and curves that animate a material property per renderer ("material._Name" or
// "material._Name.r", custom type 22) through the renderer's own property block. Registered for the
// Renderer class, so every renderer gets them.

#include "Runtime/Animation/GenericAnimationBindingCache.h"

class RendererAnimationBinding : public IAnimationBinding
{
public:
    static constexpr int kCustomType = 21;

    float GetFloat(const BoundProperty& bound) const override;
    void SetFloat(const BoundProperty& bound, float value) const override;
    void SetReference(const BoundProperty& bound, int instanceID) const override;
    int GetReference(const BoundProperty& bound) const override;
    bool MatchAttribute(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    int Bind(Object& target, const GenericBinding& binding, BoundProperty& bound) const override;
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    static constexpr int kCustomType = 22;

    // The custom index word: property (name hash before Bind, id after) in bits 0-27, component in bits
    // 28-29, kind in bits 30-31.
    enum Kind
    {
        kVector = 0,
        kColor = 1,
        kFloat = 2,
    };
    static constexpr uint32_t kPropertyMask = 0x0FFFFFFFu;

    float GetFloat(const BoundProperty& bound) const override;
    void SetFloat(const BoundProperty& bound, float value) const override;
    void SetReference(const BoundProperty& bound, int instanceID) const override;
    int GetReference(const BoundProperty& bound) const override;
    bool MatchAttribute(const std::string& attribute, bool isReferenceCurve, GenericBinding& binding) const override;
    int Bind(Object& target, const GenericBinding& binding, BoundProperty& bound) const override;
};

// Made with the binding cache: the one instance of each, registered for the Renderer class and freed.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
