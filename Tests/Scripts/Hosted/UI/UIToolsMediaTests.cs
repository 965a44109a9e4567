using System;
using System.Collections.Generic;
using System.IO;
using NerraEngine;
using Nerra.Tests.Host;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.UI
{
    [TestFixture]
    public class UIToolsSoundTests
    {
        const int Block = 64;

        AudioClip tone;
        readonly List<GameObject> hadListener = new List<GameObject>();
        readonly List<NerraEngine.Object> made = new List<NerraEngine.Object>();

        [TestFixtureSetUp]
        public void StartCapture()
        {
            Assert.IsTrue(TestAudio.StartCapture(Block));
            foreach (NerraEngine.Object found in NerraEngine.Object.FindObjectsOfType(typeof(AudioSource)))
                ((AudioSource)found).Stop();
        }

        [SetUp]
        public void MakeTone()
        {
            // A short constant level, over within a few blocks.
            tone = AudioClip.Create("ui tone", 128, 1, 44100, false, false);
            float[] level = new float[128];
            for (int n = 0; n < level.Length; ++n)
                level[n] = 0.5f;
            tone.SetData(level, 0);
            made.Add(tone);
            // A camera to carry the listener, when the level has none.
            if (UITools.FindAllOfType<Camera>().Length == 0)
            {
                GameObject eyes = new GameObject("ui sound camera");
                eyes.AddComponent<Camera>();
                made.Add(eyes);
            }
            // The scene's own listeners go: the sound must find or make its own.
            foreach (AudioListener listener in UITools.FindAllOfType<AudioListener>())
            {
                hadListener.Add(listener.gameObject);
                NerraEngine.Object.DestroyImmediate(listener);
            }
        }

        [TearDown]
        public void Restore()
        {
            foreach (AudioListener listener in UITools.FindAllOfType<AudioListener>())
                made.Add(listener);
            for (int i = made.Count - 1; i >= 0; --i)
            {
                if (made[i] != null)
                    NerraEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            foreach (GameObject go in hadListener)
            {
                if (go != null)
                    go.AddComponent<AudioListener>();
            }
            hadListener.Clear();
            UITools.uiSoundVolume = 1;
            TestHost.DrivenFrameLoop(1, 0.02f);
        }

        static float Peak()
        {
            TestHost.DrivenFrameLoop(1, 0.02f);
            float peak = 0;
            foreach (float s in TestAudio.Mix(8))
                peak = Math.Max(peak, Math.Abs(s));
            return peak;
        }

        static int ListenerCount()
        {
            return UITools.FindAllOfType<AudioListener>().Length;
        }

        [Test]
        public void QuietSoundsAreSkippedAndLouderOnesScaleWithTheVolume()
        {
            int listeners = ListenerCount();
            UITools.uiSoundVolume = 0.02f;
            Assert.IsNull(UITools.PlayUISound(tone, 0.5f), "0.5 x 0.02 is not above 0.01");
            Assert.AreEqual(listeners, ListenerCount(), "no listener made for a skipped sound");
            Assert.AreEqual(0, Peak(), "silence");
            Assert.IsNull(UITools.PlayUISound(null, 1));

            UITools.uiSoundVolume = 0.03f;
            AudioSource first = UITools.PlayUISound(tone, 0.5f);
            Assert.IsNotNull(first);
            Assert.AreEqual(listeners + 1, ListenerCount(), "a listener was added");
            Camera main = Camera.main != null ? Camera.main : UITools.FindAllOfType<Camera>()[0];
            Assert.AreEqual(main.gameObject, first.gameObject, "on the main camera's object, else the first camera's");
            Assert.IsNotNull(first.GetComponent<AudioListener>());
            made.Add(first);
            float quiet = Peak();
            Assert.Greater(quiet, 0, "heard");
            Peak();

            UITools.uiSoundVolume = 0.06f;
            AudioSource second = UITools.PlayUISound(tone, 0.5f);
            Assert.AreSame(first, second, "the listener and its source are reused");
            Assert.AreEqual(listeners + 1, ListenerCount());
            Assert.AreEqual(2 * quiet, Peak(), 0.01f * 2 * quiet, "twice the volume, twice the peak");
        }

        [Test]
        public void TheVolumeIsWrittenOnlyWhenItChanges()
        {
            string folder = Path.Combine(Path.GetTempPath(), "nerra-ui-prefs-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            TestHost.UsePlayerPrefsFile(Path.Combine(folder, "PlayerPrefs"));
            try
            {
                UITools.uiSoundVolume = 0.25f;
                Assert.IsTrue(PlayerPrefs.HasKey("UIVol"));
                Assert.AreEqual(0.25f, PlayerPrefs.GetFloat("UIVol", 1));
                PlayerPrefs.DeleteKey("UIVol");
                UITools.uiSoundVolume = 0.25f;
                Assert.IsFalse(PlayerPrefs.HasKey("UIVol"), "the same value writes nothing");
                Assert.AreEqual(0.25f, UITools.uiSoundVolume);
            }
            finally
            {
                UITools.uiSoundVolume = 1;
                TestHost.UsePlayerPrefsFile("");
                Directory.Delete(folder, true);
            }
        }
    }

    [TestFixture]
    public class UIToolsFileAndClipboardTests
    {
        [Test]
        public void FilesRoundTripUnderTheDataFolderAndNoneDeletes()
        {
            string folder = "ui-files-" + Guid.NewGuid().ToString("N");
            Directory.CreateDirectory(Path.Combine(Application.persistentDataPath, folder));
            try
            {
                byte[] bytes = { 1, 2, 3, 250 };
                string name = folder + "/data.bin";
                Assert.IsTrue(UITools.WriteFileBytes(name, bytes));
                CollectionAssert.AreEqual(bytes, UITools.ReadFileBytes(name));
                Assert.IsTrue(File.Exists(Path.Combine(Application.persistentDataPath, name)));
                Assert.IsTrue(UITools.WriteFileBytes(name, new byte[] { 9 }));
                CollectionAssert.AreEqual(new byte[] { 9 }, UITools.ReadFileBytes(name), "truncated");

                Assert.IsTrue(UITools.WriteFileBytes(name, null));
                Assert.IsNull(UITools.ReadFileBytes(name));
                Assert.IsTrue(UITools.WriteFileBytes(name, null), "a missing file is deleted too");

                TestHost.BeginLogCapture();
                bool written = UITools.WriteFileBytes(folder + "/missing/data.bin", bytes);
                string[] log = TestHost.EndLogCapture();
                Assert.IsFalse(written, "a folder that does not exist");
                Assert.AreEqual(1, log.Length, string.Join("|", log));

                int platform = Application.platform;
                try
                {
                    TestAds.SetPlatform(3);
                    Assert.IsFalse(UITools.canAccessFiles);
                    Assert.IsFalse(UITools.WriteFileBytes(name, bytes));
                    Assert.IsNull(UITools.ReadFileBytes(name));
                    Assert.IsFalse(File.Exists(Path.Combine(Application.persistentDataPath, name)));
                    TestAds.SetPlatform(5);
                    Assert.IsFalse(UITools.canAccessFiles);
                }
                finally
                {
                    TestAds.SetPlatform(platform);
                }
                Assert.IsTrue(UITools.canAccessFiles);
            }
            finally
            {
                Directory.Delete(Path.Combine(Application.persistentDataPath, folder), true);
            }
        }

        [Test]
        public void TheClipboardKeepsWhatWasCopied()
        {
            string before = GUIUtility.systemCopyBuffer;
            try
            {
                UITools.clipboardText = "copied text";
                Assert.AreEqual("copied text", GUIUtility.systemCopyBuffer);
                Assert.AreEqual("copied text", UITools.clipboardText);
            }
            finally
            {
                GUIUtility.systemCopyBuffer = before;
            }
        }

        [Test]
        public void ColoursPremultiplyUnlessOpaqueAndTextHelpersForward()
        {
            Assert.AreEqual(new Color(0.5f, 0.25f, 0, 0.5f), UITools.PremultiplyColor(new Color(1, 0.5f, 0, 0.5f)));
            Assert.AreEqual(new Color(0.2f, 0.4f, 0.6f, 1), UITools.PremultiplyColor(new Color(0.2f, 0.4f, 0.6f, 1)));
            Assert.AreEqual("FF8000", UITools.ColorToHexRGB(UITools.HexColorRGB("[ff8000]", 1)));
            Assert.AreEqual("ab", UITools.RemoveMarkup("[b]a[/b]b"));
        }
    }
}
