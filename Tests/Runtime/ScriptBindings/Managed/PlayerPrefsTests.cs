using System;
using System.IO;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.ScriptBindings
{
    [TestFixture]
    public class PlayerPrefsTests
    {
        string m_Folder;
        string m_File;

        [SetUp]
        public void UseATemporaryFile()
        {
            m_Folder = Path.Combine(Path.GetTempPath(), "nerra-prefs-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(m_Folder);
            m_File = Path.Combine(m_Folder, "PlayerPrefs");
            TestHost.UsePlayerPrefsFile(m_File);
        }

        [TearDown]
        public void UseTheDefaultFile()
        {
            TestHost.UsePlayerPrefsFile("");
            Directory.Delete(m_Folder, true);
        }

        // What each getter reads of a key stored as an int, a float or a string: only its own kind.
        [TestCase("int", 7, -1.0f, "default")]
        [TestCase("float", -1, 1.5f, "default")]
        [TestCase("string", -1, -1.0f, "text")]
        public void AKeyReadsOnlyAsTheKindItWasStoredAs(string kind, int asInt, float asFloat, string asString)
        {
            string key = "kind." + kind;
            if (kind == "int")
                PlayerPrefs.SetInt(key, 7);
            else if (kind == "float")
                PlayerPrefs.SetFloat(key, 1.5f);
            else
                PlayerPrefs.SetString(key, "text");

            Assert.IsTrue(PlayerPrefs.HasKey(key));
            Assert.AreEqual(asInt, PlayerPrefs.GetInt(key, -1));
            Assert.AreEqual(asFloat, PlayerPrefs.GetFloat(key, -1.0f));
            Assert.AreEqual(asString, PlayerPrefs.GetString(key, "default"));

            PlayerPrefs.DeleteKey(key);
            Assert.IsFalse(PlayerPrefs.HasKey(key));
            Assert.AreEqual(-1, PlayerPrefs.GetInt(key, -1));
        }

        // A lone surrogate is stored as U+FFFD: the key is no other key, the value keeps its other characters.
        [Test]
        public void TextWithALoneSurrogateKeepsItsOtherCharacters()
        {
            PlayerPrefs.SetInt("", 1);
            PlayerPrefs.SetInt("\uD800", 7);
            Assert.AreEqual(1, PlayerPrefs.GetInt("", 0));
            Assert.AreEqual(7, PlayerPrefs.GetInt("\uD800", 0));
            Assert.AreEqual(7, PlayerPrefs.GetInt("\uFFFD", 0));

            PlayerPrefs.SetString("v", "a\uDC00b");
            Assert.AreEqual("a\uFFFDb", PlayerPrefs.GetString("v", "default"));
            PlayerPrefs.SetString("pair", "x\uD83D\uDE00y");
            Assert.AreEqual("x\uD83D\uDE00y", PlayerPrefs.GetString("pair", "default"));
        }

        [Test]
        public void AnAtSignNamesTheSameEntryAsAnUnderscore()
        {
            PlayerPrefs.SetInt("a@b", 3);
            Assert.AreEqual(3, PlayerPrefs.GetInt("a_b", 0));
            PlayerPrefs.SetString("x_y", "v");
            Assert.AreEqual("v", PlayerPrefs.GetString("x@y"));
            PlayerPrefs.DeleteKey("a_b");
            Assert.IsFalse(PlayerPrefs.HasKey("a@b"));
        }

        [Test]
        public void AMissingStringIsEmptyNotNull()
        {
            Assert.AreEqual("", PlayerPrefs.GetString("missing"));
            Assert.AreEqual("", PlayerPrefs.GetString("missing", null));
            Assert.AreEqual("given", PlayerPrefs.GetString("missing", "given"));
            PlayerPrefs.SetString("empty", null);
            Assert.IsTrue(PlayerPrefs.HasKey("empty"));
            Assert.AreEqual("", PlayerPrefs.GetString("empty", "default"));
        }

        [Test]
        public void SavedValuesAreReadBackFromTheFile()
        {
            PlayerPrefs.SetInt("saved.int", 42);
            PlayerPrefs.SetFloat("saved.float", 0.25f);
            PlayerPrefs.SetString("saved.string", "héllo\nworld");
            PlayerPrefs.Save();
            Assert.IsTrue(File.Exists(m_File));
            PlayerPrefs.SetInt("unsaved", 1);

            TestHost.UsePlayerPrefsFile(m_File);
            Assert.AreEqual(42, PlayerPrefs.GetInt("saved.int", 0));
            Assert.AreEqual(0.25f, PlayerPrefs.GetFloat("saved.float", 0.0f));
            Assert.AreEqual("héllo\nworld", PlayerPrefs.GetString("saved.string"));
            Assert.IsFalse(PlayerPrefs.HasKey("unsaved"));
        }
    }
}
