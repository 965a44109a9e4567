#pragma once
// A camera's image filters: the behaviours on its game object that process the rendered picture, kept in
// an opaque list (run after the opaque objects and the skybox) and a regular list (run after everything),
// the two screen-sized textures the camera draws into while filters exist, and the chain that hands each
// filter a source and a destination. Also the blits: a texture drawn into a render texture as a
// full-screen quad with a material.

#include <vector>

namespace Nerra
{
    class Component;
    class Material;
}
class RenderTexture;
class Texture;
struct RenderLoop;
struct Vector2f;

// A pass of a camera's image effects: the owner's callback gets the rendered image and the target.
struct ImageFilter
{
    typedef void (*Callback)(Nerra::Component& owner, RenderTexture* source, RenderTexture* destination);
    Nerra::Component* owner = nullptr;
    Callback callback = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
};

struct ImageFilters
{
    std::vector<ImageFilter> opaque;
    std::vector<ImageFilter> regular;
    RenderTexture* first = nullptr;    // screen-sized, 24-bit depth
    RenderTexture* second = nullptr;   // screen-sized, no depth
    RenderTexture* lastTarget = nullptr;

    bool Empty() const { return opaque.empty() && regular.empty(); }
};

// Into its list after the last entry whose owner comes at or before the new owner on the game object.
void AddImageFilter(ImageFilters& filters, const ImageFilter& filter);
// Every entry of both lists with that owner and callback.
void RemoveImageFilter(ImageFilters& filters, Nerra::Component* owner, ImageFilter::Callback callback);
// The two intermediates for a render; an error once per run of the program when the device cannot have them.
void PrepareImageFilters(ImageFilters& filters, bool needsIntermediate, bool hdr, int samples);
// A screen-sized temporary (24-bit depth or none, the device's default or default HDR format); null when
// none can be made.
RenderTexture* GetImageFilterTexture(bool withDepth, bool hdr, bool linear, int samples);
RenderTexture* GetImageFilterSource(const ImageFilters& filters, bool needsIntermediate, bool renderedDirectly);
// Whether the device can run image filters (non-power-of-two render textures, render textures enabled).
bool CanUseImageFilters();
// The opaque chain (after the opaque phase) or the regular chain (after the camera rendered) into target.
void DoRenderImageFilters(RenderLoop& loop, RenderTexture* target, bool opaqueOnly);
void RunImageFilters(ImageFilters& filters, RenderTexture* finalTarget, bool needsIntermediate, bool opaqueOnly,
    bool renderedDirectly, bool hdr);
// Intermediates still held go back to the pool.
void ReleaseImageFilterTextures(ImageFilters& filters);
// While a filter of a chain runs.
bool IsImageFilterChainRunning();

// Copies source into dest (null: the back buffer) with every pass of "Hidden/BlitCopy".
void BlitTexture(Texture* source, RenderTexture* dest);
// pass -1 draws every pass in order.
void BlitWithMaterial(Texture* source, RenderTexture* dest, Nerra::Material* material, int pass, bool setTarget);
// Every pass, with one texture coordinate set per offset (in texels of the source).
void BlitMultiTap(Texture* source, RenderTexture* dest, Nerra::Material* material, int offsetCount,
    const Vector2f* offsets);
