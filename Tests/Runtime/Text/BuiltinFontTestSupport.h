#pragma once
// The sample data's built-in resources (the built-in "Arial.ttf" with its texture, material and shader), written
// into a test's folder and registered as the engine registers its built-in resources.

#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/Common/TestSupport.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace NerraTest
{
    // Empty on success, else what failed.
    inline std::string RegisterSampleBuiltinResources(PersistentManager& manager, const TemporaryFolder& folder)
    {
        const std::string path = folder.Join("nerra default resources");
        {
            SampleData::FileBuilder resources(manager, "Library/nerra default resources");
            std::string error;
            if (!SampleData::AddBuiltinFont(resources, SampleData::Options(), error) || !resources.Write(path, error))
                return error.empty() ? std::string("cannot write the built-in resources") : error;
        }
        manager.SetPathRemap("Library/nerra default resources", path);
        GetBuiltinResources().Clear();
        RegisterBuiltinResources(GetBuiltinResources());
        return std::string();
    }

    // Deletes the built-in font with its texture, material and shader (while the device that holds their GPU
    // resources is still there) and forgets the built-in resources.
    inline void DeleteSampleBuiltinResources()
    {
        if (Font* font = static_cast<Font*>(GetBuiltinResources().GetResource(ClassID::Font, "Arial.ttf")))
        {
            Object* texture = font->GetTexture();
            Nerra::Material* material = font->GetMaterial();
            Object* shader = material != nullptr ? material->GetShader() : nullptr;
            DeleteObject(font);
            for (Object* object : { texture, static_cast<Object*>(material), shader })
                if (object != nullptr)
                    DeleteObject(object);
        }
        GetBuiltinResources().Clear();
    }
}
