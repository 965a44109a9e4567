// NerraEngine.ComputeBuffer: the handle over a device compute buffer. The managed finaliser destroys
// buffers on the runtime's finaliser thread; the engine record list is locked for that.

#include <algorithm>
#include <cstddef>

#include <mono/metadata/object.h>

#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

using Nerra::ComputeBuffer;

namespace
{
    void ComputeBuffer_InitBuffer(MonoObject* self, int count, int stride, int type)
    {
        if (self == nullptr)
            return;
        ComputeBuffer* buffer = new ComputeBuffer();
        buffer->InitBuffer(uint32_t(count), uint32_t(stride), uint32_t(type));
        SetHandleObjectAddress(self, buffer);
    }

    // The address is taken atomically, so a buffer is freed once even when Dispose and the finaliser meet.
    void ComputeBuffer_DestroyBuffer(MonoObject* self)
    {
        ReleaseHandleObjectRecord<ComputeBuffer>(self);
    }

    // elementSize is the marshalled size of the element type; the bytes read never go past the array's
    // own storage, whose elements may be smaller (bool, char).
    void ComputeBuffer_InternalSetData(MonoObject* self, MonoArray* data, int elementSize)
    {
        ComputeBuffer* buffer = HandleObjectToNativeOrRaise<ComputeBuffer>(self);
        if (buffer == nullptr || data == nullptr || elementSize <= 0)
            return;
        const size_t length = mono_array_length(data);
        if (length == 0)
            return;
        const size_t stored = size_t(mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(data))));
        const size_t bytes = std::min(size_t(elementSize) * length, stored * length);
        buffer->SetData(mono_array_addr_with_size(data, int(stored), 0), bytes);
    }

    void ComputeBuffer_CopyCount(MonoObject* source, MonoObject* destination, int destinationOffset)
    {
        ComputeBuffer::CopyCount(static_cast<ComputeBuffer*>(GetHandleObjectAddress(source)),
            static_cast<ComputeBuffer*>(GetHandleObjectAddress(destination)), uint32_t(destinationOffset));
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.ComputeBuffer::InitBuffer", ComputeBuffer_InitBuffer),
        NERRA_INTERNAL_CALL("NerraEngine.ComputeBuffer::DestroyBuffer", ComputeBuffer_DestroyBuffer),
        NERRA_INTERNAL_CALL("NerraEngine.ComputeBuffer::InternalSetData", ComputeBuffer_InternalSetData),
        NERRA_INTERNAL_CALL("NerraEngine.ComputeBuffer::CopyCount", ComputeBuffer_CopyCount),
    };
}

NERRA_INTERNAL_CALL_TABLE(kComputeBufferBindings, kCalls);
