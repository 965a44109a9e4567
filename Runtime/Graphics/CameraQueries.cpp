/*
 * Forwards camera queries through one table of function pointers shared by the whole file, testing
 * each pointer before the call, so a table may be filled only in part.
 */
#include "Runtime/Graphics/CameraQueries.h"

namespace Nerra
{
    namespace
    {
        // Its members all default to null, so it is constant-initialized and can be queried even
        // during static start-up.
        CameraQueries g_Queries;
    }

    // Replaces every slot: one left null in the new table switches its query off, and a default
    // table uninstalls them all.
    void SetCameraQueries(const CameraQueries& queries) { g_Queries = queries; }

    bool GetCurrentCameraScreenRect(bool zeroOrigin, Rectf& rect)
    {
        // With no function installed, rect is left unwritten, so read it only after a true result.
        return g_Queries.currentScreenRect != nullptr && g_Queries.currentScreenRect(zeroOrigin, rect);
    }

    bool GetCurrentCameraHDR() { return g_Queries.currentHDR != nullptr && g_Queries.currentHDR(); }

    bool GetCurrentCameraProjection(Matrix4x4f& projection)
    {
        return g_Queries.currentProjection != nullptr && g_Queries.currentProjection(projection);
    }

    bool GetCurrentCameraWorldToCamera(Matrix4x4f& matrix)
    {
        return g_Queries.currentWorldToCamera != nullptr && g_Queries.currentWorldToCamera(matrix);
    }

    bool GetCameraWindowRect(Rectf& rect) { return g_Queries.windowRect != nullptr && g_Queries.windowRect(rect); }

    void SetCameraWindowRect(const Rectf& rect)
    {
        // A rect set before installation is dropped, not kept for later.
        if (g_Queries.setWindowRect != nullptr)
            g_Queries.setWindowRect(rect);
    }
}
