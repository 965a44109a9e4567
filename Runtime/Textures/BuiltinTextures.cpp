/*
 * Builds the small textures the engine itself supplies, such as flat colours, lookup tables and
 * dither patterns, and binds them to the device's built-in shader slots. InitializeBuiltinTextures
 * computes the texels through fill functions called once for each texel, records the default
 * texture IDs and then fills the slots. The results sit in one static state that the getters read.
 * CleanupBuiltinTextures empties the slots, deletes the textures and resets that state, after
 * which initialization can run again.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightAttenuation.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/ScriptRandom.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureUsers.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr uint32_t kBuiltinHideFlags = 13;
    constexpr int kWrapClamp = 1;
    constexpr int kFormatAttenuation16 = kTexFormatLuminanceAlpha16;

    // A default-constructed value means nothing has been made; cleanup returns to it by
    // assignment.
    struct BuiltinTextures
    {
        bool initialized = false;
        PPtr<Texture2D> bump, white, black, randomRotation, red, gray, grayscaleRamp, spotCookie, attenuation,
            default2D;
        PPtr<Texture3D> defaultVolume, ditherMask;
        PPtr<Cubemap> defaultCube;
        Nerra::TextureID defaults[4];   // dimensions 2, 3, 4 and 5
    };

    BuiltinTextures& State()
    {
        static BuiltinTextures state;
        return state;
    }

    void SetBytes(uint8_t* texel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        texel[0] = r;
        texel[1] = g;
        texel[2] = b;
        texel[3] = a;
    }

    // As a normal map this is the undisturbed surface: 127 is about the middle of the byte range,
    // so x and y decode to nearly 0 and z to 1.
    void FillBump(uint8_t* t, int, int, int, int) { SetBytes(t, 127, 127, 255, 127); }
    void FillWhite(uint8_t* t, int, int, int, int) { SetBytes(t, 255, 255, 255, 255); }
    void FillBlack(uint8_t* t, int, int, int, int) { SetBytes(t, 0, 0, 0, 0); }
    // Alpha is 0 here, not 255.
    void FillRed(uint8_t* t, int, int, int, int) { SetBytes(t, 255, 0, 0, 0); }
    void FillGray(uint8_t* t, int, int, int, int) { SetBytes(t, 127, 127, 127, 127); }
    void FillHalf(uint8_t* t, int, int, int, int) { SetBytes(t, 128, 128, 128, 128); }
    // The value is x itself, so the ramp needs a width of at most 256; beyond that the byte would
    // wrap round to 0.
    void FillRamp(uint8_t* t, int x, int, int, int) { SetBytes(t, uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(x)); }

    // The rotation texture draws from its own sequence, seeded 0 for every run.
    ScriptRandom& RotationRandom()
    {
        static ScriptRandom random;
        return random;
    }

    // Maps -1 to 0, 0 to 128 and 1 to 255. The input must lie within -1..1, as sines and cosines
    // do.
    uint8_t SignedToByte(float v) { return uint8_t((v * 0.5f + 0.5f) * 255.0f + 0.5f); }

    // Stores a 2 x 2 rotation matrix in the four channels as cos, -sin, sin, cos. Each texel takes
    // one draw, so the contents depend on the seed and on the order in which texels are filled.
    void FillRandomRotation(uint8_t* t, int, int, int, int)
    {
        const float angle = 2.0f * float(M_PI) * RotationRandom().DrawFloat();
        const float c = std::cos(angle), s = std::sin(angle);
        SetBytes(t, SignedToByte(c), SignedToByte(-s), SignedToByte(s), SignedToByte(c));
    }

    void FillSpotCookie(uint8_t* t, int x, int y, int width, int height)
    {
        const int halfW = width / 2, halfH = height / 2;
        const float dx = float(x - halfW) / float(halfW);
        const float dy = float(y - halfH) / float(halfH);
        // The squared distance is used without a root, so brightness falls off as 1 - d². In the
        // 64 x 64 texture, texel (32, 32) gets 255, (0, 32) gets 0 and (63, 32) gets 16. Sizes
        // must be at least 2, or the half size would be 0.
        const float d = std::fmin(1.0f, dx * dx + dy * dy);
        t[0] = uint8_t((1.0f - d) * 255.0f + 0.5f);
    }

    void FillAttenuation8(uint8_t* t, int x, int, int width, int)
    {
        // x / width stays below 1: the last of 1024 texels samples the curve at 1023 / 1024.
        t[0] = uint8_t(LightAttenuationCurve(float(x) / float(width)) * 255.0f + 0.5f);
    }

    void FillAttenuation16(uint16_t* t, int x, int, int width, int)
    {
        // Same sampling as the 8-bit version, but with 65535 steps, which keeps the faint end of
        // the curve smoother.
        t[0] = uint16_t(LightAttenuationCurve(float(x) / float(width)) * 65535.0f + 0.5f);
    }

    void FillVolumeHalf(uint8_t* t, int, int, int, int, int, int) { SetBytes(t, 128, 128, 128, 128); }
    void FillCubeHalf(uint8_t* t, int, int, int, const Vector3f&) { SetBytes(t, 128, 128, 128, 128); }

    // The order of each texel of a 4 x 4 slice (x + 4y) in which the dither slices turn it on.
    const int kDitherOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};

    void FillDither(uint8_t* t, int x, int y, int z, int, int, int)
    {
        const int order = kDitherOrder[x + 4 * y];
        // Slices 0 to 7 light as many texels as their number; slices 8 to 15 light one more than
        // theirs, up to all 16 in slice 15. Slices z and 15 - z are exact complements: slice 7
        // lights orders 0 to 6, and slice 8 lights order 7 and the eight texels marked 9.
        const bool on = z < 8 ? order < z : order >= 15 - z;
        t[0] = on ? 255 : 0;
    }

    // The direction through a texel centre of a face (+X, -X, +Y, -Y, +Z, -Z).
    Vector3f CubeDirection(int face, int x, int y, int size)
    {
        // Texel centres map into -1..1: a face of size 2 yields -0.5 and 0.5, and a face of size 1
        // yields 0, which leaves just the face's axis.
        const float u = 2.0f * (float(x) + 0.5f) / float(size) - 1.0f;
        const float v = 2.0f * (float(y) + 0.5f) / float(size) - 1.0f;
        Vector3f d;
        switch (face)
        {
            case 0: d = Vector3f(1.0f, -v, -u); break;
            case 1: d = Vector3f(-1.0f, -v, u); break;
            case 2: d = Vector3f(u, 1.0f, v); break;
            case 3: d = Vector3f(u, -1.0f, -v); break;
            case 4: d = Vector3f(u, -v, 1.0f); break;
            default: d = Vector3f(-u, -v, -1.0f); break;
        }
        return Normalize(d);
    }

    // Texel is the type the fill writes through, while the step between texels comes from the
    // format, so the two must agree in size. Returns null if the object cannot be created.
    template<class Texel, class Fill>
    Texture2D* MakeTexture2D(int width, int height, int format, Fill fill, bool mipChain)
    {
        Texture2D* texture = CreateTexture2DObject(kMemTexture, 4);
        if (texture == nullptr)
            return nullptr;
        texture->SetHideFlags(kBuiltinHideFlags);
        // A texture whose storage could not be set up is still returned, but unfilled.
        if (!texture->InitTexture(width, height, format, mipChain ? Texture2D::kMipmapMask : 0, 1, 0))
            return texture;
        texture->SetAnisoLevel(0);
        uint8_t* data = texture->GetRawImageData();
        const int bytes = GetBytesPerPixel(format);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                fill(reinterpret_cast<Texel*>(data + (size_t(y) * width + x) * bytes), x, y, width, height);
        // The texels go in before this upload, since the mip levels are made from them.
        if (mipChain)
            texture->ApplyWithMipmaps();
        else
            texture->ApplyWithoutMipmaps();
        return texture;
    }
}

Texture2D* CreateBuiltinTexture2D(int width, int height, int format, BuiltinTexelFill fill, bool mipChain)
{
    return MakeTexture2D<uint8_t>(width, height, format, fill, mipChain);
}

Texture2D* CreateBuiltinTexture2D16(int width, int height, int format, BuiltinTexelFill16 fill, bool mipChain)
{
    return MakeTexture2D<uint16_t>(width, height, format, fill, mipChain);
}

// Like the 2D builder, returns null without an object and an unfilled texture when its storage
// fails.
Texture3D* CreateBuiltinTexture3D(int width, int height, int depth, int format, BuiltinVolumeFill fill)
{
    Texture3D* texture = CreateObjectFromCode<Texture3D>(kMemTexture, 4);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kBuiltinHideFlags);
    if (!texture->InitTexture(width, height, depth, format, false))
        return texture;
    uint8_t* data = const_cast<uint8_t*>(texture->GetData());
    const int bytes = GetBytesPerPixel(format);
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                fill(data + ((size_t(z) * height + y) * width + x) * bytes, x, y, z, width, height, depth);
    texture->Apply(false);
    return texture;
}

Cubemap* CreateBuiltinCubemap(int size, int format, BuiltinCubeFill fill)
{
    Cubemap* texture = CreateObjectFromCode<Cubemap>(kMemTexture, 4);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kBuiltinHideFlags);
    if (!texture->InitTexture(size, size, format, 0, 6, 0))
        return texture;
    uint8_t* data = texture->GetRawImageData();
    const int bytes = GetBytesPerPixel(format);
    // The faces lie one after another with a single level each, so one level's size is the
    // distance between them.
    const size_t faceBytes = size_t(CalculateImageSize(size, size, format));
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                fill(data + face * faceBytes + (size_t(y) * size + x) * bytes, x, y, size,
                     CubeDirection(face, x, y, size));
    texture->ApplyWithoutMipmaps();
    texture->SetWrapMode(kWrapClamp);
    texture->ApplySettings();
    return texture;
}

void InitializeBuiltinTextures()
{
    BuiltinTextures& s = State();
    if (s.initialized)
        return;
    // Set before any texture is made, so a texture that fails is not tried again until a cleanup.
    s.initialized = true;
    const Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();

    s.bump = CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, FillBump, false);
    s.white = CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, FillWhite, false);
    s.black = CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, FillBlack, false);
    // Reseeding here makes the rotation texture the same after a cleanup and a new initialization,
    // not just on the first one.
    RotationRandom().Seed(0);
    s.randomRotation = CreateBuiltinTexture2D(16, 16, kTexFormatRGBA32, FillRandomRotation, false);
    s.red = CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, FillRed, true);
    s.gray = CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, FillGray, false);
    s.grayscaleRamp = CreateBuiltinTexture2D(256, 2, kTexFormatRGBA32, FillRamp, false);
    s.spotCookie = CreateBuiltinTexture2D(64, 64, kTexFormatAlpha8, FillSpotCookie, false);
    // Prefers the 16-bit table and falls back to 8 bits where the device lacks the format.
    if (caps.supportsTextureFormat[kFormatAttenuation16])
        s.attenuation = CreateBuiltinTexture2D16(1024, 1, kFormatAttenuation16, FillAttenuation16, false);
    else
        s.attenuation = CreateBuiltinTexture2D(1024, 1, kTexFormatAlpha8, FillAttenuation8, false);
    // These hold curves rather than tiles: with repeat wrapping, filtering at the far edge would
    // blend in the values from the opposite one.
    for (PPtr<Texture2D>* clamped : {&s.grayscaleRamp, &s.spotCookie, &s.attenuation})
        if (Texture2D* texture = *clamped)
        {
            texture->SetWrapMode(kWrapClamp);
            texture->ApplySettings();
        }

    s.default2D = CreateBuiltinTexture2D(16, 16, kTexFormatRGBA32, FillHalf, false);
    // Without 3D texture support this stays null, and its entry in defaults becomes an empty ID.
    if (caps.has3DTexture)
        s.defaultVolume = CreateBuiltinTexture3D(1, 1, 1, kTexFormatRGBA32, FillVolumeHalf);
    s.defaultCube = CreateBuiltinCubemap(1, kTexFormatRGBA32, FillCubeHalf);
    if (caps.has3DTexture)
    {
        Texture3D* dither = CreateBuiltinTexture3D(4, 4, 16, kTexFormatAlpha8, FillDither);
        if (dither != nullptr)
        {
            dither->SetAnisoLevel(0);
            dither->SetFilterMode(0);
            dither->ApplySettings();
        }
        s.ditherMask = dither;
    }

    const auto idOf = [](Texture* texture) { return texture ? texture->GetTextureID() : Nerra::TextureID(); };
    s.defaults[0] = idOf(s.default2D);
    s.defaults[1] = idOf(s.defaultVolume);
    s.defaults[2] = idOf(s.defaultCube);
    // The entry for any dimension shares the 2D default.
    s.defaults[3] = s.defaults[0];
    // Comes last, because the slots take the textures as they are at this moment.
    SetBuiltinTextureSlots();
}

// Does nothing without a device, and may be called again to rebind the same textures.
void SetBuiltinTextureSlots()
{
    if (!Nerra::IsGfxDevice())
        return;
    BuiltinTextures& s = State();
    // The row's position is the slot number, so reordering rows rebinds shaders' textures. A
    // texture used in several rows has a separate vector number in each, which receives its texel
    // size.
    struct Slot
    {
        Texture* texture;
        int vector;
    } const slots[Nerra::kShaderTexEnvCount] = {
        {s.white, 85}, {s.black, 86}, {s.red, 87}, {s.gray, 88}, {s.gray, 89}, {s.grayscaleRamp, 90},
        {s.grayscaleRamp, 91}, {s.bump, 92}, {s.black, 93}, {s.black, 94}, {s.black, 95}, {s.black, 96},
        {s.ditherMask, 99}, {s.randomRotation, 100},
    };
    Nerra::BuiltinShaderParamValues& values = Nerra::GetGfxDevice().GetBuiltinParamValues();
    for (int i = 0; i < Nerra::kShaderTexEnvCount; ++i)
        Prismal::SetBuiltinTexEnvTexture(values.GetWritableTexEnvParam(i), slots[i].texture, nullptr, slots[i].vector);
}

void CleanupBuiltinTextures()
{
    BuiltinTextures& s = State();
    if (!s.initialized)
        return;
    // The pointers are resolved before anything is deleted, and the list must name every texture
    // the state holds, or one left out would outlive the reset below.
    Object* made[] = {s.bump, s.white, s.black, s.randomRotation, s.red, s.gray, s.grayscaleRamp, s.spotCookie,
                      s.attenuation, s.default2D, s.defaultVolume, s.ditherMask, s.defaultCube};
    // Slots are emptied before the deletes, since each keeps a pointer to its texture.
    if (Nerra::IsGfxDevice())
    {
        Nerra::BuiltinShaderParamValues& values = Nerra::GetGfxDevice().GetBuiltinParamValues();
        for (int i = 0; i < Nerra::kShaderTexEnvCount; ++i)
            Prismal::SetBuiltinTexEnvTexture(values.GetWritableTexEnvParam(i), nullptr, nullptr, -1);
    }
    for (Object* object : made)
        if (object != nullptr)
            DeleteObject(object);
    // Clears the flag and the default IDs too, so the getters return null and initialization can
    // start afresh.
    s = BuiltinTextures();
}

// These return null before initialization and after cleanup; the dither mask is also null without
// 3D texture support.
Texture2D* GetBuiltinWhiteTexture() { return State().white; }
Texture2D* GetBuiltinBlackTexture() { return State().black; }
Texture2D* GetBuiltinAttenuationTexture() { return State().attenuation; }
Texture2D* GetBuiltinSpotCookieTexture() { return State().spotCookie; }
Texture2D* GetBuiltinRandomRotationTexture() { return State().randomRotation; }
Texture2D* GetBuiltinGrayscaleRampTexture() { return State().grayscaleRamp; }
Texture3D* GetBuiltinDitherMaskTexture() { return State().ditherMask; }
Cubemap* GetBuiltinDefaultCubemap() { return State().defaultCube; }

Nerra::TextureID GetBuiltinBlackTextureID()
{
    Texture2D* black = State().black;
    return black ? black->GetTextureID() : Nerra::TextureID();
}

Nerra::TextureID GetDefaultTextureIDForDimension(int dimension)
{
    // Only the four dimensions from 2D to any have an entry. The check also keeps the subtraction
    // below within the array.
    if (dimension < Nerra::kTexDim2D || dimension > Nerra::kTexDimAny)
        return Nerra::TextureID();
    return State().defaults[dimension - Nerra::kTexDim2D];
}

// Binds a texture to an environment and publishes its size. A null texture empties the environment
// and returns early, leaving texelSizeOut and the shader vector as they were.
void Prismal::SetBuiltinTexEnvTexture(Prismal::TexEnv& env, Texture* texture, float* texelSizeOut,
                                      int builtinVectorIndex)
{
    if (texture == nullptr)
    {
        env.SetTexture(Nerra::TextureID(), Nerra::kTexDimNone, nullptr, nullptr);
        return;
    }
    env.SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    // Texel size goes in x and y, then width and height in z and w.
    const Vector4f texelSize(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()),
                             float(texture->GetGLHeight()));
    if (texelSizeOut != nullptr)
        std::memcpy(texelSizeOut, &texelSize.x, sizeof(float) * 4);
    // An index of -1 asks for no vector; other values outside the range are ignored as well.
    if (builtinVectorIndex != -1 && builtinVectorIndex >= 0 && builtinVectorIndex < Nerra::kShaderVecCount &&
        Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().GetBuiltinParamValues().SetVectorParam(builtinVectorIndex, texelSize);
}
