using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;
using Nerra.Tests.Host;
using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // Prefabs of the tests' own, from description files beside the test sources in the data tool's format,
    // written once per host process and loaded through the game's prefab loader as the shipped ones are.
    public static class TestPrefabs
    {
        static readonly Dictionary<string, string[]> written = new Dictionary<string, string[]>();
        static readonly List<string> files = new List<string>();

        // The files stay while the process may load from them.
        static TestPrefabs()
        {
            AppDomain.CurrentDomain.ProcessExit += (sender, e) =>
            {
                foreach (string file in files)
                    File.Delete(file);
            };
        }

        // The description file of that name beside this one, written and named; answers the resource paths.
        public static string[] Add(string fileName, [CallerFilePath] string here = "")
        {
            string source = Path.Combine(Path.GetDirectoryName(here), fileName);
            string[] paths;
            if (!written.TryGetValue(source, out paths))
            {
                string target = Path.Combine(Path.GetTempPath(), "nerra-prefabs-" + Guid.NewGuid().ToString("N") + ".assets");
                files.Add(target);
                paths = TestShell.AddPrefabs(File.ReadAllText(source, Encoding.UTF8), target);
                written[source] = paths;
            }
            return paths;
        }

        // A copy of the prefab of the file, made as the game makes its screens' copies.
        public static GameObject Instantiate(string fileName, string name, int category,
            [CallerFilePath] string here = "")
        {
            Add(fileName, here);
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab(name, category));
            copy.name = name;
            return copy;
        }
    }
}
