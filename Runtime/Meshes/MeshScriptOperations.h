#pragma once
// The mesh instancing rule behind a filter's own mesh.

class Mesh;
class Object;

// The requester's own copy of the mesh: the mesh itself when it already is one; else a copy of a mesh
// with vertices, named "<name> Instance", or the given (or a new) empty mesh, owned by the requester.
// Outside play it logs that this leaks meshes.
Mesh* GetInstantiatedMesh(Mesh* mesh, Object& requester);
