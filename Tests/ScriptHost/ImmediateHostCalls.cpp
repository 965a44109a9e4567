// The host calls of class Nerra.Tests.Host.TestImmediate: the device's matrices and the script matrix
// stacks, the render settings' skybox, what the compute-buffer calls handed the device, and the GUI windows
// the GUI manager keeps. The host's devices are the player's ES 2 and ES 3 devices with their compute-buffer
// slots (no-ops on GLES) noted.

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/GfxDevice/DirectDrawing.h"
#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceGLES30.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    // What the compute-buffer slots were handed; the finaliser thread reaches the device too.
    struct ComputeNotes
    {
        // Held only around reads and writes of the notes. The device overrides take it after the
        // base call returns, so no device work runs under it.
        std::mutex lock;
        // The size of the latest write for each id, not a sum: 64 bytes and then 16 to the same id
        // leaves 16. Entries are not erased, so a size can still be read after its buffer is gone.
        std::map<Nerra::ComputeBufferID, long long> bytesWritten;
        // Keyed by slot index, with the buffer id as value; emptied when the device clears its
        // targets.
        std::map<int, Nerra::ComputeBufferID> randomWriteTargets;
        // 0 means no draw since the last take.
        Nerra::ComputeBufferID lastIndirectDraw = 0;
        // Source, destination and offset of the last counter copy.
        int lastCountCopy[3] = { 0, 0, 0 };
    };
    // Made on first use and never deleted, so a finaliser thread that still reaches the device
    // while the process exits finds a live mutex and maps. C++ makes the first call safe from
    // several threads at once.
    ComputeNotes& Notes()
    {
        static ComputeNotes* notes = new ComputeNotes;
        return *notes;
    }

    // Works over either device class: each override first passes its arguments unchanged to
    // Device, then notes them under the lock. Calls that are not overridden go straight to the
    // base.
    template<class Device>
    class NotingDevice : public Device
    {
    public:
        void SetComputeBufferData(Nerra::ComputeBufferID id, const void* data, size_t size) override
        {
            Device::SetComputeBufferData(id, data, size);
            std::lock_guard<std::mutex> guard(Notes().lock);
            // Assignment adds the id or replaces its earlier size. A write of 0 bytes is noted as
            // 0, which Immediate_BytesWritten tells apart from the -1 of an id never written.
            Notes().bytesWritten[id] = (long long)size;
        }
        void CopyComputeBufferCount(Nerra::ComputeBufferID source, Nerra::ComputeBufferID destination,
                                    uint32_t offset) override
        {
            Device::CopyComputeBufferCount(source, destination, offset);
            std::lock_guard<std::mutex> guard(Notes().lock);
            Notes().lastCountCopy[0] = source;
            Notes().lastCountCopy[1] = destination;
            Notes().lastCountCopy[2] = int(offset);
        }
        void SetRandomWriteTargetBuffer(int index, Nerra::ComputeBufferID id) override
        {
            Device::SetRandomWriteTargetBuffer(index, id);
            std::lock_guard<std::mutex> guard(Notes().lock);
            // Setting id 0 keeps an entry, but Immediate_RandomWriteTarget answers 0 for it just
            // as for an index with no entry.
            Notes().randomWriteTargets[index] = id;
        }
        void ClearRandomWriteTargets() override
        {
            Device::ClearRandomWriteTargets();
            std::lock_guard<std::mutex> guard(Notes().lock);
            Notes().randomWriteTargets.clear();
        }
        void DrawProceduralIndirect(int topology, Nerra::ComputeBufferID id, uint32_t offset) override
        {
            Device::DrawProceduralIndirect(topology, id, offset);
            std::lock_guard<std::mutex> guard(Notes().lock);
            Notes().lastIndirectDraw = id;
        }
    };

    // 0 world, 1 view, 2 projection.
    void Immediate_DeviceMatrix(int which, Matrix4x4f* result)
    {
        *result = Matrix4x4f::Identity();
        // The identity is written first, so the caller's matrix is filled even when there is no
        // device to ask.
        if (!Nerra::IsGfxDevice())
            return;
        const Nerra::GfxDevice& device = Nerra::GetGfxDevice();
        // Any value other than 0 and 1 selects the projection matrix; there is no range check.
        const float* source = which == 0 ? device.GetWorldMatrix()
                            : which == 1 ? device.GetViewMatrix()
                                         : device.GetProjectionMatrix();
        CopyMatrix(source, result->GetPtr());
    }

    // 0 world, 1 view, 2 projection.
    int Immediate_MatrixStackDepth(int which)
    {
        // These are the script-side stacks, not the device's matrices, so no device is needed. As
        // above, any other value counts as projection.
        const Nerra::GLMatrixStacks& stacks = Nerra::GetGLMatrixStacks();
        return which == 0 ? stacks.world.GetDepth() : which == 1 ? stacks.view.GetDepth() : stacks.projection.GetDepth();
    }

    MonoObject* Immediate_SetSkybox(MonoObject* material)
    {
        RenderSettings* settings = GetRenderSettingsPtr();
        if (settings == nullptr)
            return nullptr;
        // Read before the setter replaces it; the caller gets the old material back and can hand
        // it in again to restore the skybox.
        Nerra::Material* before = settings->GetSkyboxMaterial();
        settings->SetSkyboxMaterial(ManagedWrapperTo<Nerra::Material>(material));
        return GetOrCreateManagedWrapper(before);
    }

    // -1 for a null or released buffer.
    int Immediate_ComputeBufferID(MonoObject* buffer)
    {
        const auto* native = static_cast<const Nerra::ComputeBuffer*>(GetHandleObjectAddress(buffer));
        return native != nullptr ? native->GetBufferHandle() : -1;
    }

    // -1 when nothing was written to the id.
    long long Immediate_BytesWritten(int id)
    {
        // The guard lives until the return value has been read, so another thread cannot change
        // the map between the lookup and the use of its iterator.
        std::lock_guard<std::mutex> guard(Notes().lock);
        const auto found = Notes().bytesWritten.find(id);
        return found != Notes().bytesWritten.end() ? found->second : -1;
    }

    // 0 when no buffer is set at the index.
    int Immediate_RandomWriteTarget(int index)
    {
        std::lock_guard<std::mutex> guard(Notes().lock);
        const auto found = Notes().randomWriteTargets.find(index);
        return found != Notes().randomWriteTargets.end() ? found->second : 0;
    }

    // The buffer of the last indirect draw the device made, and forgetting it.
    int Immediate_TakeLastIndirectDraw()
    {
        // Reading and resetting happen under one lock, so a draw noted by another thread falls
        // either before the take or after it and is not lost between the two. A second take with
        // no draw between answers 0.
        std::lock_guard<std::mutex> guard(Notes().lock);
        const int id = Notes().lastIndirectDraw;
        Notes().lastIndirectDraw = 0;
        return id;
    }

    // Source, destination and offset of the last counter copy the device made (zeros for none), forgotten
    // afterwards.
    MonoArray* Immediate_TakeLastCountCopy()
    {
        // The notes are copied out and zeroed under the lock, and the managed array is made after
        // it is released. Allocating can start a garbage collection, which should not run while
        // this thread holds a lock that the finaliser thread may want.
        int copy[3];
        {
            std::lock_guard<std::mutex> guard(Notes().lock);
            std::copy(std::begin(Notes().lastCountCopy), std::end(Notes().lastCountCopy), copy);
            std::fill(std::begin(Notes().lastCountCopy), std::end(Notes().lastCountCopy), 0);
        }
        MonoArray* result = mono_array_new(mono_domain_get(), mono_get_int32_class(), 3);
        for (int i = 0; i < 3; ++i)
            mono_array_set(result, int32_t, i, copy[i]);
        return result;
    }

    // Compute and indirect draws offered by the device or not; answers whether they were before.
    MonoBoolean Immediate_SetIndirectDrawSupported(MonoBoolean supported)
    {
        // The old answer is true only if both flags were set: compute on with indirect off answers
        // 0. Both flags then get the same new value in the shared capabilities.
        Nerra::GraphicsCaps& caps = Nerra::GetGraphicsCaps();
        const bool before = caps.hasComputeShaders && caps.hasDrawIndirect;
        caps.hasComputeShaders = caps.hasDrawIndirect = supported != 0;
        return before ? 1 : 0;
    }

    int Immediate_LiveComputeBufferCount()
    {
        return int(Nerra::ComputeBuffer::GetLiveCount());
    }

    // The GUI windows the manager keeps between passes: the ids front to back, then the modal one's (-1 for
    // none), and the focused id.
    const GUIWindowState* KeptWindows()
    {
        // Null without a manager, and the state's own pointer may be null too, so callers check
        // the result. It points into the manager's state and is fetched afresh for each call.
        GUIManager* manager = GetGUIManagerPtr();
        return manager != nullptr ? manager->GetKeyboardState().windows : nullptr;
    }

    MonoArray* Immediate_WindowIDs()
    {
        const GUIWindowState* windows = KeptWindows();
        const size_t count = windows != nullptr ? windows->windows.size() : 0;
        // One slot more than there are windows, for the modal id. Windows 7 and 3 with modal
        // window 5 give {7, 3, 5}; with no windows and no modal one the array is {-1}.
        MonoArray* result = mono_array_new(mono_domain_get(), mono_get_int32_class(), uintptr_t(count + 1));
        for (size_t i = 0; i < count; ++i)
            mono_array_set(result, int32_t, i, windows->windows[i]->id);
        // Written on every path, so the last element is the modal answer whatever the length.
        mono_array_set(result, int32_t, count,
            windows != nullptr && windows->modalWindow != nullptr ? windows->modalWindow->id : -1);
        return result;
    }

    int Immediate_FocusedWindowID()
    {
        // -1 here means that there is no window state; otherwise the id is passed on as the
        // manager holds it.
        const GUIWindowState* windows = KeptWindows();
        return windows != nullptr ? windows->focusedWindowID : -1;
    }

    // Each string names the managed class and method that the native function answers. Some differ
    // from the native name, as GetDeviceMatrix does from Immediate_DeviceMatrix, so renaming a
    // managed method means changing its string here. Parameters must agree in order and type with
    // the managed declaration.
    const InternalCallEntry kImmediateCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::WindowIDs", Immediate_WindowIDs),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::FocusedWindowID", Immediate_FocusedWindowID),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::GetDeviceMatrix", Immediate_DeviceMatrix),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::MatrixStackDepth", Immediate_MatrixStackDepth),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::SetSkybox", Immediate_SetSkybox),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::ComputeBufferID", Immediate_ComputeBufferID),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::BytesWritten", Immediate_BytesWritten),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::RandomWriteTarget", Immediate_RandomWriteTarget),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::TakeLastIndirectDraw", Immediate_TakeLastIndirectDraw),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::TakeLastCountCopy", Immediate_TakeLastCountCopy),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::SetIndirectDrawSupported",
            Immediate_SetIndirectDrawSupported),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestImmediate::LiveComputeBufferCount", Immediate_LiveComputeBufferCount),
    };
    NERRA_INTERNAL_CALL_TABLE(kImmediateTable, kImmediateCalls);
}

// 3 makes the ES 3 device and any other number the ES 2 one. The shared graphics capabilities are
// filled in on the way, so a call changes them for the whole process. The device comes from new
// and is handed to the caller as a raw pointer.
Nerra::GfxDevice* CreateHostGLESDevice(int majorVersion)
{
    // Comes first, since the steps below rely on the GLES functions being loaded.
    Nerra::LoadGLESFunctions();
    if (majorVersion == 3)
    {
        Nerra::InitGLES30Capabilities(Nerra::GetGraphicsCaps());
        // After the init call, so that the override has the last word over the detected
        // capabilities, and before the device is made, so that the device starts with the final
        // values.
        Nerra::ApplyGraphicsCapsOverride(Nerra::GetGraphicsCaps());
        return new NotingDevice<Nerra::GfxDeviceGLES30>();
    }
    Nerra::InitGLES20Capabilities(Nerra::GetGraphicsCaps());
    Nerra::ApplyGraphicsCapsOverride(Nerra::GetGraphicsCaps());
    return new NotingDevice<Nerra::GfxDeviceGLES20>();
}

// Only the table is handed over. The device, render settings and GUI manager are looked up when a
// script makes a call, so they need not exist yet.
void RegisterImmediateHostCalls()
{
    RegisterInternalCallTable(kImmediateTable);
}
