using System;
using System.IO;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // Prefab texts that set the fields of a script's record fields by dotted names, written by the data tool
    // and loaded through the game's prefab loader.
    [TestFixture]
    public class RecordFieldPrefabTextTests
    {
        const string Head = "prefab 11 {0}\nobject root\n  script CharacterIconList\n";

        static string Write(string name, string lines)
        {
            string path = Path.Combine(Path.GetTempPath(), "nerra-record-prefab-" + Guid.NewGuid().ToString("N"));
            try
            {
                TestShell.AddPrefabs(string.Format(Head, name) + lines, path);
            }
            finally
            {
                File.Delete(path);
            }
            return path;
        }

        [Test]
        public void ADottedNameFillsTheRecordAndAReferenceInItFindsItsObject()
        {
            string path = Path.Combine(Path.GetTempPath(), "nerra-record-prefab-" + Guid.NewGuid().ToString("N"));
            TestShell.AddPrefabs(string.Format(Head, "RecordFieldsGood") +
                "  field pairLayout2.secondX 12.5\n  field pairLayout2.classSprite @Style\n  field markerDelayStep 0.25\n" +
                "object Style under root\n  script UISpriteWidget\n", path);
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("RecordFieldsGood", 11));
            try
            {
                CharacterIconList list = copy.GetComponent<CharacterIconList>();
                Assert.AreEqual(12.5f, list.pairLayout2.secondX);
                Assert.AreEqual(0.0f, list.pairLayout2.firstX, "unset: the record's default");
                Assert.AreSame(copy.transform.Find("Style").GetComponent<UISpriteWidget>(), list.pairLayout2.classSprite);
                Assert.AreEqual(0.25f, list.markerDelayStep);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(copy);
            }
        }

        // the field line, the fault named after "prefab text:4: "
        static readonly object[] Faults =
        {
            new object[] { "pairLayout9.firstX 1", "the script has no field \"pairLayout9\"" },
            new object[] { "pairLayout1.thirdX 1", "the script has no field \"pairLayout1.thirdX\"" },
            new object[] { "pairLayout1. 1", "the script has no field \"pairLayout1.\"" },
            new object[] { ".firstX 1", "the script has no field \"\"" },
            new object[] { "markerDelayStep.x 1", "the field \"markerDelayStep\" is no record" },
            new object[] { "iconParent.name 1", "the field \"iconParent\" is no record" },
            new object[] { "pairLayout1.firstX many", "\"many\" does not fit the field \"pairLayout1.firstX\"" },
        };

        [TestCaseSource("Faults")]
        public void AFaultyDottedNameNamesItsLine(string line, string fault)
        {
            ArgumentException e = Assert.Throws<ArgumentException>(() => Write("RecordFieldsBad", "  field " + line + "\n"));
            Assert.AreEqual("prefab text:4: " + fault, e.Message);
        }
    }
}
