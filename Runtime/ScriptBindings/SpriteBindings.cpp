// NerraEngine.Sprite: its rectangles and texture; NerraEngine.SpriteRenderer: its sprite and tint.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // These two lines supply the raising conversions for both classes served here.
    NERRA_BINDING_CONVERSIONS(Sprite, Sprite)
    NERRA_BINDING_CONVERSIONS(SpriteRenderer, SpriteRenderer)

    // Tightly packed sprites have no texture rectangle: raises and answers false.
    bool CheckRectanglePacked(const Sprite& sprite, const char* what)
    {
        // The texture-rectangle bindings share this test. It returns false with an exception
        // already raised, so a caller just leaves with its neutral result.
        if (!sprite.GetRenderData().IsTightlyPacked())
            return true;
        // The property name fills the message: "TextureRect" gives "Sprite is not
        // rectangle-packed. TextureRect is invalid."
        RaiseNerraException("Sprite is not rectangle-packed. %s is invalid.", what);
        return false;
    }

    Rectf Sprite_get_rect(MonoObject* self)
    {
        Sprite* sprite = ManagedWrapperToSpriteOrRaise(self);
        // This rectangle comes from the sprite itself and not from its render data, so no packing
        // test is needed and tightly packed sprites answer too.
        return sprite ? sprite->GetRect() : Rectf();
    }

    MonoObject* Sprite_get_texture(MonoObject* self)
    {
        Sprite* sprite = ManagedWrapperToSpriteOrRaise(self);
        // The texture is held as a reference in the render data; the cast resolves it before the
        // wrapper is fetched.
        return sprite ? GetOrCreateManagedWrapper(static_cast<Texture2D*>(sprite->GetRenderData().texture)) : nullptr;
    }

    Rectf Sprite_get_textureRect(MonoObject* self)
    {
        Sprite* sprite = ManagedWrapperToSpriteOrRaise(self);
        // The order matters: the null test must come first because the packing test dereferences
        // the sprite. Short-circuiting also keeps a failed conversion from raising a second
        // exception.
        if (sprite == nullptr || !CheckRectanglePacked(*sprite, "TextureRect"))
            return Rectf();
        return sprite->GetRenderData().textureRect;
    }

    void Sprite_Internal_GetTextureRectOffset(MonoObject* self, Vector2f* output)
    {
        Sprite* sprite = ManagedWrapperToSpriteOrRaise(self);
        // On either failure the function leaves before the write, so *output keeps the caller's
        // value.
        if (sprite == nullptr || !CheckRectanglePacked(*sprite, "TextureRectOffset"))
            return;
        *output = sprite->GetRenderData().textureRectOffset;
    }

    void SpriteRenderer_SetSprite_INTERNAL(MonoObject* self, MonoObject* sprite)
    {
        // The renderer receives a PPtr, not a raw Sprite pointer, and the sprite argument goes
        // through the non-raising conversion.
        if (SpriteRenderer* renderer = ManagedWrapperToSpriteRendererOrRaise(self))
            renderer->SetSprite(ManagedWrapperToPPtr<Sprite>(sprite));
    }

    void SpriteRenderer_INTERNAL_get_color(MonoObject* self, ColorRGBAf* color)
    {
        // The tint is written as float channels through the caller's pointer, and not at all when
        // self fails to convert.
        if (SpriteRenderer* renderer = ManagedWrapperToSpriteRendererOrRaise(self))
            *color = renderer->GetColor();
    }

    void SpriteRenderer_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* color)
    {
        // The colour is passed on without clamping here, and the pointer must be valid because it
        // is dereferenced directly.
        if (SpriteRenderer* renderer = ManagedWrapperToSpriteRendererOrRaise(self))
            renderer->SetColor(*color);
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Sprite::get_rect", Sprite_get_rect),
        NERRA_INTERNAL_CALL("NerraEngine.Sprite::get_texture", Sprite_get_texture),
        NERRA_INTERNAL_CALL("NerraEngine.Sprite::get_textureRect", Sprite_get_textureRect),
        NERRA_INTERNAL_CALL("NerraEngine.Sprite::Internal_GetTextureRectOffset", Sprite_Internal_GetTextureRectOffset),
        NERRA_INTERNAL_CALL("NerraEngine.SpriteRenderer::SetSprite_INTERNAL", SpriteRenderer_SetSprite_INTERNAL),
        NERRA_INTERNAL_CALL("NerraEngine.SpriteRenderer::INTERNAL_get_color", SpriteRenderer_INTERNAL_get_color),
        NERRA_INTERNAL_CALL("NerraEngine.SpriteRenderer::INTERNAL_set_color", SpriteRenderer_INTERNAL_set_color),
    };
}

NERRA_INTERNAL_CALL_TABLE(kSpriteBindings, kCalls);
