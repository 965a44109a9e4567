// The run-time tree prototypes: each tree prototype's prefab turned into its mesh, private material copies and
// the sizes the tree renderer and the imposter need.
#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

using Nerra::Material;

namespace
{
    constexpr uint32_t kHideAndDontSave = 13;

    // Interned at each refresh: a clean-up of the names table gives names new ids.
    struct TreeMaterialNames
    {
        int color = -1;
        int cutoff = -1;

        void Intern()
        {
            color = InternPropertyName("_Color");
            cutoff = InternPropertyName("_Cutoff");
        }
    };

    TreeMaterialNames s_Names;

    // Nulls the slots but keeps the vector's length; callers clear it themselves. Null slots are
    // skipped.
    void DeleteCopies(std::vector<Material*>& copies)
    {
        for (Material*& copy : copies)
        {
            if (copy != nullptr)
                DeleteObject(copy);
            copy = nullptr;
        }
    }

    void WarnAboutTree(const Nerra::GameObject& prefab, const char* problem)
    {
        WarningStringObject(std::string("The tree ") + prefab.GetName() + problem, prefab.GetInstanceID());
    }
}

TreeDatabase::Prototype::~Prototype()
{
    ReleaseMaterials();
}

// The members are default-constructed first, so the ReleaseMaterials call inside the assignment
// finds empty vectors and deletes nothing.
TreeDatabase::Prototype::Prototype(Prototype&& other) noexcept
{
    *this = std::move(other);
}

TreeDatabase::Prototype& TreeDatabase::Prototype::operator=(Prototype&& other) noexcept
{
    // Without this test a self-assignment would delete the very copies it is about to keep.
    if (this == &other)
        return *this;
    ReleaseMaterials();
    prefab = other.prefab;
    mesh = other.mesh;
    inverseCutoffs = std::move(other.inverseCutoffs);
    materials = std::move(other.materials);
    baseColors = std::move(other.baseColors);
    billboardMaterials = std::move(other.billboardMaterials);
    height = other.height;
    top = other.top;
    width = other.width;
    aspect = other.aspect;
    bounds = other.bounds;
    bendFactor = other.bendFactor;
    // The moved-from prototype owns nothing any more.
    other.materials.clear();
    other.billboardMaterials.clear();
    other.inverseCutoffs.clear();
    other.baseColors.clear();
    return *this;
}

// The prototype owns its material copies, so they are deleted here. All four per-slot arrays are
// emptied together, which keeps their lengths equal.
void TreeDatabase::Prototype::ReleaseMaterials()
{
    DeleteCopies(materials);
    DeleteCopies(billboardMaterials);
    materials.clear();
    billboardMaterials.clear();
    inverseCutoffs.clear();
    baseColors.clear();
}

void TreeDatabase::RefreshPrototypes()
{
    s_Names.Intern();
    // Clearing first destroys the old prototypes together with their material copies. The new
    // array has one element for each source, even where setup fails: if the second of three
    // prefabs is missing, element 1 has no mesh and element 2 still belongs to the third source.
    m_Prototypes.clear();
    m_Prototypes.resize(m_TreePrototypes.size());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        SetupTreePrototype(m_Prototypes[i], m_TreePrototypes[i], m_TreePrototypes[i].bendFactor, *m_Owner);
    m_Owner->UpdateUsers(TerrainData::kTreePrototypesChanged);
}

// Checks the prefab, then its renderer and mesh, then all materials, and returns at the first
// failure after logging it. Material copies are made only when all checks have passed.
void SetupTreePrototype(TreeDatabase::Prototype& prototype, const TreePrototype& source, float bendFactor,
    TerrainData& terrainData)
{
    prototype.prefab = source.prefab;
    Nerra::GameObject* prefab = source.prefab;
    if (prefab == nullptr)
    {
        ErrorStringObject(FormatString("A tree couldn't be loaded because the prefab is missing.\nPlease select any "
                                       "instance of the %s asset in a scene and make it reference only tree prefabs "
                                       "that exist.",
                              terrainData.GetName()),
            terrainData.GetInstanceID());
        return;
    }

    auto* filter = static_cast<MeshFilter*>(prefab->GetComponentDerived(ClassID::MeshFilter));
    auto* renderer = static_cast<Renderer*>(prefab->GetComponentDerived(ClassID::Renderer));
    Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMeshPPtr()) : nullptr;
    if (renderer == nullptr || mesh == nullptr)
    {
        WarnAboutTree(*prefab, " couldn't be instanced because the prefab contains no valid mesh renderer");
        return;
    }
    // Set before the materials are checked, so a prototype can have a mesh and still lack
    // materials and sizes.
    prototype.mesh = PPtr<Mesh>(mesh);

    const int materialCount = renderer->GetMaterialCount();
    for (int i = 0; i < materialCount; ++i)
    {
        if (renderer->GetMaterial(i).IsNull())
        {
            WarnAboutTree(*prefab, " couldn't be instanced because one of the materials is missing");
            return;
        }
    }

    // Emptying the arrays first matters because resize fills only new elements; slots left from an
    // earlier setup would keep their old pointers.
    prototype.ReleaseMaterials();
    prototype.inverseCutoffs.resize(size_t(materialCount));
    prototype.materials.resize(size_t(materialCount), nullptr);
    prototype.baseColors.resize(size_t(materialCount));
    prototype.billboardMaterials.resize(size_t(materialCount), nullptr);
    for (int i = 0; i < materialCount; ++i)
    {
        Material* material = renderer->GetMaterial(i);
        // A failed slot only warns. The remaining slots and the sizes are still set up, so the
        // tree stays usable.
        if (!SetupTreeMaterial(prototype, i, *material))
            WarnAboutTree(*prefab, " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will "
                                   "not work correctly.");
    }

    const AABB& bounds = mesh->GetLocalAABB();
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    prototype.bounds = bounds;
    // Width comes from the farthest horizontal reach from the mesh's origin, on x or z and to
    // either side, so an off-centre mesh gets a wider value. Centre (1, 4, 0) and extent (2, 4, 1)
    // give height 8, top 8, reach 3, width 5.7 and aspect 0.7125.
    prototype.height = 2.0f * e.y;
    prototype.top = c.y + e.y;
    prototype.width = 1.9f * std::max(std::max(std::fabs(c.x - e.x), std::fabs(c.x + e.x)),
                                 std::max(std::fabs(c.z - e.z), std::fabs(c.z + e.z)));
    prototype.aspect = prototype.width / prototype.height;
    prototype.bendFactor = bendFactor;
}

bool SetupTreeMaterial(TreeDatabase::Prototype& prototype, int slot, Material& material)
{
    // A slot outside the arrays is ignored and reported as success, so it causes no shader
    // warning.
    if (slot < 0 || size_t(slot) >= prototype.materials.size())
        return true;
    if (s_Names.color == -1)
        s_Names.Intern();
    const size_t i = size_t(slot);
    prototype.baseColors[i] =
        material.HasProperty(s_Names.color) ? material.GetColor(s_Names.color) : ColorRGBAf(1, 1, 1, 1);
    // A cutoff of 0.25 gives 2 and one of 0.5 gives 1, which is also the value for a material
    // without the property.
    prototype.inverseCutoffs[i] = material.HasProperty(s_Names.cutoff) ? 0.5f / material.GetFloat(s_Names.cutoff) : 1.0f;

    if (prototype.materials[i] != nullptr)
        DeleteObject(prototype.materials[i]);
    if (prototype.billboardMaterials[i] != nullptr)
        DeleteObject(prototype.billboardMaterials[i]);
    // Two separate copies are needed because the billboard one gets a different shader below; the
    // prefab's own material is not changed.
    prototype.materials[i] = Material::CreateMaterialCopy(material, kHideAndDontSave);
    prototype.billboardMaterials[i] = Material::CreateMaterialCopy(material, kHideAndDontSave);

    Shader* shader = material.GetShader();
    Shader* billboard = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    // Both copies already exist at this point, so after a false result the billboard material
    // simply keeps the shader it was copied with.
    if (billboard == nullptr)
        return false;
    prototype.billboardMaterials[i]->SetShader(billboard);
    return true;
}
