#include "Runtime/Shaders/Shader.h"

namespace
{
    std::vector<int>& PendingUnloads()
    {
        static std::vector<int> pending;
        return pending;
    }
}

const Prismal::PassState* Shader::GetFirstPassState() const
{
    // Runtime shaders have no subshaders to walk yet.
    return nullptr;
}

Shader* Shader::GetErrorShader()
{
    // The built-in resources hold no shaders yet.
    return nullptr;
}

void Shader::QueueForUnload(const Shader& shader) { PendingUnloads().push_back(shader.GetInstanceID()); }

const std::vector<int>& Shader::GetPendingUnloads() { return PendingUnloads(); }

void Shader::ClearPendingUnloads() { PendingUnloads().clear(); }
