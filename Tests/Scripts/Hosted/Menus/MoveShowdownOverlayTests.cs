using System;
using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.UI;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus
{
    // Props of three kinds and an overlay over them, answering the battle replay's showdown events raised as
    // the replay raises them, in frames of 0.05 s.
    [TestFixture]
    public class MoveShowdownOverlayTests : UISceneFixture
    {
        const float Frame = 0.05f;
        const float Clip = 0.2f;

        MoveShowdownOverlay overlay;
        readonly List<AnimationClip> clips = new List<AnimationClip>();
        float savedSpeed;

        [SetUp]
        public void AnOverlay()
        {
            savedSpeed = GameSpeedManager.Speed;
            Time.timeScale = 1.0f;
            GameSpeedManager.SetSpeed(0.5f);
            Transform root = Add<UIPanel>("showdown", null).transform;
            overlay = Make("overlay", root).AddComponent<MoveShowdownOverlay>();
            overlay.homeA = Point("home A", root, -300, 0);
            overlay.homeB = Point("home B", root, 300, 0);
            overlay.entryTargetA = Point("entry A", root, -100, 40);
            overlay.entryTargetB = Point("entry B", root, 100, 40);
            overlay.clashTargetA = Point("clash A", root, -20, 0);
            overlay.clashTargetB = Point("clash B", root, 20, 0);
            overlay.flyItemA = Make("fly A", root).AddComponent<UITransformTween>();
            overlay.flyItemB = Make("fly B", root).AddComponent<UITransformTween>();
            overlay.flyItemA.enabled = false;
            overlay.flyItemB.enabled = false;
            overlay.flyItemA.parentWhenFinished = true;
            overlay.flyItemB.parentWhenFinished = true;
            overlay.valueLabelA = Add<UITextWidget>("value A", root);
            overlay.valueLabelB = Add<UITextWidget>("value B", root);
            overlay.textLabelA = Add<UITextWidget>("text A", root);
            overlay.textLabelB = Add<UITextWidget>("text B", root);
            overlay.propPrefabs1 = new[] { Prop("PropKind1") };
            overlay.propPrefabs2 = new[] { Prop("PropKind2") };
            overlay.propPrefabs3 = new[] { Prop("PropKind3") };
            GameObject effect = Make("clash effect", null);
            effect.AddComponent<ParticleSystem>();
            effect.SetActive(false);
            overlay.clashEffectPrefab = effect;
            overlay.Initialize();
            Harness.GameClock.Settle();
        }

        [TearDown]
        public void SpeedBack()
        {
            foreach (AnimationClip clip in clips)
                NerraEngine.Object.DestroyImmediate(clip);
            clips.Clear();
            GameSpeedManager.SetSpeed(savedSpeed);
        }

        Transform Point(string name, Transform parent, float x, float y)
        {
            Transform t = Make(name, parent).transform;
            t.position = new Vector3(x, y, 0);
            return t;
        }

        AnimationClip NewClip(string name)
        {
            AnimationClip clip = new AnimationClip();
            clip.name = name;
            clip.SetCurve("Whole", typeof(Transform), "localPosition.y", AnimationCurve.Linear(0, 0, Clip, 1));
            clips.Add(clip);
            return clip;
        }

        // An inactive template: its copies wake when the pool hands them out.
        MoveProp Prop(string name)
        {
            GameObject go = Make(name, null);
            go.SetActive(false);
            MoveProp prop = go.AddComponent<MoveProp>();
            prop.wholeModel = Make("Whole", go.transform);
            prop.piece1 = Make("piece 1", go.transform).transform;
            prop.piece2 = Make("piece 2", go.transform).transform;
            prop.piece3 = Make("piece 3", go.transform).transform;
            prop.piece4 = Make("piece 4", go.transform).transform;
            prop.introClip = NewClip(name + " intro");
            prop.revealClip = NewClip(name + " reveal");
            prop.strikeClip = NewClip(name + " strike");
            prop.finishClip = NewClip(name + " finish");
            return prop;
        }

        static void Frames(int count)
        {
            TestHost.DrivenFrameLoop(count, Frame);
        }

        // Frames until the condition holds, at most two seconds of them.
        static void RunUntil(Func<bool> done)
        {
            for (int i = 0; i < 40 && !done(); ++i)
                Frames(1);
            Assert.IsTrue(done(), "not reached within two seconds");
        }

        static bool Playing(MoveProp prop, AnimationClip clip)
        {
            return prop.animation.IsPlaying(clip.name);
        }

        static void AtTarget(Transform target, UITransformTween item)
        {
            Assert.Less(Vector3.Distance(target.position, item.transform.position), 0.01f, item.name + " at " + target.name);
        }

        static void Raise(string relay, Character a, Character b, CharacterRoundLogic.SuperMoveShowOff data)
        {
            MethodInfo m = typeof(BattleReplay).GetMethod(relay, BindingFlags.NonPublic | BindingFlags.Static);
            m.Invoke(null, new object[] { a, b, data });
        }

        static void RaiseClash(Character a, Character b, CharacterRoundLogic.SuperMoveShowOff data, bool swap)
        {
            FieldInfo f = typeof(BattleReplay).GetField("ClashResolved", BindingFlags.NonPublic | BindingFlags.Static);
            Delegate d = (Delegate)f.GetValue(null);
            if (d != null)
                d.DynamicInvoke(a, b, data, swap);
        }

        static CharacterRoundLogic.SuperMoveShowOff Data()
        {
            CharacterRoundLogic.SuperMoveShowOff data = new CharacterRoundLogic.SuperMoveShowOff(12.0f);
            data.AttackerText = "first text";
            data.DefenderText = "second text";
            data.CounterValue = 7.0f;
            return data;
        }

        // A fighter whose character has the style of the kind, label style 20 + kind.
        Character Fighter(string name, int kind)
        {
            GameObject go = Make(name, null);
            go.SetActive(false);
            Character c = go.AddComponent<Character>();
            CharacterData data = new CharacterData();
            data.Style = new RockPaperScissorsData((RockPaperScissors)kind, TextId.StyleRock, 20 + kind,
                new Color32(1, 2, 3, 255));
            c.SetData(data);
            return c;
        }

        List<MoveProp> ActiveProps()
        {
            List<MoveProp> found = new List<MoveProp>();
            foreach (MoveProp p in UITools.FindAllOfType<MoveProp>())
            {
                if (p.gameObject.activeInHierarchy)
                    found.Add(p);
            }
            return found;
        }

        [Test]
        public void AnEventWhileTheOverlayIsInactiveDoesNothing()
        {
            overlay.gameObject.SetActive(false);
            Raise("RelayLeftSuperMove", null, null, Data());
            Raise("RelayRightSuperMove", null, null, Data());
            RaiseClash(null, null, Data(), false);
            Assert.AreEqual(0.5f, GameSpeedManager.Speed);
            Assert.AreEqual(0, overlay.propPool.ActiveCount);
            Assert.IsFalse(overlay.valueLabelA.enabled);
        }

        [Test]
        public void InitLeavesTheLabelsOffAndTheClashEffectUnderItsTarget()
        {
            Assert.IsFalse(overlay.valueLabelA.enabled || overlay.valueLabelB.enabled || overlay.textLabelA.enabled
                || overlay.textLabelB.enabled);
            Assert.IsNotNull(overlay.clashEffect);
            Assert.AreSame(overlay.clashTargetA, overlay.clashEffect.transform.parent);
        }

        // The attacker's side wins: the left fighter's super move on side A (the view's left), the right
        // fighter's on side B; the defender's prop shatters, the attacker's finishes and its labels show; the
        // saved 0.5 comes back.
        [TestCase("RelayLeftSuperMove", true)]
        [TestCase("RelayRightSuperMove", false)]
        public void AShowdownHoldsTheGameAndRestoresItsSpeed(string relay, bool sideAWins)
        {
            Character attacker = Fighter("a", 2);
            Character defender = Fighter("b", 3);
            int ended = 0;
            overlay.ShowdownEnded += () => ++ended;
            Raise(relay, attacker, defender, Data());
            Assert.AreEqual(0.0f, GameSpeedManager.Speed, "held at once");
            Assert.AreEqual(2, overlay.propPool.ActiveCount);
            MoveProp propA = overlay.flyItemA.GetComponentInChildren<MoveProp>();
            MoveProp propB = overlay.flyItemB.GetComponentInChildren<MoveProp>();
            Assert.AreEqual(sideAWins ? "PropKind2" : "PropKind3", propA.name, "side A's fighter's move kind");
            Assert.AreEqual(sideAWins ? "PropKind3" : "PropKind2", propB.name);
            Assert.Greater(propA.transform.localScale.x, 0.0f);
            Assert.Less(propB.transform.localScale.x, 0.0f, "B mirrored");
            UITextWidget value = sideAWins ? overlay.valueLabelA : overlay.valueLabelB;
            UITextWidget text = sideAWins ? overlay.textLabelA : overlay.textLabelB;
            Assert.AreEqual(string.Format(LocalizedText.Get(TextId.ShowdownValueFormat), 12.0f), value.text);
            Assert.AreEqual("first text", text.text);
            Assert.AreEqual(GameUtils.GetLabelStyle(22).effectColor, text.effectColor,
                "the label style of the winner's (the attacker's) move");
            Assert.IsFalse(value.enabled);

            // At each clip's end the fly items stand at the targets of the flight of that clip's length.
            MoveProp loser = sideAWins ? propB : propA;
            MoveProp winner = sideAWins ? propA : propB;
            RunUntil(() => Playing(propA, propA.revealClip) && Playing(propB, propB.revealClip));
            AtTarget(overlay.entryTargetA, overlay.flyItemA);
            AtTarget(overlay.entryTargetB, overlay.flyItemB);
            Assert.AreEqual(0.0f, GameSpeedManager.Speed);
            RunUntil(() => !loser.wholeModel.activeSelf);
            AtTarget(overlay.clashTargetA, overlay.flyItemA);
            AtTarget(overlay.clashTargetB, overlay.flyItemB);
            RunUntil(() => Playing(winner, winner.finishClip));
            Assert.IsFalse(loser.wholeModel.activeSelf, "the loser shattered");
            Assert.IsTrue(winner.wholeModel.activeSelf);
            Assert.IsTrue(value.enabled && text.enabled, "the winner's labels show");
            Assert.IsFalse((sideAWins ? overlay.valueLabelB : overlay.valueLabelA).enabled);
            CameraShakeTick shake = CameraMoveRunner.GetShake(MainCameraRig.Instance != null
                ? (NerraEngine.Object)MainCameraRig.Instance : overlay);
            Assert.IsNotNull(shake);
            Assert.AreEqual(0.03f / 1.0f, shake.decay, 1e-5f, "0.03 over 1 s");
            Vector3 before = loser.piece1.localPosition;
            Frames(1);
            Assert.Greater(Vector3.Distance(before, loser.piece1.localPosition), 10.0f, "the pieces fly");
            Assert.AreEqual(0.0f, GameSpeedManager.Speed);
            Assert.AreEqual(0, ended);

            RunUntil(() => ended > 0);
            Assert.AreEqual(1, ended);
            Assert.AreEqual(0.5f, GameSpeedManager.Speed, "the saved speed");
            Assert.AreEqual(0, overlay.propPool.ActiveCount);
            Assert.IsFalse(loser.gameObject.activeSelf, "returned, so the shatter ended");
            Assert.IsFalse(value.enabled || text.enabled);
        }

        [TestCase(false, "PropKind1", "PropKind3")]
        [TestCase(true, "PropKind3", "PropKind1")]
        public void BothHitShowsFourLabelsShattersNothingAndTheSwapExchangesTheSides(bool swap, string onA, string onB)
        {
            Character a = Fighter("a", 1);
            Character b = Fighter("b", 3);
            RaiseClash(a, b, Data(), swap);
            Assert.AreEqual(0.0f, GameSpeedManager.Speed);
            MoveProp propA = overlay.flyItemA.GetComponentInChildren<MoveProp>();
            MoveProp propB = overlay.flyItemB.GetComponentInChildren<MoveProp>();
            Assert.AreEqual(onA, propA.name);
            Assert.AreEqual(onB, propB.name);
            Assert.AreEqual(string.Format(LocalizedText.Get(TextId.ShowdownValueFormat), 12.0f), overlay.valueLabelB.text);
            Assert.AreEqual(string.Format(LocalizedText.Get(TextId.ShowdownValueFormat), 7.0f), overlay.valueLabelA.text);
            Assert.AreEqual("first text", overlay.textLabelB.text);
            Assert.AreEqual("second text", overlay.textLabelA.text);
            RunUntil(() => Playing(propA, propA.finishClip));
            Assert.IsTrue(Playing(propB, propB.finishClip), "both finish together");
            AtTarget(overlay.clashTargetA, overlay.flyItemA);
            AtTarget(overlay.clashTargetB, overlay.flyItemB);
            Assert.IsTrue(overlay.valueLabelA.enabled && overlay.valueLabelB.enabled && overlay.textLabelA.enabled
                && overlay.textLabelB.enabled);
            Assert.IsTrue(propA.wholeModel.activeSelf && propB.wholeModel.activeSelf, "nothing shatters");
            RunUntil(() => overlay.propPool.ActiveCount == 0);
            Assert.AreEqual(0.5f, GameSpeedManager.Speed);
            Assert.AreEqual(0, overlay.propPool.ActiveCount);
            Assert.IsFalse(overlay.valueLabelA.enabled);
        }

        // After three frames of 0.05 s: v = (sin a, 0, cos a) x 1000 with z lowered by 92 each frame, and the
        // piece moved by the velocity of each frame before its lowering.
        [Test]
        public void TheShatterVelocitiesAfterThreeFrames()
        {
            MoveProp prop = overlay.propPool.Spawn(1, overlay.gameObject);
            prop.ResetPose();
            prop.Shatter();
            Frames(2);
            Assert.IsFalse(prop.wholeModel.activeSelf);
            int[] ranges = { 0, 90, -90, 0, -180, -90, 90, 180 };
            Transform[] pieces = prop.Pieces;
            for (int i = 0; i < 4; ++i)
            {
                int angle = prop.pieceAngles[i];
                int lo = Math.Min(ranges[2 * i], ranges[2 * i + 1]);
                int hi = Math.Max(ranges[2 * i], ranges[2 * i + 1]);
                Assert.That(angle, Is.InRange(lo, hi), "piece " + (i + 1));
                double r = angle * 0.01745329;
                float vx = (float)(Math.Sin(r) * 1000.0);
                float vz = (float)(Math.Cos(r) * 1000.0);
                Assert.AreEqual(vx, prop.pieceVelocities[i].x, 0.01f);
                Assert.AreEqual(0.0f, prop.pieceVelocities[i].y);
                Assert.AreEqual(vz - 3 * 92.0f, prop.pieceVelocities[i].z, 0.01f, "three frames lowered it");
                // The frame of the start ran with the last frame time, then two of 0.05 s.
                float z = (vz + (vz - 92) + (vz - 184)) * Frame;
                Assert.AreEqual(3 * vx * Frame, pieces[i].localPosition.x, 0.05f);
                Assert.AreEqual(z, pieces[i].localPosition.z, 0.05f);
            }
            Assert.That(prop.spinSpeed, Is.InRange(50, 99));
            foreach (Vector3 axis in prop.spinAxes)
            {
                Assert.That(axis.x, Is.InRange(0.0f, 6.2832f));
                Assert.That(axis.z, Is.InRange(0.0f, 6.2832f));
            }
            overlay.propPool.Despawn(prop);
        }

        [Test]
        public void AMoveCardShowsItsKindsPropAndShrinksInFromTwice()
        {
            GameObject go = Make("card", null);
            MoveCardPanel card = go.AddComponent<MoveCardPanel>();
            card.titleLabel = Add<UITextWidget>("title", go.transform);
            card.nameLabel = Add<UITextWidget>("name", go.transform);
            card.propParent = Make("props", go.transform);
            card.propPrefabs1 = overlay.propPrefabs1;
            card.propPrefabs2 = overlay.propPrefabs2;
            card.propPrefabs3 = overlay.propPrefabs3;
            GameObject scaled = Make("scaled", go.transform);
            card.tweener = scaled.AddComponent<Tweener>();
            card.tweener.duration = 0.2f;
            card.Initialize();
            Assert.AreEqual(LocalizedText.Get(TextId.MoveCardTitle), card.titleLabel.text);

            card.ShowMove(new MoveCard(CharacterDatabase.GetStyles()[RockPaperScissors.Style3], "Spin"));
            Assert.AreEqual("Spin", card.nameLabel.text);
            Assert.AreEqual("PropKind3", card.shownProp.name);
            Assert.AreSame(card.propParent.transform, card.shownProp.transform.parent);
            card.ShowMove(new MoveCard(CharacterDatabase.GetStyles()[RockPaperScissors.Style1], "Jab"));
            Assert.AreEqual("PropKind1", card.shownProp.name);
            Assert.AreEqual(1, card.propPool.ActiveCount, "the earlier prop went back");

            int done = 0;
            card.PlayIn(() => ++done);
            Frames(2);
            // Game time at the fixture's speed 0.5: a quarter of the 0.2 s after two frames.
            Assert.AreEqual(1.75f, scaled.transform.localScale.x, 1e-4f, "a quarter of the way from 2 to 1");
            Assert.AreEqual(1.75f, scaled.transform.localScale.z, 1e-4f);
            Frames(6);
            Assert.AreEqual(1, done);
            Assert.AreEqual(Vector3.one, scaled.transform.localScale);
        }
    }
}
