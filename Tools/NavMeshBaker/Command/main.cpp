// Bakes a navigation-mesh description: nerra_navmesh_bake [--container] <input.txt> <output>
// Writes the NavMesh object's binary form, or with --container the bare data container.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

// Runs parse, bake and write in that order, and opens the output only after baking succeeded, so
// bad input leaves an existing output file untouched. Exits with 2 for wrong usage, 1 for a
// failure and 0 on success.
int main(int argc, char** argv)
{
    const bool containerOnly = argc == 4 && std::string(argv[1]) == "--container";
    if (containerOnly)
    {
        // Drops the option so that argv[1] is the input and argv[2] the output in both forms.
        ++argv;
        --argc;
    }
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: nerra_navmesh_bake [--container] <input.txt> <output>\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << input.rdbuf();
    NavMeshBaker::Description description;
    std::string error;
    if (!NavMeshBaker::Parse(text.str(), description, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The NavMesh below is an engine object, so the object model and its classes must be set up
    // first.
    InitializeObjectModelRuntime();
    RegisterAllClasses();
    NavMesh* mesh = static_cast<NavMesh*>(ProduceObjectOfClass<NavMesh>(kMemNavigation, kCreateObjectDefault));
    mesh->AssignNewInstanceID();
    if (!NavMeshBaker::BakeInto(description, *mesh, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        DeleteObject(mesh);
        return 1;
    }
    dynamic_array<uint8_t> bytes;
    if (containerOnly)
        bytes.assign(mesh->GetMeshData(), mesh->GetMeshData() + mesh->GetMeshDataSize());
    else
        WriteObjectToBuffer(*mesh, bytes);
    // The bytes are a separate copy by now, so the object can go before the file is written.
    DeleteObject(mesh);
    std::ofstream output(argv[2], std::ios::binary);
    output.write(reinterpret_cast<const char*>(bytes.begin()), std::streamsize(bytes.size()));
    // A stream that did not open stays failed through the write, so this test covers both cases.
    if (!output)
    {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
