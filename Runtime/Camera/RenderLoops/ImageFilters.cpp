/*
 * Runs a camera's image filters as chains of full-screen passes, one after the opaque objects and
 * one at the end, and supplies the blits that filters draw with. PrepareImageFilters takes two
 * pooled textures, DoRenderImageFilters picks or fills the source and hands over to
 * RunImageFilters, which calls each filter with a source and a destination. The opaque chain has
 * to run before the regular one, because the regular chain gives both textures back to the pool.
 * While a chain runs, s_Chain tells ActivateDestination where it started and where it ends.
 */
#include "Runtime/Camera/RenderLoops/ImageFilters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Lighting/RenderLoopCamera.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ImmediateGLES2.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    const char* const kBlitCopyShaderName = "Hidden/BlitCopy";
    // Looked up at each use: a restart of the shader system (CleanupGlobals) gives names new ids.
    int MainTexName() { return InternPropertyName("_MainTex"); }
    int BlurOffsetsName() { return InternPropertyName("_BlurOffsets"); }

    // The state of the running chain; saved and restored around each chain so that chains nest.
    struct ChainState
    {
        bool inProgress = false;
        RenderTexture* first = nullptr;
        RenderTexture* finalDestination = nullptr;
    };
    ChainState s_Chain;

    bool s_ReportedUnsupported = false;

    // Its position among its game object's components; -1 when it has none.
    int ComponentPosition(const Nerra::Component* component)
    {
        // The index is only comparable between components of one game object; AddImageFilter uses
        // it to keep filters in component order.
        const Nerra::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            return -1;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (gameObject->GetComponentPtrAtIndex(i) == component)
                return i;
        }
        return -1;
    }

    // Owner and callback together identify a filter, so one component may register several
    // callbacks and each is tracked alone.
    bool IsRegistered(const std::vector<ImageFilter>& list, const ImageFilter& filter)
    {
        return std::any_of(list.begin(), list.end(), [&](const ImageFilter& entry) {
            return entry.owner == filter.owner && entry.callback == filter.callback;
        });
    }

    bool IsIntermediate(const ImageFilters& filters, const RenderTexture* texture)
    {
        return texture != nullptr && (texture == filters.first || texture == filters.second);
    }

    // Takes the pointer by reference and nulls it, so a second call on the same variable does
    // nothing. Other pointers to the texture are not touched; a caller that also holds it in a
    // filters slot must clear that slot itself.
    void Release(RenderTexture*& texture)
    {
        if (texture != nullptr)
        {
            if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
                pool->ReleaseTemporary(texture);
        }
        texture = nullptr;
    }

    // Makes the destination the target for a filter: a null destination is the back buffer; the chain's
    // final destination of the chain's first texture's size draws with that texture's depth.
    void ActivateDestination(RenderTexture* destination)
    {
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        RenderTexture* target = RenderTexture::EnsureCreated(destination);
        if (target == nullptr)
        {
            RenderTexture::SetActive(nullptr);
            return;
        }
        RenderTexture* first = RenderTexture::EnsureCreated(s_Chain.first);
        Nerra::RenderSurfaceBase* color = target->GetColorSurfaceHandle();
        Nerra::RenderSurfaceBase* depth = target->GetDepthSurfaceHandle();
        // The second intermediate texture is made without depth, yet a filter at the end of the
        // opaque chain may test against the scene. Borrowing is limited to equal sizes, since
        // color and depth are bound together as one target.
        if (target == s_Chain.finalDestination && first != nullptr && first != target &&
            first->GetWidth() == target->GetWidth() && first->GetHeight() == target->GetHeight())
            depth = first->GetDepthSurfaceHandle();
        RenderTexture::SetActiveTargets(1, &color, depth, target, 0, -1, 0);
        // The filter draws the whole destination: what it held need not be kept.
        if (color != nullptr && !color->backBuffer)
            device.DiscardContents(color);
        // The camera's own depth must survive the filter, as later drawing may still test against
        // it. A target texture's depth surface takes precedence over the camera's separate one.
        Nerra::RenderSurfaceBase* cameraDepth = nullptr;
        if (RenderLoopCamera* camera = GetCurrentRenderLoopCamera())
        {
            cameraDepth = camera->GetTargetDepthSurface();
            if (RenderTexture* cameraTarget = camera->GetTargetTexture())
                cameraDepth = cameraTarget->GetDepthSurfaceHandle();
        }
        if (depth != nullptr && depth != cameraDepth && !depth->backBuffer)
            device.DiscardContents(depth);
    }

    Nerra::Material* BlitCopyMaterial()
    {
        // Kept across calls, so the shader is looked up by name only when there is no usable
        // material. A null result makes BlitTexture draw nothing.
        static PPtr<Nerra::Material> material;
        if (Nerra::Material* made = material)
        {
            if (Shader* shader = made->GetShaderPPtr(); shader != nullptr)
                return made;
            // Its shader went away: made again from the one the name finds now.
            DestroyObjectChecked(made);
            material = PPtr<Nerra::Material>();
        }
        const ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(kBlitCopyShaderName) : nullptr;
        if (shader == nullptr)
            return nullptr;
        Nerra::Material* made = Nerra::Material::CreateMaterial(shader, 13);
        material = made;
        return made;
    }

    // A device frame for the blit when none is running.
    struct BlitFrame
    {
        // Only the scope that found no running frame begins one, and only that scope ends it; a
        // blit from inside a frame leaves the frame open.
        explicit BlitFrame(Nerra::GfxDevice& gfx) : device(gfx), begun(!gfx.IsInsideFrame())
        {
            if (begun)
                device.BeginFrame();
        }
        ~BlitFrame()
        {
            if (begun)
                device.EndFrame();
        }
        Nerra::GfxDevice& device;
        bool begun;
    };

    // The target of a blit: dest when asked or when the active target is anti-aliased (resolved first).
    void SetBlitTarget(RenderTexture* dest, bool setTarget)
    {
        RenderTexture* active = RenderTexture::GetActive();
        const bool antiAliased = active != nullptr && active->GetAntiAliasing() > 1;
        // Without a request to set the target, the quad goes to whatever is active and dest is
        // ignored, unless the active target is anti-aliased.
        if (!antiAliased && !setTarget)
            return;
        RenderTexture::SetActive(dest, 0, -1, antiAliased ? RenderTexture::kForceResolve : 0);
        RenderTexture::SetSRGBWrite(dest);
    }

    // Corners in order around the unit square; each pair serves as vertex position and, before
    // flipping and offsets, as texture coordinate.
    const float kCorners[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };

    void DrawQuad(Nerra::GfxDevice& device, bool flipped, int offsetCount, const Vector2f* offsets,
        const Texture* source)
    {
        const float texelX = source != nullptr ? source->GetTexelSizeX() : 0.0f;
        const float texelY = source != nullptr ? source->GetTexelSizeY() : 0.0f;
        device.ImmediateBegin(Nerra::kPrimitiveQuads);
        device.ImmediateColor(1, 1, 1, 1);
        for (const auto& corner : kCorners)
        {
            const float u = corner[0];
            const float v = flipped ? 1.0f - corner[1] : corner[1];
            // Without offsets, one coordinate goes to all units. With offsets, unit i gets the
            // corner shifted by offset i in texels: offset x 2 on a 256 wide source adds 2/256 to
            // u.
            if (offsetCount <= 0)
                device.ImmediateTexCoordAll(u, v, 0.0f);
            for (int i = 0; i < offsetCount; ++i)
            {
                // A flipped source has a negative texelY, so negating y cancels that sign: offset
                // 2 with texelY -1/256 gives -2 * -1/256 = +2/256, the same shift in v as for an
                // unflipped source.
                const float dy = flipped ? -offsets[i].y : offsets[i].y;
                device.ImmediateTexCoord(i, u + offsets[i].x * texelX, v + dy * texelY, 0.0f);
            }
            device.ImmediateVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmediateEnd();
    }

    void Blit(Texture* source, RenderTexture* dest, Nerra::Material& material, int pass, bool setTarget,
        int offsetCount, const Vector2f* offsets)
    {
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        // Declared before the matrix scope, so on every return the matrices are restored first and
        // the frame ends after that.
        BlitFrame frame(device);
        SetBlitTarget(dest, setTarget);
        bool flipped = false;
        if (source != nullptr)
        {
            if (material.HasProperty(MainTexName()))
                material.SetTexture(MainTexName(), source);
            // A negative vertical texel size marks a source stored upside down; the quad's v is
            // then mirrored.
            flipped = source->GetTexelSizeY() < 0.0f;
        }
        DeviceMatrixScope saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        const int passCount = material.GetPassCount();
        // With three passes, -1 draws passes 0, 1 and 2, and 1 draws only pass 1, while 3 and -2
        // are rejected.
        if (pass >= passCount || pass < -1)
        {
            ErrorString("Invalid pass number for Graphics.Blit");
            return;
        }
        const int begin = pass == -1 ? 0 : pass;
        const int end = pass == -1 ? passCount : pass + 1;
        for (int p = begin; p < end; ++p)
        {
            // Only the first offset travels in the color, with the flip flag as 1 or 0 in its last
            // component. It is set ahead of SetPass so that the pass is applied with the new
            // value.
            if (offsetCount > 0)
                material.SetColor(BlurOffsetsName(), ColorRGBAf(offsets[0].x, offsets[0].y, 0.0f, flipped ? 1.0f : 0.0f));
            if (material.SetPass(p) == nullptr)
                continue;
            DrawQuad(device, flipped, offsetCount, offsets, source);
        }
    }
}

bool CanUseImageFilters()
{
    return Nerra::GetGraphicsCaps().npotRenderTextureSupport > Nerra::kNPOTNone && RenderTexture::IsEnabled();
}

bool IsImageFilterChainRunning()
{
    return s_Chain.inProgress;
}

// Inserts behind the last entry whose component position is not greater. With positions 0, 2, 2 in
// the list, a new 1 lands at index 1 and a new 2 at the end, so filters of equal position keep the
// order they were added in. Duplicates are not rejected.
void AddImageFilter(ImageFilters& filters, const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.afterOpaque ? filters.opaque : filters.regular;
    const int position = ComponentPosition(filter.owner);
    auto at = list.begin();
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (ComponentPosition(it->owner) <= position)
            at = it + 1;
    }
    list.insert(at, filter);
}

// Searches both lists, since the caller does not say in which phase the filter was registered, and
// removes every matching entry; no match is harmless.
void RemoveImageFilter(ImageFilters& filters, Nerra::Component* owner, ImageFilter::Callback callback)
{
    for (std::vector<ImageFilter>* list : { &filters.opaque, &filters.regular })
    {
        std::erase_if(*list, [&](const ImageFilter& entry) { return entry.owner == owner && entry.callback == callback; });
    }
}

// Returns null when there is no pool, so callers must cope with a missing texture. The read-write
// mode differs only for a linear, non-HDR texture.
RenderTexture* GetImageFilterTexture(bool withDepth, bool hdr, bool linear, int samples)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    const int readWrite = linear && !hdr ? 2 : 1;
    RenderTexture* texture = pool->GetTemporary(-1, -1, withDepth ? 2 : 0, hdr ? 9 : 7, 0, readWrite, samples);
    if (texture != nullptr)
        texture->CorrectVerticalTexelSize(true);
    return texture;
}

void ReleaseImageFilterTextures(ImageFilters& filters)
{
    // The opaque chain can leave lastTarget pointing at the second texture; it is cleared before
    // that texture goes back to the pool and may be handed to someone else.
    if (filters.lastTarget != nullptr && filters.lastTarget == filters.second)
        filters.lastTarget = nullptr;
    Release(filters.first);
    Release(filters.second);
}

void PrepareImageFilters(ImageFilters& filters, bool needsIntermediate, bool hdr, int samples)
{
    if (filters.Empty() && !needsIntermediate)
        return;
    // What an earlier render left (it ended before its regular chain) goes back first.
    ReleaseImageFilterTextures(filters);
    // Both textures were released just above, so on this path the slots stay null. The flag keeps
    // the error from being logged at every render.
    if (!CanUseImageFilters())
    {
        if (!s_ReportedUnsupported)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_ReportedUnsupported = true;
        return;
    }
    const bool linear = IsLinear();
    filters.first = GetImageFilterTexture(true, hdr, linear, samples);
    // The second texture receives the opaque chain's result, so one converting filter in that
    // chain is enough to make it LDR. The first holds the picture before any filter and follows
    // the camera's HDR setting.
    const bool ldrOpaque = std::any_of(filters.opaque.begin(), filters.opaque.end(),
        [](const ImageFilter& filter) { return filter.transformsToLDR; });
    filters.second = GetImageFilterTexture(false, hdr && !ldrOpaque, linear, samples);
}

// Picks the second texture exactly when a non-empty opaque chain writes its result there. The same
// condition chooses finalDestination in RunImageFilters; change both together, or the regular
// chain reads a texture the opaque chain did not fill.
RenderTexture* GetImageFilterSource(const ImageFilters& filters, bool needsIntermediate, bool renderedDirectly)
{
    if (!filters.opaque.empty() && (!filters.regular.empty() || needsIntermediate) &&
        (needsIntermediate || !renderedDirectly))
        return filters.second;
    return filters.first;
}

void DoRenderImageFilters(RenderLoop& loop, RenderTexture* target, bool opaqueOnly)
{
    if (!Nerra::IsGfxDevice())
        return;
    RenderLoopCamera& camera = *loop.camera;
    ImageFilters& filters = GetRenderLoopImageFilters(loop);
    const bool needsIntermediate = camera.CalculateNeedsIntermediate();
    const bool direct = !filters.Empty() && camera.GetRendersDirectly();
    // A camera that renders directly has not drawn into the intermediate textures, so the picture
    // is copied into the source first. The size is clamped to the texture: a viewport 1920 wide
    // with a source 1280 wide copies 1280 columns.
    if (direct)
    {
        RenderTexture* source = opaqueOnly ? filters.first : GetImageFilterSource(filters, needsIntermediate, true);
        if (source != nullptr)
        {
            const Rectf viewport = camera.GetScreenViewportRect(false);
            const RectInt rect = RectfToRectInt(viewport);
            source->GrabPixels(rect.x, rect.y, std::min(rect.width, source->GetWidth()),
                std::min(rect.height, source->GetHeight()));
            source->CorrectVerticalTexelSize(true);
        }
    }
    RunImageFilters(filters, target, needsIntermediate, opaqueOnly, direct, camera.GetUsingHDR());
    if (opaqueOnly && !camera.GetRendersDirectly())
    {
        // Points the camera at the texture the regular chain will read, so that drawing into its
        // current target from here on is part of that chain's input.
        if (RenderTexture* source = GetImageFilterSource(filters, needsIntermediate, false))
            camera.SetCurrentTargetTexture(source);
    }
}

void RunImageFilters(ImageFilters& filters, RenderTexture* finalTarget, bool needsIntermediate, bool opaqueOnly,
    bool renderedDirectly, bool hdr)
{
    if (!CanUseImageFilters() || !Nerra::IsGfxDevice())
        return;
    filters.lastTarget = RenderTexture::GetActive();

    RenderTexture* source;
    RenderTexture* finalDestination;
    if (opaqueOnly)
    {
        source = filters.first;
        finalDestination = (!filters.regular.empty() && !renderedDirectly) || needsIntermediate ? filters.second
                                                                                                : finalTarget;
    }
    else
    {
        source = GetImageFilterSource(filters, needsIntermediate, renderedDirectly);
        finalDestination = finalTarget;
    }

    // Must be set before the loop, because ActivateDestination compares against both pointers. The
    // copy is put back at the end for an outer chain whose filter started this one.
    const ChainState saved = s_Chain;
    s_Chain.first = source;
    s_Chain.finalDestination = finalDestination;

    // A filter may disable or destroy itself or another filter: walk a copy and skip what left the list.
    const std::vector<ImageFilter>& list = opaqueOnly ? filters.opaque : filters.regular;
    // The reference above still names the live list, so removals show up in IsRegistered. Filters
    // added during the walk are not in the copy and do not run in this chain.
    const std::vector<ImageFilter> walked = list;
    const bool linear = IsLinear();
    bool chainHDR = hdr;
    RenderTexture* temporary = nullptr;
    for (size_t i = 0; i < walked.size(); ++i)
    {
        const ImageFilter& filter = walked[i];
        if (!IsRegistered(list, filter))
            continue;
        // Last means that no later filter is still registered. It is worked out just before each
        // call, as an earlier filter may have changed the list.
        bool last = true;
        for (size_t j = i + 1; j < walked.size() && last; ++j)
            last = !IsRegistered(list, walked[j]);

        RenderTexture* destination;
        if (last)
            destination = finalDestination;
        else
        {
            // The spare texture is HDR and no longer fits the converted picture, so an LDR one
            // replaces it. If the spare sat in a filters slot, the slot takes over the new texture
            // before the old is released; otherwise it would keep a pointer to a returned texture.
            // From here on new temporaries are LDR as well.
            if (filter.transformsToLDR && chainHDR)
            {
                RenderTexture* ldr = GetImageFilterTexture(false, false, linear, 1);
                if (temporary != nullptr && temporary == filters.first)
                    filters.first = ldr;
                else if (temporary != nullptr && temporary == filters.second)
                    filters.second = ldr;
                Release(temporary);
                temporary = ldr;
                chainHDR = false;
            }
            else if (temporary == nullptr)
                temporary = GetImageFilterTexture(false, chainHDR, linear, 1);
            destination = temporary;
        }

        ActivateDestination(destination);
        s_Chain.inProgress = true;
        filter.callback(*filter.owner, source, destination);
        // Goes back to the outer chain's value rather than to false, so a nested chain does not
        // end the outer one's running state.
        s_Chain.inProgress = saved.inProgress;

        RenderTexture* previous = source;
        // The source's slot is cleared before the release, so ReleaseImageFilterTextures cannot
        // return it a second time. Release also nulls previous, which leaves no spare, and the
        // next filter that needs one gets a fresh texture.
        if (filter.transformsToLDR && hdr && previous != nullptr)
        {
            if (previous == filters.first)
                filters.first = nullptr;
            else if (previous == filters.second)
                filters.second = nullptr;
            Release(previous);
        }
        if (previous != nullptr)
            previous->CorrectVerticalTexelSize(true);
        source = destination;
        // Source and spare swap roles: from A, the first filter draws into T, the second draws T
        // back into A. When source and destination are the same there is no spare, so one texture
        // never holds both roles.
        temporary = previous == destination ? nullptr : previous;
    }

    // With no filter to carry the picture over, a plain copy brings the intermediate texture to
    // the final target.
    if (!opaqueOnly && needsIntermediate && walked.empty())
    {
        BlitTexture(source, finalDestination);
        filters.lastTarget = finalDestination;
    }
    else if (!walked.empty())
    {
        // The filter that ran last was not the chain's last when it started (a filter took the later ones
        // out during its call): its picture still has to reach the final destination.
        if (source != nullptr && source != finalDestination)
            BlitTexture(source, finalDestination);
        filters.lastTarget = finalDestination;
    }

    // The final destination and target belong to others and must not go to the pool. Intermediates
    // are skipped too: their slots own them, and after the opaque chain the regular one still
    // needs them.
    for (RenderTexture* working : { source, temporary })
    {
        if (working != nullptr && working != finalDestination && !IsIntermediate(filters, working) &&
            working != finalTarget)
            Release(working);
    }
    if (!opaqueOnly)
        ReleaseImageFilterTextures(filters);
    Nerra::GetGfxDevice().SetSRGBWrite(false);
    s_Chain = saved;
}

void BlitTexture(Texture* source, RenderTexture* dest)
{
    if (!Nerra::IsGfxDevice())
        return;
    if (Nerra::Material* material = BlitCopyMaterial())
        Blit(source, dest, *material, -1, true, 0, nullptr);
}

void BlitWithMaterial(Texture* source, RenderTexture* dest, Nerra::Material* material, int pass, bool setTarget)
{
    if (material == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    if (!Nerra::IsGfxDevice())
        return;
    Blit(source, dest, *material, pass, setTarget, 0, nullptr);
}

void BlitMultiTap(Texture* source, RenderTexture* dest, Nerra::Material* material, int offsetCount,
    const Vector2f* offsets)
{
    if (material == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    if (!Nerra::IsGfxDevice())
        return;
    // A count of zero makes DrawQuad send one plain coordinate instead of reading offsets. The
    // limit below applies to the rest: 8 offsets on a device with 4 coordinate sets use the first
    // 4.
    if (offsets == nullptr)
        offsetCount = 0;
    // One coordinate set per offset, as far as the device has texture coordinates.
    offsetCount = std::min({ offsetCount, Nerra::GetGraphicsCaps().maxTexCoords,
        int(Nerra::ImmediateBatchGLES20::kMaxTexCoordUnits) });
    Blit(source, dest, *material, -1, true, offsetCount, offsets);
}
