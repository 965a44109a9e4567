/*
 * Keeps at most one screenshot request, takes the picture when CaptureScreenshotIfQueued is
 * called, and passes the pixels to a writer thread that stores them as PNG. A size factor below 2
 * reads the frame as it stands; a larger one renders the cameras once per sub-pixel position and
 * interleaves the results. The request ends with the attempt, whether it worked or not, and
 * failures from either thread go to the log and a counter. Only that counter is atomic, so
 * queueing and capturing belong on one thread.
 */
#include "Runtime/Camera/CaptureScreenshot.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Files/DataPaths.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Textures/Image/ImageFiles.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    // Captures are 4 bytes a pixel; the stored file 3.
    enum { kFormatRGB24 = 3, kFormatRGBA32 = 4 };

    struct CapturedImage
    {
        int format = kFormatRGBA32;
        int width = 0;
        int height = 0;
        int rowBytes = 0;
        std::vector<uint8_t> pixels;

        CapturedImage(int w, int h) : width(w), height(h), rowBytes(w * 4), pixels(size_t(w) * size_t(h) * 4) {}
    };

    // Owns the image through the raw pointer: WriteScreenshot frees both, or
    // CaptureScreenshotIfQueued does if the thread does not start.
    struct WriterJob
    {
        std::string path;
        CapturedImage* image;
    };

    // Non-null means that a capture is queued.
    char* s_PendingPath = nullptr;
    std::string s_LastCapturedPath;
    int s_SuperSize = 0;
    ScreenshotCalls s_Calls;
    Thread* s_Writer = nullptr;
    // Atomic because the writer thread adds to it while another thread may read it.
    std::atomic<int> s_Failures{0};

    void ReportFailure(const char* message)
    {
        s_Failures.fetch_add(1, std::memory_order_relaxed);
        ErrorString(message);
    }

    Thread& Writer()
    {
        // Lives to the end of the process.
        if (s_Writer == nullptr)
            s_Writer = new Thread();
        return *s_Writer;
    }

    bool ReadFrame(int x, int y, int width, int height, uint8_t* rgba)
    {
        if (s_Calls.readFrame != nullptr)
            return s_Calls.readFrame(x, y, width, height, rgba);
        return Nerra::IsGfxDevice() && Nerra::GetGfxDevice().CaptureScreenshot(x, y, width, height, rgba);
    }

    void* WriteScreenshot(void* userData)
    {
        WriterJob* job = static_cast<WriterJob*>(userData);
        CapturedImage& image = *job->image;
        // Stored as 3 bytes a pixel.
        if (image.format != kFormatRGB24)
        {
            const size_t count = size_t(image.width) * size_t(image.height);
            // Packs in place from the front: pixel 1 moves from bytes 4-6 to bytes 3-5, so a write
            // does not reach pixels still to be read. Source and destination overlap there, which
            // is why memcpy would not do.
            for (size_t i = 0; i < count; ++i)
                memmove(&image.pixels[i * 3], &image.pixels[i * 4], 3);
            image.pixels.resize(count * 3);
            image.format = kFormatRGB24;
            image.rowBytes = image.width * 3;
        }
        if (!WritePNGFile(ImageReference(image.width, image.height, image.width * 3, kTexFormatRGB24, image.pixels.data()),
                          job->path))
            ReportFailure("Failed to store screen shot");
        delete job->image;
        delete job;
        return nullptr;
    }

    // Fills a picture of n * w by n * h from n * n renders at window size. Each render is shifted
    // by a fraction of a pixel, and pass i, j supplies row i and column j of every n by n block,
    // so result must already have those dimensions.
    void CaptureTiles(CapturedImage& result, int n, int x, int y, int w, int h)
    {
        CapturedImage tile(w, h);
        CameraRegistry& registry = GetCameraRegistry();

        // Ids are kept because rendering runs scripts, which may destroy a camera between passes.
        struct SavedCamera
        {
            int instanceID;
            Rectf viewport;
        };
        std::vector<SavedCamera> cameras;
        for (const PPtr<Camera>& entry : registry.GetOnscreenCameras())
        {
            if (const Camera* camera = entry)
                cameras.push_back({ camera->GetInstanceID(), camera->GetNormalizedViewportRect() });
        }

        struct SavedTexture
        {
            int instanceID;
            float bias;
        };
        std::vector<SavedTexture> textures;
        std::vector<Object*> textureObjects;
        Object::FindAllDerivedObjectPointers(ClassID::Texture, &textureObjects, false);
        // Each pass picks mip levels for the window size although the picture is n times finer, so
        // the bias drops by log2(n) and one level more: for n = 4 by 3.
        const float biasShift = 1.0f + std::log2(float(n));
        for (Object* object : textureObjects)
        {
            Texture* texture = static_cast<Texture*>(object);
            textures.push_back({ texture->GetInstanceID(), texture->GetMipMapBias() });
            if (texture->HasMipMap())
                texture->SetMipMapBias(texture->GetMipMapBias() - biasShift);
            texture->ApplySettings();
        }

        int savedMinAniso = 1;
        int savedMaxAniso = 16;
        Texture::GetGlobalAnisoLimits(savedMinAniso, savedMaxAniso);
        Texture::SetGlobalAnisoLimits(16, 16);

        for (int i = 0; i < n; ++i)
        {
            for (int j = 0; j < n; ++j)
            {
                for (const SavedCamera& saved : cameras)
                {
                    Camera* camera = static_cast<Camera*>(Object::FindLoadedObject(saved.instanceID));
                    if (camera == nullptr)
                        continue;
                    // The matrices start afresh in each pass, or the shifts would add up.
                    camera->ResetProjectionMatrix();
                    camera->ResetWorldToCameraMatrix();
                    const Rectf viewport = camera->GetScreenViewportRect(false);
                    Matrix4x4f projection = camera->GetProjectionMatrix();
                    // The shift in pixels, from -0.5 to just under 0.5, divided by half the
                    // viewport because clip space is 2 units wide. For n = 4 and a width of 800, j
                    // = 0 gives -0.5 / 400 = -0.00125 and j = 3 gives 0.000625.
                    const float dx = (float(j) / float(n) - 0.5f) / (viewport.width * 0.5f);
                    const float dy = (float(i) / float(n) - 0.5f) / (viewport.height * 0.5f);
                    // Both branches move the picture by -dx, -dy. An orthographic matrix takes
                    // that in its translation column; in a perspective one the third column is
                    // multiplied by view z and later divided by -z, which turns the sign round.
                    if (camera->GetOrthographic())
                    {
                        projection[12] -= dx;
                        projection[13] -= dy;
                    }
                    else
                    {
                        projection[8] += dx;
                        projection[9] += dy;
                    }
                    camera->SetProjectionMatrix(projection);
                }
                registry.RenderCameras();
                if (s_Calls.repaintGUI != nullptr)
                    s_Calls.repaintGUI();
                if (!ReadFrame(x, y, w, h, tile.pixels.data()))
                    continue;
                for (int v = 0; v < h; ++v)
                {
                    for (int u = 0; u < w; ++u)
                    {
                        const size_t from = (size_t(v) * size_t(w) + size_t(u)) * 4;
                        // For n = 2, w = 100 and pass i = 1, j = 0, tile pixel u = 3, v = 5 lands
                        // in row 11, column 6: (11 * 200 + 6) * 4 = 8824.
                        const size_t to = ((size_t(v) * size_t(n) + size_t(i)) * size_t(result.width) +
                                              size_t(u) * size_t(n) + size_t(j)) * 4;
                        memcpy(&result.pixels[to], &tile.pixels[from], 4);
                    }
                }
            }
        }

        Texture::SetGlobalAnisoLimits(savedMinAniso, savedMaxAniso);
        // The saved bias is set outright, not shifted back, and textures destroyed meanwhile are
        // skipped.
        for (const SavedTexture& saved : textures)
        {
            if (Texture* texture = static_cast<Texture*>(Object::FindLoadedObject(saved.instanceID)))
            {
                texture->SetMipMapBias(saved.bias);
                texture->ApplySettings();
            }
        }
        for (const SavedCamera& saved : cameras)
        {
            if (Camera* camera = static_cast<Camera*>(Object::FindLoadedObject(saved.instanceID)))
            {
                camera->SetNormalizedViewportRect(saved.viewport);
                camera->ResetProjectionMatrix();
                camera->ResetWorldToCameraMatrix();
            }
        }
    }
}

const ScreenshotCalls& GetScreenshotCalls()
{
    return s_Calls;
}

void SetScreenshotCalls(const ScreenshotCalls& calls)
{
    s_Calls = calls;
}

void QueueScreenshot(const std::string& fileName, int superSize)
{
    // The documents folder is made when missing, as for the persistent data path; one that cannot be made
    // leaves the store to fail and say so.
    std::string folder = GetPersistentDataPath();
    if (folder.empty())
        folder = GetDocumentsPath();
    QueueScreenshotAtPath(AppendPathName(folder, fileName), superSize);
}

// Replaces a request still waiting. The factor is held within 0 to 16, so 20 becomes 16 and -3
// becomes 0.
void QueueScreenshotAtPath(const std::string& path, int superSize)
{
    delete[] s_PendingPath;
    s_PendingPath = new char[path.size() + 1];
    memcpy(s_PendingPath, path.c_str(), path.size() + 1);
    s_SuperSize = superSize < 0 ? 0 : (superSize > 16 ? 16 : superSize);
}

bool IsScreenshotQueued()
{
    return s_PendingPath != nullptr;
}

void CaptureScreenshotIfQueued()
{
    if (s_PendingPath == nullptr)
        return;
    // Set before the attempt, so it names the path even if the capture fails.
    s_LastCapturedPath = s_PendingPath;
    const int n = s_SuperSize;
    const Rectf window = GetCameraRegistry().GetWindowRect();
    const int x = int(window.x);
    const int y = int(window.y);
    const int w = int(window.width);
    const int h = int(window.height);

    CapturedImage* image = nullptr;
    if (n < 2)
    {
        image = new CapturedImage(w, h);
        if (!ReadFrame(x, y, w, h, image->pixels.data()))
        {
            delete image;
            image = nullptr;
        }
    }
    else
    {
        image = new CapturedImage(n * w, n * h);
        CaptureTiles(*image, n, x, y, w, h);
    }

    if (image != nullptr)
    {
        WriterJob* job = new WriterJob{ s_PendingPath, image };
        Thread& writer = Writer();
        // The one thread object is reused, so the previous picture must be stored before the next
        // job starts.
        writer.WaitForExit(false);
        if (!writer.Run(&WriteScreenshot, job))
        {
            delete job->image;
            delete job;
            ReportFailure("Failed to store screen shot");
        }
    }
    else
        ReportFailure("Failed to capture screen shot");

    // Dropped after a failure too, so the next call does not try again.
    delete[] s_PendingPath;
    s_PendingPath = nullptr;
}

const std::string& GetLastCapturedScreenshotPath()
{
    return s_LastCapturedPath;
}

int GetScreenshotFailureCount()
{
    return s_Failures.load(std::memory_order_relaxed);
}

// Returns at once if no capture has created the writer yet.
void WaitForScreenshotWriter()
{
    if (s_Writer != nullptr)
        s_Writer->WaitForExit(false);
}
