#pragma once
// A shader of the benchmarks that draw through materials: the object model and the shader system set up,
// then a shader object made from its text.

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"

inline Shader* NewBenchShader(const char* text)
{
    EnsureBenchGameObjectModel();
    Prismal::InitializeGlobals();
    Nerra::Material::InitializeClass();
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    shader->SetScriptText(text);
    return shader;
}
