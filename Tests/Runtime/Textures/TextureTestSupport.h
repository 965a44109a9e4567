/*
 * Puts a recording device in place of the current graphics device, so a test can assert on what
 * textures ask for and then compare that with what GL holds. RecordingTextureDevice overrides the
 * virtual texture calls, appends their arguments to its vectors and then lets the device it
 * derives from do the work. TextureDeviceFixture makes the context, fills the capabilities,
 * installs the recording device for ES 2 or ES 3 and undoes all of it in its destructor. Its
 * accessors pick whichever device is in use, so one test body can serve both.
 */
#pragma once
// An OpenGL ES device over a headless context that records what the textures hand to its upload calls and
// passes them, with every other call, to the real device, so that what was uploaded can be read back.

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/GfxDeviceGLES30.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NerraTest
{
    // One record type serves the whole 2D, cube, 3D and sub-image calls. A field that the recorded
    // call has no argument for keeps its default: depth stays 0 except for k3D, and faceDataSize
    // except for kCube. Check kind before relying on such a field.
    struct TextureUpload
    {
        enum Kind { k2D, kCube, k3D, kSub2D } kind = k2D;
        Nerra::TextureID texture;
        int dimension = 0;
        // A copy of the bytes, so they can still be compared after the caller has overwritten or
        // freed its buffer.
        std::vector<uint8_t> data;
        int dataSize = 0;
        int faceDataSize = 0;
        int width = 0, height = 0, depth = 0;
        int x = 0, y = 0, mipLevel = 0;   // sub-image offset and level
        int format = 0;
        int mipCount = 0;
        uint32_t flags = 0;
        int skipLevels = 0;
        int usageMode = 0;
        int colorSpace = 0;
        // RGBA32 / RGB24 pixel at (x, y) of level 0.
        const uint8_t* Pixel(int x, int y, int bytesPerPixel) const
        {
            // Counts whole pixels before scaling to bytes: with width 4 and 4 bytes per pixel, (2,
            // 1) is pixel 6 and byte 24. Nothing is checked, so the position must lie in level 0
            // and bytesPerPixel must match the format.
            return &data[(size_t(y) * size_t(width) + size_t(x)) * size_t(bytesPerPixel)];
        }
    };

    struct TextureReadback
    {
        int left, bottom, width, height, destX, destY;
    };

    // Filled by position from the arguments of SetTextureParams, so the order of these members
    // must stay that of the arguments.
    struct TextureParams
    {
        Nerra::TextureID texture;
        int dimension, filter, wrap, aniso;
        bool hasMipMap;
        int colorSpace;
    };

    // Device must declare these methods virtual with the same signatures, or the overrides do not
    // compile. The same template therefore records for both the ES 2 and the ES 3 device.
    template<class Device>
    class RecordingTextureDevice : public Device
    {
    public:
        void UploadTexture2D(Nerra::TextureID texture, int dimension, const uint8_t* data, int dataSize, int width,
                             int height, int format, int mipCount, uint32_t flags, int skipLevels, int usageMode,
                             int colorSpace) override
        {
            // The call is recorded before it is passed on, so the record is already the last one
            // when onUpload runs.
            TextureUpload& u = Record(TextureUpload::k2D, texture, data, dataSize, width, height, format, mipCount, flags);
            u.dimension = dimension;
            u.skipLevels = skipLevels;
            u.usageMode = usageMode;
            u.colorSpace = colorSpace;
            Device::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, flags,
                                    skipLevels, usageMode, colorSpace);
            // Runs after the device has taken the data, for whole 2D and sub-image uploads only;
            // cube and 3D uploads do not call it. An empty function is skipped.
            if (onUpload)
                onUpload();
        }
        void UploadTextureSubData2D(Nerra::TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                    int y, int width, int height, int format, int colorSpace) override
        {
            // The call has no mip count or flags, so 1 and 0 are filled in; the level written to
            // is in mipLevel.
            TextureUpload& u = Record(TextureUpload::kSub2D, texture, data, dataSize, width, height, format, 1, 0);
            u.mipLevel = mipLevel;
            u.colorSpace = colorSpace;
            u.x = x;
            u.y = y;
            Device::UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
            if (onUpload)
                onUpload();
        }
        void UploadTextureCube(Nerra::TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                               int format, int mipCount, uint32_t flags, int colorSpace) override
        {
            // A cube upload carries a single size, which is recorded as both width and height.
            TextureUpload& u = Record(TextureUpload::kCube, texture, data, dataSize, size, size, format, mipCount, flags);
            u.faceDataSize = faceDataSize;
            u.colorSpace = colorSpace;
            Device::UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, flags, colorSpace);
        }
        void UploadTexture3D(Nerra::TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                             int depth, int format, int mipCount, uint32_t flags) override
        {
            Record(TextureUpload::k3D, texture, data, dataSize, width, height, format, mipCount, flags).depth = depth;
            Device::UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, flags);
        }
        void SetTextureParams(Nerra::TextureID texture, int dimension, int filter, int wrap, int aniso, bool hasMipMap,
                              int colorSpace) override
        {
            params.push_back({ texture, dimension, filter, wrap, aniso, hasMipMap, colorSpace });
            Device::SetTextureParams(texture, dimension, filter, wrap, aniso, hasMipMap, colorSpace);
        }
        void DeleteTexture(Nerra::TextureID texture) override
        {
            deleted.push_back(texture);
            Device::DeleteTexture(texture);
        }

        // The read-back as the device's read-back call will do it: the frame's pixels (read through the
        // real screenshot path) converted into the image rectangle at (destX, destY).
        bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                           int destY) override
        {
            readbacks.push_back({left, bottom, width, height, destX, destY});
            std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
            // A failed capture leaves the image untouched, but the request has already been
            // recorded in readbacks.
            if (!Device::CaptureScreenshot(left, bottom, width, height, rgba.data()))
                return false;
            // The captured rows are tightly packed, so the stride is width * 4: a row of 100
            // pixels takes 400 bytes.
            image.ClipImage(destX, destY, width, height)
                .BlitImage(ImageReference(width, height, width * 4, kTexFormatRGBA32, rgba.data()), kBlitCopy);
            return true;
        }

        size_t UploadsOf(Nerra::TextureID texture) const
        {
            size_t n = 0;
            for (const TextureUpload& u : uploads)
                n += u.texture == texture ? 1 : 0;
            return n;
        }
        const TextureUpload* LastUploadOf(Nerra::TextureID texture) const
        {
            // Testing before decrementing lets the unsigned index reach 0 without wrapping and
            // makes an empty list skip the loop. The returned pointer refers into uploads, so the
            // next upload or a Clear invalidates it.
            for (size_t i = uploads.size(); i-- > 0;)
                if (uploads[i].texture == texture)
                    return &uploads[i];
            return nullptr;
        }

        TextureUpload& Record(TextureUpload::Kind kind, Nerra::TextureID texture, const uint8_t* data, int dataSize,
                              int width, int height, int format, int mipCount, uint32_t flags)
        {
            // The reference holds only until uploads grows again, so callers must fill in their
            // extra fields at once.
            TextureUpload& u = uploads.emplace_back();
            u.kind = kind;
            u.texture = texture;
            // Copies exactly dataSize bytes; null data is acceptable only together with a size of
            // 0, which gives an empty vector.
            u.data.assign(data, data + dataSize);
            u.dataSize = dataSize;
            u.width = width;
            u.height = height;
            u.format = format;
            u.mipCount = mipCount;
            u.flags = flags;
            return u;
        }

        std::vector<TextureUpload> uploads;
        std::vector<TextureParams> params;
        std::vector<Nerra::TextureID> deleted;
        std::vector<TextureReadback> readbacks;
        std::function<void()> onUpload;
    };

    // A headless context with either device installed as the current one; the capabilities are put back
    // afterwards.
    class TextureDeviceFixture
    {
    public:
        explicit TextureDeviceFixture(bool es3)
        {
            EnsureObjectModel();
            // Copied before the capability set-up below writes to the shared record, so the
            // destructor can restore the earlier state.
            savedCaps = Nerra::GetGraphicsCaps();
            std::string error;
            created = Nerra::CreateHeadlessGLContext(context, 8, 8, true, error);
            // The ASSERT macros need a function returning void and cannot be used in a
            // constructor, so failure is noted here and the early return leaves device null.
            EXPECT_TRUE(created) << error;
            if (!created)
                return;
            // The record is filled before the device is made, as the player's device creation does.
            if (es3)
                Nerra::InitGLES30Capabilities(Nerra::GetGraphicsCaps());
            else
                Nerra::InitGLES20Capabilities(Nerra::GetGraphicsCaps());
            if (es3)
            {
                // The typed pointer is kept beside the owning one because the recorded vectors are
                // not reachable through the GfxDeviceGLES base.
                auto* d = new RecordingTextureDevice<Nerra::GfxDeviceGLES30>();
                es3Device = d;
                device.reset(d);
            }
            else
            {
                auto* d = new RecordingTextureDevice<Nerra::GfxDeviceGLES20>();
                es2Device = d;
                device.reset(d);
            }
            Nerra::SetGfxDevice(device.get());
        }
        // Runs after the destructor body of a derived test, so objects deleted there still find
        // the device installed. The device is then uninstalled before it is destroyed, and the
        // context goes after it, so that GL calls made during the device's destruction still have
        // a context.
        ~TextureDeviceFixture()
        {
            Nerra::SetGfxDevice(nullptr);
            device.reset();
            if (created)
                Nerra::DestroyHeadlessGLContext(context);
            Nerra::GetGraphicsCaps() = savedCaps;
        }

        // Calls made through whichever device is installed.
        std::vector<TextureUpload>& Uploads() { return es3Device ? es3Device->uploads : es2Device->uploads; }
        std::vector<TextureParams>& Params() { return es3Device ? es3Device->params : es2Device->params; }
        std::vector<Nerra::TextureID>& Deleted() { return es3Device ? es3Device->deleted : es2Device->deleted; }
        std::vector<TextureReadback>& Readbacks() { return es3Device ? es3Device->readbacks : es2Device->readbacks; }
        std::function<void()>& OnUpload() { return es3Device ? es3Device->onUpload : es2Device->onUpload; }
        size_t UploadsOf(Nerra::TextureID id) { return es3Device ? es3Device->UploadsOf(id) : es2Device->UploadsOf(id); }
        const TextureUpload* LastUploadOf(Nerra::TextureID id)
        {
            return es3Device ? es3Device->LastUploadOf(id) : es2Device->LastUploadOf(id);
        }
        // The RGBA pixels of a level of the texture as the device holds it (a cube face by its target, a
        // volume slice by its layer), read through a framebuffer.
        std::vector<uint8_t> ReadBack(Nerra::TextureID id, int width, int height, int level = 0,
                                      GLenum target = GL_TEXTURE_2D, int layer = -1)
        {
            std::vector<uint8_t> rgba = ReadTextureLevelRGBA(Nerra::TextureIdMap::QueryNativeTexture(id), width,
                                                             height, level, target, layer);
            // The read-back changes GL state without going through the device, so what the device
            // remembers about that state must be dropped before its next call.
            device->InvalidateState();
            return rgba;
        }
        // Forgets uploads, parameters and deletions, usually those of a test's set-up. Read-backs
        // and the onUpload callback are kept.
        void Clear()
        {
            Uploads().clear();
            Params().clear();
            Deleted().clear();
        }

        Nerra::HeadlessGLContext context;
        bool created = false;
        std::unique_ptr<Nerra::GfxDeviceGLES> device;
        // At most one of these two is set. They point at the object that device owns, and both
        // stay null when no context could be made, so the accessors above may only be used when
        // created is true.
        RecordingTextureDevice<Nerra::GfxDeviceGLES30>* es3Device = nullptr;
        RecordingTextureDevice<Nerra::GfxDeviceGLES20>* es2Device = nullptr;
        Nerra::GraphicsCaps savedCaps;
    };
}
