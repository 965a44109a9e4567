/*
 * Copies the current camera's screen area into pooled render textures and hands them to shaders
 * through the global property sheet, together with a matrix that turns eye-space positions into
 * coordinates on the copy. ApplyGrabPass does the whole job for one grab pass and remembers the
 * textures it took in a single static GrabState. A named texture is filled only when it is first
 * taken, so ReleaseGrabTextures has to empty the list before that name can show a newer picture.
 */
#include "Runtime/Shaders/Prismal/GrabPasses.h"

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CameraQueries.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

#include <utility>

namespace Prismal
{
    namespace
    {
        constexpr int kTexGenEyeLinear = 3;

        struct GrabState
        {
            RenderTexture* shared = nullptr;
            // A name appears at most once, because ApplyGrabPass searches the list before adding.
            // The textures are borrowed from the pool, not owned.
            dynamic_array<std::pair<int, RenderTexture*>> named{kMemDynamicArray};
        };

        GrabState& State()
        {
            static GrabState state;
            return state;
        }

        // Looked up at each grab: a restart of the shader system (CleanupGlobals) gives names new ids.
        int SharedName() { return InternPropertyName("_GrabTexture"); }

        void GiveBack(RenderTexture* texture)
        {
            if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
                pool->ReleaseTemporary(texture);
        }

        RenderTexture* TakeTexture(int width, int height, bool hdr)
        {
            TempRenderTexturePool* pool = GetTempRenderTexturePool();
            return pool ? pool->GetTemporary(width, height, 2, hdr ? 9 : 7, 0, 0, 1) : nullptr;
        }

        void Fill(RenderTexture& texture)
        {
            Rectf screen;
            Nerra::GetCurrentCameraScreenRect(false, screen);
            const RectInt rect = RectfToRectInt(screen);
            texture.GrabPixels(rect.x, rect.y, rect.width, rect.height);
            texture.CorrectVerticalTexelSize(false);
        }
    }

    void ApplyGrabPass(int grabTextureName)
    {
        Rectf viewport;
        if (!Nerra::IsGfxDevice() || !Nerra::GetCurrentCameraScreenRect(true, viewport))
            return;
        const bool hdr = Nerra::GetCurrentCameraHDR();
        int width, height;
        // The copy has the size of the active render texture; without one it takes the camera's
        // viewport, rounded to whole pixels, so 1279.6 becomes int(1280.1) = 1280.
        if (RenderTexture* active = RenderTexture::GetActive())
        {
            width = active->GetWidth();
            height = active->GetHeight();
        }
        else
        {
            width = int(viewport.width + 0.5f);
            height = int(viewport.height + 0.5f);
        }

        GrabState& state = State();
        RenderTexture* texture = nullptr;
        if (grabTextureName == -1)
        {
            // The old copy goes back before a new one is taken, so a run of unnamed grabs holds
            // one texture at a time.
            if (state.shared)
                GiveBack(state.shared);
            state.shared = texture = TakeTexture(width, height, hdr);
            if (texture)
                Fill(*texture);
        }
        else
        {
            for (const auto& [name, grabbed] : state.named)
            {
                if (name == grabTextureName)
                {
                    texture = grabbed;
                    break;
                }
            }
            // A name already in the list keeps its first copy and is not filled again; the code
            // below still publishes it again with the current camera's matrix.
            if (texture == nullptr)
            {
                texture = TakeTexture(width, height, hdr);
                if (texture)
                {
                    state.named.push_back({grabTextureName, texture});
                    Fill(*texture);
                }
            }
        }
        if (texture == nullptr)
            return;

        texture->SetFilterMode(1);
        const int name = grabTextureName == -1 ? SharedName() : grabTextureName;
        TexEnv* env = GetGlobalProperties()->SetTextureWithPlacement(texture, name);
        if (env == nullptr)
            return;
        Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        const float s = device.GetInvertProjectionMatrix() || device.UsesOpenGLTextureCoords() ? 0.5f : -0.5f;
        // Maps clip space to texture space: x becomes 0.5x + 0.5w, so after the divide by w, -1
        // lands on 0 and 1 on 1. With s = -0.5 the y axis is flipped and 1 lands on 0. The bias is
        // the left factor because it has to act after the projection.
        Matrix4x4f bias;
        bias.SetIdentity();
        bias.Get(0, 0) = 0.5f;
        bias.Get(1, 1) = s;
        bias.Get(2, 2) = 0.5f;
        bias.Get(0, 3) = 0.5f;
        bias.Get(1, 3) = 0.5f;
        bias.Get(2, 3) = 0.5f;
        Matrix4x4f projection;
        projection.SetIdentity();
        Nerra::GetCurrentCameraProjection(projection);
        const Matrix4x4f matrix = bias * projection;
        env->SetMatrix(matrix.GetPtr());
        env->SetTexGen(kTexGenEyeLinear);
    }

    void ReleaseGrabTextures()
    {
        GrabState& state = State();
        if (state.shared)
            GiveBack(state.shared);
        // Cleared so that the next unnamed grab does not give the same texture back a second time.
        state.shared = nullptr;
        for (const auto& entry : state.named)
            GiveBack(entry.second);
        state.named.clear();
    }

    void ForgetGrabTextures()
    {
        GrabState& state = State();
        state.shared = nullptr;
        state.named.clear();
    }
}
