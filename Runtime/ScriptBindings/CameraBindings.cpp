// NerraEngine.Camera: the camera's settings, matrices, rectangles and conversions, and the registry's
// current camera and camera list.

#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Each function here is the native side of one managed Camera member. An instance call
    // converts its managed self to the native Camera, raising on failure, and does its work only
    // when the conversion gives one; after a raise it returns a neutral value at once. Calls
    // without a self ask the camera registry or the main camera search instead. Large values
    // travel through pointers given by the caller, small ones as plain arguments and results. The
    // functions become reachable from scripts through kCalls, which the last line publishes under
    // a name of its own.
    NERRA_BINDING_CONVERSIONS(Camera, Camera)

#define NERRA_CAMERA_PROPERTY(Name, Type, Getter, Setter)                      \
    Type Camera_get_##Name(MonoObject* self)                                  \
    {                                                                         \
        Camera* camera = ManagedWrapperToCameraOrRaise(self);                 \
        return camera ? Type(camera->Getter()) : Type();                      \
    }                                                                         \
    void Camera_set_##Name(MonoObject* self, Type value)                      \
    {                                                                         \
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))             \
            camera->Setter(value);                                            \
    }

    NERRA_CAMERA_PROPERTY(fieldOfView, float, GetFov, SetFov)
    NERRA_CAMERA_PROPERTY(nearClipPlane, float, GetNear, SetNear)
    NERRA_CAMERA_PROPERTY(farClipPlane, float, GetFar, SetFar)
    NERRA_CAMERA_PROPERTY(orthographicSize, float, GetOrthographicSize, SetOrthographicSize)
    NERRA_CAMERA_PROPERTY(depth, float, GetDepth, SetDepth)
    NERRA_CAMERA_PROPERTY(aspect, float, GetAspect, SetAspect)
    NERRA_CAMERA_PROPERTY(cullingMask, int, GetCullingMask, SetCullingMask)
    NERRA_CAMERA_PROPERTY(eventMask, int, GetEventMask, SetEventMask)
    NERRA_CAMERA_PROPERTY(clearFlags, int, GetClearFlags, SetClearFlags)
    NERRA_CAMERA_PROPERTY(transparencySortMode, int, GetTransparencySortMode, SetTransparencySortMode)
    NERRA_CAMERA_PROPERTY(depthTextureMode, int, GetDepthTextureMode, SetDepthTextureMode)
#undef NERRA_CAMERA_PROPERTY

    MonoBoolean Camera_get_orthographic(MonoObject* self)
    {
        // A failed conversion has raised already; the null test before the call keeps
        // GetOrthographic off a null camera, and the 0 returned then is only a filler.
        Camera* camera = ManagedWrapperToCameraOrRaise(self);
        return camera && camera->GetOrthographic() ? 1 : 0;
    }

    // MonoBoolean is an integer type, so the value is compared with 0 rather than passed on: 1 and
    // 2 both switch orthographic on.
    void Camera_set_orthographic(MonoObject* self, MonoBoolean value)
    {
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            camera->SetOrthographic(value != 0);
    }

    // The stored flag is written; the getter answers whether HDR is in effect.
    MonoBoolean Camera_get_hdr(MonoObject* self)
    {
        // The answer may be 0 right after set_hdr stored 1. A script that saves this value and
        // writes it back later stores the effective state, not necessarily the flag that was
        // there.
        Camera* camera = ManagedWrapperToCameraOrRaise(self);
        return camera && camera->CalculateUsingHDR() ? 1 : 0;
    }

    void Camera_set_hdr(MonoObject* self, MonoBoolean value)
    {
        // Only the request is stored here; CalculateUsingHDR decides at each get what comes of it.
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            camera->SetHDR(value != 0);
    }

    // The colour comes by address, as do the rectangles and matrices below. The pointer is read
    // only once the camera is known, and it is not checked for null itself.
    void Camera_INTERNAL_set_backgroundColor(MonoObject* self, const ColorRGBAf* value)
    {
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            camera->SetBackgroundColor(*value);
    }

    // With no camera the caller's rectangle is left untouched; the raised exception is the only
    // result.
    void Camera_INTERNAL_get_rect(MonoObject* self, Rectf* value)
    {
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            *value = camera->GetNormalizedViewportRect();
    }

    // This takes the normalised rectangle, while pixelRect below is in screen units. The value is
    // handed to the camera as it comes, with no clamping at this level.
    void Camera_INTERNAL_set_rect(MonoObject* self, const Rectf* value)
    {
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            camera->SetNormalizedViewportRect(*value);
    }

    // Passes the same true to GetScreenViewportRect as pixelWidth and pixelHeight do. Keep the
    // three alike, or a script would read a pixelRect whose size differs from the two single
    // values.
    void Camera_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
    {
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            *value = camera->GetScreenViewportRect(true);
    }

    float Camera_get_pixelWidth(MonoObject* self)
    {
        Camera* camera = ManagedWrapperToCameraOrRaise(self);
        // The width is passed on as the float the rectangle holds; no rounding is done here. 0
        // stands in when the conversion raised.
        return camera ? camera->GetScreenViewportRect(true).width : 0.0f;
    }

    float Camera_get_pixelHeight(MonoObject* self)
    {
        Camera* camera = ManagedWrapperToCameraOrRaise(self);
        // Computes the whole rectangle again for one member, so a change of the viewport between
        // two gets shows at once.
        return camera ? camera->GetScreenViewportRect(true).height : 0.0f;
    }

    MonoObject* Camera_get_targetTexture(MonoObject* self)
    {
        Camera* camera = ManagedWrapperToCameraOrRaise(self);
        // The null here covers only a failed self. Whatever GetTargetTexture gives, a null pointer
        // included, goes to GetOrCreateManagedWrapper.
        return camera ? GetOrCreateManagedWrapper(camera->GetTargetTexture()) : nullptr;
    }

    void Camera_set_targetTexture(MonoObject* self, MonoObject* texture)
    {
        // Only self goes through the raising conversion. The texture uses the plain one, so a
        // conversion that gives null reaches SetTargetTexture as null and raises nothing here.
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            camera->SetTargetTexture(ManagedWrapperTo<RenderTexture>(texture));
    }

    // The matrix is assigned into storage owned by the caller, so later moves of the camera do not
    // alter what the script holds.
    void Camera_INTERNAL_get_worldToCameraMatrix(MonoObject* self, Matrix4x4f* value)
    {
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            *value = camera->GetWorldToCameraMatrix();
    }

    void Camera_INTERNAL_get_projectionMatrix(MonoObject* self, Matrix4x4f* value)
    {
        // As with the world matrix, the caller's storage stays unwritten when self does not
        // convert.
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            *value = camera->GetProjectionMatrix();
    }

    // Conversions: (self, ref point, out result).
#define NERRA_CAMERA_CONVERSION(Name, Method)                                                  \
    void Camera_INTERNAL_CALL_##Name(MonoObject* self, const Vector3f* point, Vector3f* result) \
    {                                                                                          \
        Camera* camera = ManagedWrapperToCameraOrRaise(self);                                  \
        *result = camera ? camera->Method(*point) : Vector3f(0.0f, 0.0f, 0.0f);                \
    }

    // Each use defines Camera_INTERNAL_CALL_ followed by the first argument, which must match the
    // function named in kCalls; the second argument is the Camera method to call. Unlike the
    // matrix getters, these write the result in every case: with no camera the script's vector
    // becomes (0, 0, 0) beside the raised exception.
    NERRA_CAMERA_CONVERSION(WorldToScreenPoint, WorldToScreenPoint)
    NERRA_CAMERA_CONVERSION(WorldToViewportPoint, WorldToViewportPoint)
    NERRA_CAMERA_CONVERSION(ViewportToWorldPoint, ViewportToWorldPoint)
    NERRA_CAMERA_CONVERSION(ScreenToWorldPoint, ScreenToWorldPoint)
    NERRA_CAMERA_CONVERSION(ScreenToViewportPoint, ScreenToViewportPoint)
#undef NERRA_CAMERA_CONVERSION

    // The point's z is not used.
    void Camera_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, Ray* result, const Vector3f* point)
    {
        // The result comes before the point here, the reverse of the conversions above, so the two
        // must not be swapped to look alike. A point (100, 50, 7) gives the same ray as (100, 50,
        // 0).
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            *result = camera->ScreenPointToRay(Vector2f(point->x, point->y));
    }

    // The two arguments fail in different ways: a self that does not convert raises an exception,
    // while a source that does not convert only logs an error and leaves this camera as it was.
    void Camera_CopyFrom(MonoObject* self, MonoObject* other)
    {
        Camera* camera = ManagedWrapperToCameraOrRaise(self);
        if (camera == nullptr)
            return;
        // The conversion without a raise is used so that the message below is reported in place of
        // a null exception.
        Camera* source = ManagedWrapperToCamera(other);
        if (source == nullptr)
        {
            // The id is that of the receiving camera, the only one known at this point, and ties
            // the log entry to it. No exception is raised, so the calling script carries on.
            ErrorStringObject("Camera to copy from must not be null", camera->GetInstanceID());
            return;
        }
        // Reached only with two valid cameras, which is why the source can be passed by reference.
        camera->CopyFrom(*source);
    }

    // A script's render of the camera: culled and drawn now, the device state kept.
    void Camera_Render(MonoObject* self)
    {
        // The null shader means no replacement; otherwise this is the call that RenderWithShader
        // makes, with the same render flag.
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            camera->StandaloneRender(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    }

    // The same with every material drawn by the shader's sub-shader of the same tag value.
    void Camera_RenderWithShader(MonoObject* self, MonoObject* shader, MonoString* tag)
    {
        // A null tag is replaced by an empty std::string without calling the string conversion. A
        // shader that converts to null is passed on without a raise, and together with a null tag
        // that makes the same call as Camera_Render.
        if (Camera* camera = ManagedWrapperToCameraOrRaise(self))
            camera->StandaloneRender(Camera::kRenderFlagSetRenderTarget, ManagedWrapperTo<Shader>(shader),
                tag != nullptr ? ScriptingStringToStdString(tag) : std::string());
    }

    // The first enabled camera of the game objects tagged as main camera.
    MonoObject* Camera_get_main()
    {
        // The search runs again at each get and nothing is kept here, so a change of tag or
        // enabled state is seen by the next call.
        return GetOrCreateManagedWrapper(FindMainCamera());
    }

    MonoObject* Camera_get_current()
    {
        // A static property: there is no self to check, and the registry's answer goes straight to
        // the wrapper lookup.
        return GetOrCreateManagedWrapper(GetCameraRegistry().GetCurrentCamera());
    }

    int Camera_get_allCamerasCount()
    {
        // The same count that GetAllCameras tests the array against, so an array of this length is
        // accepted as long as no camera is added in between.
        return GetCameraRegistry().GetCameraCount();
    }

    // Screen cameras then off-screen cameras from index 0 on; later elements keep their values.
    int Camera_GetAllCameras(MonoArray* cameras)
    {
        // Must come before the length test, which reads the array.
        if (cameras == nullptr)
        {
            // The text in brackets is the literal message of the exception, not the result of
            // formatting a pointer.
            RaiseNullException("(null)");
            return 0;
        }
        const CameraRegistry& registry = GetCameraRegistry();
        // A longer array is accepted. With three cameras, an array of two raises and stays
        // unchanged; an array of five gets elements 0 to 2, keeps 3 and 4, and the call returns 3.
        if (GetScriptingArrayLength(cameras) < registry.GetCameraCount())
        {
            RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. "
                                   "Use Camera.allCamerasCount to get the needed size.");
            // The 0 only ends the call; the script sees the exception instead.
            return 0;
        }
        // Kept for the next call: scripts ask every frame.
        static std::vector<Camera*> all;
        // All calls share this one vector, so two of them must not run at the same time. The
        // pointers in it are used only within the call that fetched them.
        registry.GetAllCameras(all);
        // Serves both as the next index and as the result: after the last write it equals the
        // number of cameras stored.
        int count = 0;
        for (Camera* camera : all)
            SetScriptingArrayElementObject(cameras, count++, GetOrCreateManagedWrapper(camera));
        return count;
    }

    // Pairs each managed member, written as namespace, class and method, with its function. The
    // text must match the managed declaration exactly. It carries no parameter list, so a changed
    // signature has to be changed on both sides by hand. The get_ and set_ functions of the plain
    // properties are made by NERRA_CAMERA_PROPERTY, so searching for their full names finds only
    // these entries.
    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_fieldOfView", Camera_get_fieldOfView),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_fieldOfView", Camera_set_fieldOfView),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_nearClipPlane", Camera_get_nearClipPlane),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_nearClipPlane", Camera_set_nearClipPlane),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_farClipPlane", Camera_get_farClipPlane),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_farClipPlane", Camera_set_farClipPlane),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_orthographicSize", Camera_get_orthographicSize),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_orthographicSize", Camera_set_orthographicSize),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_orthographic", Camera_get_orthographic),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_orthographic", Camera_set_orthographic),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_depth", Camera_get_depth),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_depth", Camera_set_depth),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_aspect", Camera_get_aspect),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_aspect", Camera_set_aspect),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_cullingMask", Camera_get_cullingMask),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_cullingMask", Camera_set_cullingMask),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_eventMask", Camera_get_eventMask),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_eventMask", Camera_set_eventMask),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_clearFlags", Camera_get_clearFlags),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_clearFlags", Camera_set_clearFlags),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_transparencySortMode", Camera_get_transparencySortMode),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_transparencySortMode", Camera_set_transparencySortMode),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_depthTextureMode", Camera_get_depthTextureMode),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_depthTextureMode", Camera_set_depthTextureMode),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_hdr", Camera_get_hdr),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_hdr", Camera_set_hdr),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_set_backgroundColor", Camera_INTERNAL_set_backgroundColor),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_get_rect", Camera_INTERNAL_get_rect),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_set_rect", Camera_INTERNAL_set_rect),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_get_pixelRect", Camera_INTERNAL_get_pixelRect),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_pixelWidth", Camera_get_pixelWidth),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_pixelHeight", Camera_get_pixelHeight),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_targetTexture", Camera_get_targetTexture),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::set_targetTexture", Camera_set_targetTexture),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_get_worldToCameraMatrix",
            Camera_INTERNAL_get_worldToCameraMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_get_projectionMatrix", Camera_INTERNAL_get_projectionMatrix),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_CALL_WorldToScreenPoint",
            Camera_INTERNAL_CALL_WorldToScreenPoint),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_CALL_WorldToViewportPoint",
            Camera_INTERNAL_CALL_WorldToViewportPoint),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint",
            Camera_INTERNAL_CALL_ViewportToWorldPoint),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint",
            Camera_INTERNAL_CALL_ScreenToWorldPoint),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint",
            Camera_INTERNAL_CALL_ScreenToViewportPoint),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::INTERNAL_CALL_ScreenPointToRay",
            Camera_INTERNAL_CALL_ScreenPointToRay),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::CopyFrom", Camera_CopyFrom),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::Render", Camera_Render),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::RenderWithShader", Camera_RenderWithShader),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_main", Camera_get_main),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_current", Camera_get_current),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::get_allCamerasCount", Camera_get_allCamerasCount),
        NERRA_INTERNAL_CALL("NerraEngine.Camera::GetAllCameras", Camera_GetAllCameras),
    };
}

// kCalls sits in the unnamed namespace, so other binding files can use that name too;
// kCameraBindings is the name that has to be unique.
NERRA_INTERNAL_CALL_TABLE(kCameraBindings, kCalls);
