#pragma once
// A device GPU program. This first form is the base that the device destroys; the program kinds come
// with the GPU program objects.

namespace Nerra
{
    class GpuProgram
    {
    public:
        virtual ~GpuProgram() = default;
    };

    // What creating a program reports back; filled by the program kinds.
    struct GpuProgramCreateStatus
    {
        bool created = false;
    };
}
