using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Scripts.Hosted.Harness;
using NerraEngine;
using NUnit.Framework;
using Clock = Nerra.Tests.Scripts.Hosted.Harness.GameClock;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // A health bar 200 units wide under a side holder of the icon list's rig (mirrored or not), its scale bar
    // designed at (2, 1, 1) at x 10; the player's name drawn in the counter font with four glyphs more.
    // Frames of 0.05 s at game speed 1: a fill or trail run of 0.7 s is 14 frames.
    [TestFixture]
    public class HealthBarTests
    {
        const string MarkedName = "[ff0000]Eve[-]";
        TouchScene scene;
        GameObject rig;
        CounterFont font;
        UserInformation savedUser;
        Challenge savedChallenge;
        HealthBar subscribed;
        // The widgets' least width: a width of 0 asked gives this one.
        const int Least = 2;

        [SetUp]
        public void ARig()
        {
            scene = TouchScene.BeginDrawing();
            rig = CharacterIconListTests.MakeRig(scene.Made);
            font = new CounterFont();
            BitmapFontData data = font.font.glyphSet;
            int code = 0;
            foreach (char c in "[]Evef-")
                Glyph(data, c, 3 + code, 5 + code++);
            savedUser = UserManager.CurrentUser;
            savedChallenge = ChallengeManager.CurrentChallenge;
            UserManager.CurrentUser = new UserInformation("u-9", "", MarkedName, 0, new List<CharacterInformation>(),
                new GameStatsProfile(0, 0, 0, null), new RankData(0, 0), 3, new List<ExtendedTutorialManager.Tips>(), false);
        }

        [TearDown]
        public void DropRig()
        {
            if (subscribed != null)
                BattleReplay.LeftValueChanged -= subscribed.Damage;
            subscribed = null;
            UserManager.CurrentUser = savedUser;
            ChallengeManager.CurrentChallenge = savedChallenge;
            scene.Dispose();
            font.Destroy();
        }

        static void Glyph(BitmapFontData data, int code, int width, int advance)
        {
            BMGlyph glyph = data.FindGlyph(code, true);
            glyph.x = 0;
            glyph.y = 0;
            glyph.width = width;
            glyph.height = CounterFont.Size;
            glyph.penAdvance = advance;
        }

        static GameObject Child(GameObject parent, string name, Vector3 at)
        {
            GameObject go = new GameObject(name);
            go.layer = CharacterIconListTests.Layer;
            go.transform.parent = parent.transform;
            go.transform.localPosition = at;
            go.transform.localScale = Vector3.one;
            return go;
        }

        HealthBar Bar(float sideScale)
        {
            GameObject side = Child(rig, "side", new Vector3(0, 100, 0));
            side.transform.localScale = new Vector3(sideScale, 1, 1);
            GameObject root = Child(side, "health bar", Vector3.zero);
            HealthBar bar = root.AddComponent<HealthBar>();
            bar.frontBar = Child(root, "front", Vector3.zero).AddComponent<UIWidget>();
            bar.trailBar = Child(root, "trail", Vector3.zero).AddComponent<UIWidget>();
            bar.nameLabel = font.Label(Child(root, "name", Vector3.zero));
            bar.nameLabel.SetSize(400, CounterFont.Size);
            bar.picture = Child(root, "picture", Vector3.zero).AddComponent<UITextureWidget>();
            GameObject scaled = Child(root, "scale bar", new Vector3(10, 0, 0));
            scaled.transform.localScale = new Vector3(2, 1, 1);
            bar.scaleBar = scaled.AddComponent<ScaleBar>();
            bar.fullWidthReference = Child(root, "full", Vector3.zero).AddComponent<UIWidget>();
            bar.fullWidthReference.SetSize(200, 20);
            bar.frontBar.SetSize(50, 20);
            bar.trailBar.SetSize(50, 20);
            bar.Initialize();
            Assert.AreEqual(Least, bar.frontBar.minWidth);
            scene.Ready();
            return bar;
        }

        HealthBar Filled()
        {
            HealthBar bar = Bar(1);
            bar.ShowFighter(true);
            Clock.RunFor(0.7f);
            Assert.AreEqual(Tweener.InternalState.AtEnd, bar.fillTweener.GetState());
            Assert.AreEqual(200, bar.frontBar.width);
            Assert.AreEqual(200, bar.trailBar.width);
            return bar;
        }

        [Test]
        public void InitialiseAddsTwoTweenersAndAMirroredBarTurnsNameAndPictureBack()
        {
            HealthBar plain = Bar(1);
            Assert.AreEqual(2, plain.GetComponents<Tweener>().Length);
            Assert.AreNotSame(plain.trailTweener, plain.fillTweener);
            Assert.AreEqual(0.7f, plain.trailTweener.duration);
            Assert.AreEqual(Vector3.one, plain.nameLabel.transform.localScale);
            HealthBar mirrored = Bar(-1);
            Assert.AreEqual(new Vector3(-1, 1, 1), mirrored.nameLabel.transform.localScale);
            Assert.AreEqual(new Vector3(-1, 1, 1), mirrored.picture.transform.localScale);
            Assert.Greater(mirrored.nameLabel.transform.lossyScale.x * rig.transform.lossyScale.x, 0.0f, "reads the right way");
        }

        [Test]
        public void AFightFillsTheFrontBarWhileTheTrailWaitsThenTheTrailJumpsToFull()
        {
            HealthBar bar = Bar(1);
            bar.ShowFighter(true);
            Assert.IsTrue(bar.frontBar.gameObject.activeSelf);
            Assert.AreEqual(Least, bar.frontBar.width, "width 0 asked");
            Assert.AreEqual(Least, bar.trailBar.width);
            Assert.AreEqual(1.0f, bar.share);
            Assert.AreEqual(new Vector3(2, 1, 1), bar.scaleBar.transform.localScale);
            Assert.AreEqual(new Vector3(10, 0, 0), bar.scaleBar.transform.localPosition);
            Assert.AreSame(UserManager.CurrentUser.GetAvatar(), bar.picture.mainTexture);
            int last = Least;
            for (int i = 0; i < 13; ++i)
            {
                Clock.Step();
                Assert.GreaterOrEqual(bar.frontBar.width, last);
                last = bar.frontBar.width;
                Assert.AreEqual(Least, bar.trailBar.width, "frame " + i);
            }
            Assert.Less(last, 200);
            Clock.Step();
            Assert.AreEqual(200, bar.frontBar.width);
            Assert.AreEqual(200, bar.trailBar.width);
        }

        [Test]
        public void TheNamesMarkupPrintsAsTyped()
        {
            HealthBar bar = Bar(1);
            bar.ShowFighter(true);
            Assert.AreEqual(MarkedName, bar.nameLabel.text);
            Assert.IsFalse(bar.nameLabel.encodingEnabled);
            UITextWidget marked = font.Label(Child(rig, "marked", Vector3.zero));
            marked.SetSize(400, CounterFont.Size);
            marked.SetText(MarkedName);
            UITextWidget plain = font.Label(Child(rig, "plain", Vector3.zero));
            plain.SetSize(400, CounterFont.Size);
            plain.encodingEnabled = false;
            plain.SetText(MarkedName);
            Assert.IsTrue(marked.encodingEnabled, "labels read markup by default");
            Assert.AreEqual(plain.GetPrintedSize().x, bar.nameLabel.GetPrintedSize().x);
            Assert.Greater(bar.nameLabel.GetPrintedSize().x, marked.GetPrintedSize().x, "brackets and colour printed");
        }

        [Test]
        public void TheOpponentsNameComesFromTheCurrentChallenge()
        {
            HealthBar bar = Bar(-1);
            ChallengeManager.CurrentChallenge = null;
            bar.ShowFighter(false);
            Assert.AreEqual("", bar.nameLabel.text, "no challenge, no name");
            Assert.AreSame(AbstractSocialManager.Instance.DefaultPicture, bar.picture.mainTexture);
        }

        // The opponent's picture is its own (the tutorial opponent's reserved one), the stock one only for an
        // opponent without a picture.
        [TestCase("u-3", false)]
        [TestCase(TutorialChallengeManager.TutorialOpponentId, true)]
        public void TheOpponentsPictureIsItsOwnWhereItHasOne(string opponentId, bool reserved)
        {
            HealthBar bar = Bar(-1);
            ChallengeManager.CurrentChallenge = new Challenge("ch-1", ChallengeStatus.Two,
                new ChallengeOpponent(opponentId, "Rin", 0), null, null);
            bar.ShowFighter(false);
            Assert.AreEqual("RIN", bar.nameLabel.text);
            AbstractSocialManager social = AbstractSocialManager.Instance;
            Assert.AreNotSame(social.DefaultPicture, social.ReservedUserPicture, "two pictures");
            Assert.AreSame(reserved ? social.ReservedUserPicture : social.DefaultPicture, bar.picture.mainTexture);
        }

        [Test]
        public void ThePlayersSideBeforeAnyoneSignedInShowsNoNameAndTheDefaultPicture()
        {
            HealthBar bar = Bar(1);
            UserManager.CurrentUser = null;
            bar.ShowFighter(true);
            Assert.AreEqual("", bar.nameLabel.text);
            Assert.AreSame(AbstractSocialManager.Instance.DefaultPicture, bar.picture.mainTexture);
            Assert.IsTrue(bar.frontBar.gameObject.activeSelf, "the bar still fills");
        }

        void CheckTrail(HealthBar bar, int from, int to)
        {
            List<float> values = new List<float>();
            System.Action<Tweener.InternalState, float> record = (s, v) => values.Add(v);
            bar.trailTweener.progressChanged += record;
            for (int i = 0; i < 13; ++i)
            {
                Clock.Step();
                Assert.AreEqual(Mathf.Max(Least, (int)Mathf.Lerp(from, to, values[values.Count - 1])), bar.trailBar.width,
                    "frame " + i);
            }
            Clock.Step();
            bar.trailTweener.progressChanged -= record;
            Assert.AreEqual(Tweener.InternalState.AtEnd, bar.trailTweener.GetState(), "0.7 s");
            Assert.AreEqual(Mathf.Max(Least, to), bar.trailBar.width);
        }

        [Test]
        public void DamageMovesTheFrontAtOnceAndTheTrailOverItsRun()
        {
            HealthBar bar = Filled();
            bar.Damage(0.25f);
            Assert.AreEqual(150, bar.frontBar.width, "at once");
            Assert.AreEqual(200, bar.trailBar.width);
            Assert.AreEqual(new Vector3(1.5f, 1, 1), bar.scaleBar.transform.localScale);
            Assert.AreEqual(new Vector3(9.75f, 0, 0), bar.scaleBar.transform.localPosition);
            CheckTrail(bar, 200, 150);
            Assert.IsTrue(bar.frontBar.gameObject.activeSelf);
            Assert.IsTrue(bar.trailBar.gameObject.activeSelf);
        }

        [Test]
        public void ASecondHitStartsTheTrailFromWhereItStands()
        {
            HealthBar bar = Filled();
            bar.Damage(0.25f);
            Clock.RunFor(0.3f);
            int standing = bar.trailBar.width;
            Assert.Less(standing, 200);
            Assert.Greater(standing, 150);
            bar.Damage(0.25f);
            Assert.AreEqual(100, bar.frontBar.width);
            Assert.AreEqual(standing, bar.trailBar.width, "not back to 200");
            CheckTrail(bar, standing, 100);
        }

        [Test]
        public void AnEmptyBarHidesTheFrontAtOnceTheTrailAtItsEndAndKeepsFalling()
        {
            HealthBar bar = Filled();
            bar.Damage(1.0f);
            Assert.AreEqual(Least, bar.frontBar.width);
            Assert.IsFalse(bar.frontBar.gameObject.activeSelf, "at once");
            Assert.IsTrue(bar.trailBar.gameObject.activeSelf);
            CheckTrail(bar, 200, 0);
            Assert.IsFalse(bar.trailBar.gameObject.activeSelf, "at the trail's end");
            bar.Damage(0.25f);
            Assert.AreEqual(-0.25f, bar.share, "not clamped");
        }

        [Test]
        public void DamageDuringTheFillEndsItWithoutItsCompletion()
        {
            HealthBar bar = Bar(1);
            bar.ShowFighter(true);
            Clock.RunFor(0.3f);
            Assert.Greater(bar.frontBar.width, 0);
            bar.Damage(0.5f);
            Assert.AreEqual(Tweener.InternalState.AtEnd, bar.fillTweener.GetState());
            Assert.AreEqual(100, bar.frontBar.width, "the damaged width");
            Assert.AreEqual(Least, bar.trailBar.width);
            CheckTrail(bar, Least, 100);
            Clock.RunFor(1.0f);
            Assert.AreEqual(100, bar.trailBar.width, "the fill's completion never set it to full");
        }

        [Test]
        public void TheReplaysLeftValueEventDamagesABarSubscribedToIt()
        {
            HealthBar bar = Filled();
            subscribed = bar;
            BattleReplay.LeftValueChanged += bar.Damage;
            MethodInfo relay = typeof(BattleReplay).GetMethod("RelayLeftValue", BindingFlags.NonPublic | BindingFlags.Static);
            relay.Invoke(null, new object[] { 0.25f });
            Assert.AreEqual(0.75f, bar.share);
            Assert.AreEqual(150, bar.frontBar.width);
            CheckTrail(bar, 200, 150);
        }
    }
}
