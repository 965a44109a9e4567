using System;
using System.IO;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // Prefab texts that set the fields of a script's record fields by dotted names (and of the records of an
    // array or list field by index) and engine objects of the resources by path, written by the data tool and loaded through the game's prefab loader.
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

        [Test]
        public void AnIndexedNameGrowsTheArrayWithARecordInEveryPlaceAndReachesNestedArrays()
        {
            string path = Path.Combine(Path.GetTempPath(), "nerra-record-prefab-" + Guid.NewGuid().ToString("N"));
            TestShell.AddPrefabs("prefab 11 IndexedFieldsGood\nobject root\n  script CharacterTeamPickUI\n" +
                "  field tabs[2].caption @Caption\n  field tabs[0].frameSprite @Frame\n" +
                "  field playerCharacter.placements[1].characterType 3\n  field playerCharacter.modelParent @Frame\n" +
                "object Caption under root\n  script UITextWidget\nobject Frame under root\n  script UISpriteWidget\n", path);
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("IndexedFieldsGood", 11));
            try
            {
                CharacterTeamPickUI screen = copy.GetComponent<CharacterTeamPickUI>();
                Assert.AreEqual(3, screen.tabs.Length);
                Assert.IsTrue(screen.tabs.All(t => t != null), "no empty place");
                Assert.AreSame(copy.transform.Find("Caption").GetComponent<UITextWidget>(), screen.tabs[2].caption);
                Assert.AreSame(copy.transform.Find("Frame").GetComponent<UISpriteWidget>(), screen.tabs[0].frameSprite);
                Assert.IsNull(screen.tabs[1].caption);
                Assert.AreEqual(2, screen.playerCharacter.placements.Length);
                Assert.AreEqual(CharacterType.None, screen.playerCharacter.placements[0].characterType);
                Assert.AreEqual(CharacterType.Fighter3, screen.playerCharacter.placements[1].characterType);
                Assert.AreSame(copy.transform.Find("Frame").gameObject, screen.playerCharacter.modelParent);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(copy);
            }
        }

        [Test]
        public void AnIndexedNameGrowsAListOfRecordsAndAPathFindsAResourceOfTheFieldsType()
        {
            string path = Path.Combine(Path.GetTempPath(), "nerra-record-prefab-" + Guid.NewGuid().ToString("N"));
            TestShell.AddPrefabs("prefab 11 ListFieldsGood\nobject root\n  script UISpriteAtlas\n" +
                "  field sprites[2].name third\n  field sprites[2].width 4\n  field sprites[0].name first\n" +
                "  field material Menus/FlatSprites\n", path);
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("ListFieldsGood", 11));
            try
            {
                UISpriteAtlas atlas = copy.GetComponent<UISpriteAtlas>();
                CollectionAssert.AreEqual(new[] { "first", "Sprite", "third" }, atlas.GetSpriteList().Select(r => r.name).ToArray(),
                    "a record in every place");
                Assert.AreEqual(4, atlas.GetSprite("third").width);
                Material material = atlas.GetMaterial();
                Assert.IsNotNull(material);
                Assert.AreEqual("FlatSprites", material.name);
                Assert.AreEqual("UI/Toolkit Tinted", material.shader.name);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(copy);
            }
        }

        [Test]
        public void AComponentFieldTakesTheRootComponentOfAnEarlierPrefabByItsPath()
        {
            string path = Path.Combine(Path.GetTempPath(), "nerra-record-prefab-" + Guid.NewGuid().ToString("N"));
            TestShell.AddPrefabs("prefab 0 RecordTests/SharedAtlas\nobject root\n  script UISpriteAtlas\n" +
                "  field material Menus/FlatSprites\n  field sprites[0].name shared\n" +
                "prefab 11 SharedAtlasUser\nobject root\n  script UISpriteWidget\n  field mAtlas RecordTests/SharedAtlas\n" +
                "  field mSpriteName shared\n", path);
            GameObject shared = PrefabLoader.LoadPrefab("RecordTests/SharedAtlas", 0);
            GameObject copy = (GameObject)NerraEngine.Object.Instantiate(PrefabLoader.LoadPrefab("SharedAtlasUser", 11));
            try
            {
                UISpriteWidget widget = copy.GetComponent<UISpriteWidget>();
                Assert.IsNotNull(shared);
                Assert.AreSame(shared.GetComponent<UISpriteAtlas>(), widget.atlas, "the prefab's own atlas, not a copy");
                Assert.AreEqual("shared", widget.GetAtlasSprite().name);
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(copy);
            }
        }

        // A prefab path whose root holds nothing of the field's type, and one of a prefab described later.
        [TestCase("prefab 0 RecordTests/PlainRoot\nobject root\n  script UIWidget\nprefab 11 PlainRootUser\nobject root\n" +
            "  script UISpriteWidget\n  field mAtlas RecordTests/PlainRoot\n", 7, "RecordTests/PlainRoot")]
        [TestCase("prefab 11 LaterAtlasUser\nobject root\n  script UISpriteWidget\n  field mAtlas RecordTests/LaterAtlas\n" +
            "prefab 0 RecordTests/LaterAtlas\nobject root\n  script UISpriteAtlas\n", 4, "RecordTests/LaterAtlas")]
        public void APrefabPathWithoutTheFieldsComponentNamesItsLine(string text, int line, string target)
        {
            string path = Path.Combine(Path.GetTempPath(), "nerra-record-prefab-" + Guid.NewGuid().ToString("N"));
            try
            {
                ArgumentException e = Assert.Throws<ArgumentException>(() => TestShell.AddPrefabs(text, path));
                Assert.AreEqual("prefab text:" + line + ": no UISpriteAtlas at the resource path \"" + target + "\"", e.Message);
            }
            finally
            {
                File.Delete(path);
            }
        }

        // A path with nothing there, and one to a resource of another type.
        [TestCase("material Menus/NoSuchMaterial", "no Material at the resource path \"Menus/NoSuchMaterial\"")]
        [TestCase("material Pictures/DefaultUser", "no Material at the resource path \"Pictures/DefaultUser\"")]
        public void AResourcePathOfNothingOrOfAnotherTypeNamesItsLine(string line, string fault)
        {
            string path = Path.Combine(Path.GetTempPath(), "nerra-record-prefab-" + Guid.NewGuid().ToString("N"));
            try
            {
                ArgumentException e = Assert.Throws<ArgumentException>(() => TestShell.AddPrefabs(
                    "prefab 11 ResourceFieldBad\nobject root\n  script UISpriteAtlas\n  field " + line + "\n", path));
                Assert.AreEqual("prefab text:4: " + fault, e.Message);
            }
            finally
            {
                File.Delete(path);
            }
        }

        // Particles drawn through a material take it by its path; a path of nothing, or of no material, names its line.
        [TestCase("Menus/NoSuchMaterial")]
        [TestCase("Pictures/DefaultUser")]
        public void ParticlesThroughAPathOfNoMaterialNameTheirLine(string material)
        {
            string path = Path.Combine(Path.GetTempPath(), "nerra-record-prefab-" + Guid.NewGuid().ToString("N"));
            try
            {
                ArgumentException e = Assert.Throws<ArgumentException>(() => TestShell.AddPrefabs(
                    "prefab 11 ParticleMaterialBad\nobject root\n  particles 1 1 0.1 0 " + material + "\n", path));
                Assert.AreEqual("prefab text:3: no material at the resource path \"" + material + "\"", e.Message);
            }
            finally
            {
                File.Delete(path);
            }
        }

        static readonly object[] IndexFaults =
        {
            new object[] { "tabs[x].caption @root", "\"tabs[x]\" is no element of an array: \"<field>[<index>]\"" },
            new object[] { "tabs[].caption @root", "\"tabs[]\" is no element of an array: \"<field>[<index>]\"" },
            new object[] { "tabs[0]x.caption @root", "\"tabs[0]x\" is no element of an array: \"<field>[<index>]\"" },
            new object[] { "tabs[-1].caption @root", "\"tabs[-1]\" is no element of an array: \"<field>[<index>]\"" },
            new object[] { "tabs[5000].caption @root", "\"tabs[5000]\" is no element of an array: \"<field>[<index>]\"" },
            new object[] { "rows[0].caption @root", "the script has no field \"rows\"" },
            new object[] { "playerCharacter[0].root @root", "the field \"playerCharacter\" is no record" },
            new object[] { "tabs.caption @root", "the field \"tabs\" is no record" },
            new object[] { "tabs[0].frame @root", "the script has no field \"tabs[0].frame\"" },
        };

        [TestCaseSource("IndexFaults")]
        public void AFaultyIndexedNameNamesItsLine(string line, string fault)
        {
            string path = Path.Combine(Path.GetTempPath(), "nerra-record-prefab-" + Guid.NewGuid().ToString("N"));
            try
            {
                ArgumentException e = Assert.Throws<ArgumentException>(() => TestShell.AddPrefabs(
                    "prefab 11 IndexedFieldsBad\nobject root\n  script CharacterTeamPickUI\n  field " + line + "\n", path));
                Assert.AreEqual("prefab text:4: " + fault, e.Message);
            }
            finally
            {
                File.Delete(path);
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
