using System;
using System.IO;
using System.Security;
using System.Text;
using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // The application bundle's version as the device utility reads it from the bundle's "Info.plist" (the folder
    // above Application.dataPath); Dispose puts the file back as it was.
    public sealed class GameBundle : IDisposable
    {
        readonly string path;
        readonly byte[] before;

        GameBundle(string version)
        {
            path = Path.Combine(Path.GetDirectoryName(Application.dataPath), "Info.plist");
            before = File.Exists(path) ? File.ReadAllBytes(path) : null;
            File.WriteAllText(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
                "  <key>CFBundleVersion</key>\n  <string>" + SecurityElement.Escape(version) + "</string>\n</dict>\n</plist>\n",
                new UTF8Encoding(false));
        }

        public static GameBundle SetVersion(string version)
        {
            return new GameBundle(version);
        }

        public void Dispose()
        {
            if (before != null)
                File.WriteAllBytes(path, before);
            else
                File.Delete(path);
        }
    }
}
