using System.Collections.Generic;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Vintar.Plugins;

namespace Nerra.Tests.Scripts.Hosted.Bridges
{
    // Answers as a native plug-in sends them: one text per message.
    public class AnswerReceiver : MonoBehaviour
    {
        public readonly List<string> answers = new List<string>();

        void OnAnswer(string text)
        {
            answers.Add(text);
        }
    }

    public class KeptReceiver : MonoBehaviour
    {
    }

    [TestFixture]
    public class ReceiverTests
    {
        private readonly List<GameObject> made = new List<GameObject>();

        [TearDown]
        public void DestroyReceivers()
        {
            foreach (GameObject gameObject in made)
            {
                if (gameObject != null)
                    NerraEngine.Object.DestroyImmediate(gameObject);
            }
            made.Clear();
        }

        private T Create<T>(string name, bool keepAcrossScenes) where T : Component
        {
            T receiver = PluginUtil.CreateReceiver<T>(name, keepAcrossScenes);
            Assert.That(receiver, Is.Not.Null);
            made.Add(receiver.gameObject);
            return receiver;
        }

        [Test]
        public void ReceiversGetUniqueHiddenNamesAndTheirOwnMessages()
        {
            AnswerReceiver first = Create<AnswerReceiver>(null, false);
            AnswerReceiver second = Create<AnswerReceiver>(null, false);
            AnswerReceiver named = Create<AnswerReceiver>("Session", false);
            AnswerReceiver third = Create<AnswerReceiver>(null, false);
            Assert.That(first.gameObject.name, Is.EqualTo("AnswerReceiver"));
            Assert.That(second.gameObject.name, Is.EqualTo("AnswerReceiver (1)"));
            Assert.That(third.gameObject.name, Is.EqualTo("AnswerReceiver (2)"));
            Assert.That(named.gameObject.name, Is.EqualTo("Session"));
            Assert.That(TestHost.HideFlagsOf(first.gameObject), Is.EqualTo((int)HideFlags.DontSave));
            // The lookup that made the names unique sees objects that are not saved.
            Assert.That(GameObject.Find("AnswerReceiver (1)"), Is.EqualTo(second.gameObject));

            TestHost.QueueSendMessage("AnswerReceiver (1)", "OnAnswer", "{\"cookie\":3}");
            TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.That(second.answers, Is.EqualTo(new[] { "{\"cookie\":3}" }));
            Assert.That(first.answers, Is.Empty);
            Assert.That(third.answers, Is.Empty);
        }

        [Test]
        public void ANameFreedByItsObjectIsGivenAgain()
        {
            AnswerReceiver first = Create<AnswerReceiver>("Notifications", false);
            NerraEngine.Object.DestroyImmediate(first.gameObject);
            Assert.That(Create<AnswerReceiver>("Notifications", false).gameObject.name, Is.EqualTo("Notifications"));
        }

        [Test]
        public void AKeptReceiverSurvivesALevelLoad()
        {
            KeptReceiver kept = Create<KeptReceiver>(null, true);
            KeptReceiver notSaved = Create<KeptReceiver>(null, false);
            // The engine's level loader also keeps whatever is not saved (hide flag 4): without it, only
            // the receiver made to be kept stays.
            KeptReceiver keptBare = Create<KeptReceiver>(null, true);
            KeptReceiver bare = Create<KeptReceiver>(null, false);
            keptBare.gameObject.hideFlags = HideFlags.None;
            bare.gameObject.hideFlags = HideFlags.None;

            Application.LoadLevel(1);
            for (int frame = 0; frame < 500 && (Application.isLoadingLevel || Application.loadedLevelName != "Arena"); ++frame)
                TestHost.DrivenFrameLoop(1, 0.02f);
            Assert.That(Application.loadedLevelName, Is.EqualTo("Arena"));
            Assert.That(kept != null, Is.True);
            Assert.That(GameObject.Find("KeptReceiver"), Is.EqualTo(kept.gameObject));
            Assert.That(notSaved != null, Is.True);
            Assert.That(keptBare != null, Is.True);
            Assert.That(bare == null, Is.True, "a receiver neither kept nor hidden goes with its level");
        }
    }
}
