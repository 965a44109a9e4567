using Object = NerraEngine.Object;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class MeshFilterBindingTests
    {
        static Mesh MakeTriangle(string name)
        {
            Mesh mesh = new Mesh();
            mesh.name = name;
            mesh.vertices = new[] { new Vector3(0f, 0f, 0f), new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 0f) };
            mesh.triangles = new[] { 0, 1, 2 };
            return mesh;
        }

        [Test]
        public void MeshIsTheFiltersOwnCopyMadeOnce()
        {
            GameObject holder = new GameObject("Filtered");
            MeshFilter filter = holder.AddComponent<MeshFilter>();
            Mesh shared = MakeTriangle("Shared");
            filter.mesh = shared;
            Mesh first = filter.mesh;
            Mesh second = filter.mesh;
            Assert.AreNotSame(shared, first);
            Assert.AreSame(first, second);
            Assert.AreEqual("Shared Instance", first.name);
            Assert.AreEqual(3, first.vertexCount);
            Assert.AreEqual(new[] { 0, 1, 2 }, first.triangles);
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(shared);
            Object.DestroyImmediate(holder);
        }

        [Test]
        public void ANullOrDestroyedMeshLeavesTheFilterANewEmptyOne()
        {
            GameObject holder = new GameObject("Emptied");
            MeshFilter filter = holder.AddComponent<MeshFilter>();
            filter.mesh = null;
            Mesh made = filter.mesh;
            Assert.IsNotNull(made);
            Assert.AreEqual(0, made.vertexCount);
            Assert.AreSame(made, filter.mesh);

            Mesh doomed = MakeTriangle("Doomed");
            Object.DestroyImmediate(doomed);
            filter.mesh = doomed;
            Mesh again = filter.mesh;
            Assert.IsNotNull(again);
            Assert.AreEqual(0, again.vertexCount);
            Object.DestroyImmediate(made);
            Object.DestroyImmediate(again);
            Object.DestroyImmediate(holder);
        }
    }
}
