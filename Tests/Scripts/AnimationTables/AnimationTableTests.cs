using System;
using System.Collections.Generic;
using System.Linq;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.AnimationTables
{
    // The built table against its counts and regularities, read back from the animations themselves.
    [TestFixture]
    public class AnimationTableTests
    {
        static readonly int[] Characters = { 1, 2, 3, 4, 5, 6 };

        static Anim Cell(int character, int type)
        {
            return (Anim)Animations.Get(character, (Animations.Type)type);
        }

        static IEnumerable<Anim> All()
        {
            foreach (int c in Characters)
            {
                for (int t = 1; t < Animations.typeCount; ++t)
                    yield return Cell(c, t);
            }
        }

        static bool Customised(int c, int t)
        {
            return t >= 2 && t != 33 && !(c == 3 && t == 38);
        }

        static string Groups(TriggerAndEvent timed)
        {
            return string.Join(",", timed.Groups.Select(g => ((int)g).ToString()).ToArray());
        }

        // The first trigger frame of the trigger; null when there is none.
        static AnimTriggerFrame Mark(Anim anim, Anim.EventTrigger trigger)
        {
            return anim.TriggerFrames.FirstOrDefault(m => m.Trigger == trigger);
        }

        static int Attach(AnimEvent e)
        {
            EffectAnimEvent spawn = e as EffectAnimEvent;
            return spawn != null ? spawn.Bone : ((AttachedEffectAnimEvent)e).Bone;
        }

        static string Prefab(AnimEvent e)
        {
            EffectAnimEvent spawn = e as EffectAnimEvent;
            return spawn != null ? spawn.Prefab : ((AttachedEffectAnimEvent)e).Prefab;
        }

        [Test]
        public void EveryRowHasTypes1To41AndNothingAt0()
        {
            Animations.Init();
            Assert.AreEqual(Enum.GetValues(typeof(CharacterType)).Length, Animations.table.Length);
            Assert.AreEqual(42, Animations.typeCount);
            for (int r = 0; r < Animations.table.Length; ++r)
            {
                Assert.IsNull(Animations.GetByIndex(r, Animations.Type.None));
                for (int t = 1; t < Animations.typeCount; ++t)
                {
                    Anim anim = (Anim)Animations.GetByIndex(r, (Animations.Type)t);
                    Assert.AreEqual(((Animations.Type)t).ToString(), anim.Name);
                }
            }
            Assert.AreSame(Animations.Get(1, Animations.Type.Guard), Animations.GetByIndex(0, Animations.Type.Guard));
            Assert.Throws<IndexOutOfRangeException>(delegate { Animations.Get(0, Animations.Type.Guard); });
            Assert.Throws<NullReferenceException>(delegate { Animations.GetCopy(1, Animations.Type.None); });
        }

        [Test]
        public void TheTotalsOfTheTable()
        {
            List<TriggerAndEvent> events = All().SelectMany(a => a.Events).ToList();
            Assert.AreEqual(784, events.Count, "AddEvent 661 and AddEventAtTrigger 123");
            List<EffectAnimEvent> spawns = events.Select(e => e.Event).OfType<EffectAnimEvent>().ToList();
            Assert.AreEqual(612, spawns.Count(s => s.Offset == Vector3.zero));
            Assert.AreEqual(91, spawns.Count(s => s.Offset != Vector3.zero));
            Assert.AreEqual(81, events.Count(e => e.Event is AttachedEffectAnimEvent));
            Assert.AreEqual(123, spawns.Count(s => s.Mode == 0), "the spawns placed at a trigger");
            Assert.AreEqual(446, events.Count(e => e.Groups.Count == 0));
            Assert.AreEqual(216, events.Count(e => Groups(e) == "1"));
            Assert.AreEqual(122, events.Count(e => Groups(e) == "0"));
            Dictionary<int, int> attach = events.GroupBy(e => Attach(e.Event)).ToDictionary(g => g.Key, g => g.Count());
            CollectionAssert.AreEquivalent(new Dictionary<int, int> { { 8, 371 }, { 3, 153 }, { 2, 151 }, { 1, 65 }, { 0, 36 },
                { 5, 7 }, { 4, 1 } }, attach);
            List<string> names = events.Select(e => Prefab(e.Event)).ToList();
            Assert.AreEqual(245, names.Distinct().Count());
            Assert.AreEqual(54, names.Count(n => n == "fx_strike_sound"), "each blow's strike sound");
            Assert.AreEqual(316, names.GroupBy(n => n).Max(g => g.Count()));

            Assert.AreEqual(156, All().Sum(a => a.TriggerFrames.Count), "none from the defaults");
            Assert.AreEqual(143 + 8 * 6, All().Count(a => a.BlendOutFrames != 0.0f));
            Assert.AreEqual(72, All().Count(a => a.Params.ContainsKey(Animations.contactPointKey)));
            Assert.AreEqual(54, All().Count(a => (float)a.Params[AnimSpeedKeys.MaxSpeed] != 1.0f), "51 highs and 3 ranges");
            Assert.AreEqual(3, All().Count(a => (float)a.Params[AnimSpeedKeys.MinSpeed] != 1.0f));
            Assert.AreEqual(12, All().SelectMany(a => a.EveryFrameEvents).OfType<ApproachEvent>().Count());
            Assert.AreEqual(6, All().SelectMany(a => a.EveryFrameEvents).OfType<MoveForwardEvent>().Count());
        }

        [Test]
        public void OpeningEffects()
        {
            List<string> names = new List<string>();
            foreach (int c in Characters)
            {
                for (int t = 2; t < Animations.typeCount; ++t)
                {
                    Anim anim = Cell(c, t);
                    bool opens = Customised(c, t) && t != 4 && t != 5 && t != 38;
                    TriggerAndEvent first = anim.Events.FirstOrDefault();
                    if (!opens)
                    {
                        Assert.IsFalse(anim.Events.Any(e => Groups(e) == "1"), c + " " + t);
                        continue;
                    }
                    Assert.AreEqual(0.0f, first.Frame, c + " " + t);
                    Assert.AreEqual("1", Groups(first));
                    EffectAnimEvent spawn = (EffectAnimEvent)first.Event;
                    Assert.AreEqual((c == 1 || c == 6) && (t == 36 || t == 37) ? 1 : 8, spawn.Bone, c + " " + t);
                    Assert.AreEqual(1, spawn.Mode);
                    Assert.AreEqual(Vector3.zero, spawn.Offset);
                    names.Add(spawn.Prefab);
                }
            }
            Assert.AreEqual(216, names.Count);
            Assert.AreEqual(210, names.Distinct().Count());
            Assert.AreEqual(1, Characters.Select(c => ((EffectAnimEvent)Cell(c, 39).Events[0].Event).Prefab).Distinct().Count());
            Assert.AreEqual(((EffectAnimEvent)Cell(5, 35).Events[0].Event).Prefab,
                ((EffectAnimEvent)Cell(5, 40).Events[0].Event).Prefab);
        }

        [Test]
        public void StrikesTouchAtTheirContactPoint()
        {
            foreach (int c in Characters)
            {
                for (int t = 7; t <= 15; ++t)
                {
                    Anim anim = Cell(c, t);
                    string cell = c + " " + t;
                    AnimTriggerFrame contact = Mark(anim, Anim.EventTrigger.Contact);
                    AnimTriggerFrame windUp = Mark(anim, Anim.EventTrigger.WindUp);
                    Assert.Less(windUp.Frame, contact.Frame, cell);
                    List<TriggerAndEvent> hits = anim.Events.Where(e => Groups(e) == "0").ToList();
                    // The blow cracks once where it lands, with its sparks.
                    Assert.AreEqual(1, hits.RemoveAll(h => Prefab(h.Event) == "fx_strike_sound" && h.Frame == contact.Frame &&
                        ((EffectAnimEvent)h.Event).Mode == 0 && ((EffectAnimEvent)h.Event).Offset == Vector3.zero), cell);
                    Assert.That(hits.Count, Is.InRange(1, 2), cell);
                    EffectAnimEvent last = (EffectAnimEvent)hits[hits.Count - 1].Event;
                    Assert.IsTrue(hits.All(h => h.Frame == contact.Frame && ((EffectAnimEvent)h.Event).Mode == 0), cell);
                    Assert.AreEqual(8, last.Bone);
                    Assert.AreNotEqual(Vector3.zero, last.Offset);
                    Assert.AreEqual(last.Offset, anim.Params[Animations.contactPointKey], cell);
                    Assert.AreEqual(5.0f, anim.BlendOutFrames);
                    float low = (float)anim.Params[AnimSpeedKeys.MinSpeed];
                    float high = (float)anim.Params[AnimSpeedKeys.MaxSpeed];
                    if (c == 5 && (t == 8 || t == 9 || t == 12))
                    {
                        float[] expected = t == 8 ? new[] { 0.9f, 2.0f } : t == 9 ? new[] { 0.9f, 1.7f } : new[] { 0.8f, 1.5f };
                        Assert.AreEqual(expected, new[] { low, high }, cell);
                    }
                    else
                    {
                        Assert.AreEqual(1.0f, low);
                        Assert.That(high, Is.InRange(1.4f, 2.5f), cell);
                    }
                }
            }
        }

        [Test]
        public void SpecialMovesSpacingAndMargins()
        {
            foreach (int c in Characters)
            {
                for (int t = 24; t <= 26; ++t)
                {
                    Anim anim = Cell(c, t);
                    Assert.IsTrue(anim.Params.ContainsKey(Animations.contactPointKey));
                    Assert.IsNotNull(Mark(anim, Anim.EventTrigger.Contact));
                    Assert.IsTrue(anim.Events.Any(e => e.Event is EffectAnimEvent && ((EffectAnimEvent)e.Event).Offset != Vector3.zero));
                }
                Assert.AreEqual(c == 2 ? new[] { 1, 2, 3, 4, 5, 6, 7 } : new[] { 1 },
                    Cell(c, 26).TriggerFrames.Select(m => (int)m.Trigger).ToArray());
                float spacing5 = c <= 4 ? 5 : c == 5 ? 6 : 7;
                float spacing4 = c == 2 || c == 4 ? 3 : 2;
                Assert.AreEqual(spacing5, ((ApproachEvent)Cell(c, 5).EveryFrameEvents.Single()).Speed);
                Assert.AreEqual(spacing4, ((ApproachEvent)Cell(c, 4).EveryFrameEvents.Single()).Speed);
                for (int t = 2; t <= 3; ++t)
                    Assert.That(Mark(Cell(c, t), Anim.EventTrigger.Release).Frame, Is.InRange(25.0f, 128.0f));
                for (int t = 36; t <= 37; ++t)
                {
                    Assert.IsNotNull(Mark(Cell(c, t), Anim.EventTrigger.Contact));
                    Assert.IsFalse(Cell(c, t).Params.ContainsKey(Animations.contactPointKey));
                }
                for (int t = 2; t < Animations.typeCount; ++t)
                {
                    float margin = (t >= 4 && t <= 15) || t == 34 || (t == 38 && c != 3) ? 5.0f
                        : (t >= 16 && t <= 23) || t == 36 || t == 37 ? 6.0f
                        : t == 2 || t == 3 || t == 35 ? 5.0f : t == 30 || t == 31 || t == 40 || t == 41 ? 7.0f : 0.0f;
                    Assert.AreEqual(margin, Cell(c, t).BlendOutFrames, c + " " + t);
                }
            }
            Anim dizzy = Cell(3, 38);
            Assert.AreEqual(3, dizzy.PlayMode);
            Assert.AreEqual(0, dizzy.Events.Count + dizzy.TriggerFrames.Count + dizzy.EveryFrameEvents.Count);
            Assert.AreEqual(0.0f, dizzy.BlendOutFrames);
        }

        static string Text(TriggerAndEvent e)
        {
            EffectAnimEvent spawn = e.Event as EffectAnimEvent;
            string what = spawn != null
                ? "spawn " + spawn.Bone + " " + (spawn.Offset != Vector3.zero ? spawn.Offset.x + "/" + spawn.Offset.y + "/" + spawn.Offset.z + " " : "") +
                    spawn.Mode
                : "timed " + ((AttachedEffectAnimEvent)e.Event).Bone + " " + ((AttachedEffectAnimEvent)e.Event).Value;
            return e.Frame + " " + what + " [" + Groups(e) + "]";
        }

        [Test]
        public void TheTellingRows()
        {
            Anim jab = Cell(3, 7);
            CollectionAssert.AreEqual(new[] { "0 spawn 8 1 [1]", "5 spawn 8 0 [0]", "5 spawn 8 0/1.5/1.25 0 [0]", "8 spawn 2 1 []",
                "8 spawn 3 1 []" },
                jab.Events.Select(Text).ToArray());
            CollectionAssert.AreEqual(new[] { "5 Contact", "0 WindUp" }, jab.TriggerFrames.Select(m => m.Frame + " " + m.Trigger).ToArray());
            Assert.AreEqual(new Vector3(0, 1.5f, 1.25f), jab.Params[Animations.contactPointKey]);
            Assert.AreEqual(2.5f, jab.Params[AnimSpeedKeys.MaxSpeed]);
            Assert.AreEqual(5.0f, jab.BlendOutFrames);

            Anim step = Cell(1, 5);
            CollectionAssert.AreEqual(new[] { "5 spawn 3 1 []", "12 spawn 2 1 []" }, step.Events.Select(Text).ToArray());
            Assert.AreEqual(5.0f, ((ApproachEvent)step.EveryFrameEvents.Single()).Speed);
            Assert.AreEqual(5.0f, step.BlendOutFrames);

            Anim cross = Cell(5, 8);
            CollectionAssert.AreEqual(new[] { "0 spawn 8 1 [1]", "22 timed 0 0.3 []", "24.5 spawn 8 0 [0]",
                "24.5 spawn 8 0/1.4/1.75 0 [0]" },
                cross.Events.Select(Text).ToArray());
            CollectionAssert.AreEqual(new[] { "24.5 Contact", "3.3 WindUp" }, cross.TriggerFrames.Select(m => m.Frame + " " + m.Trigger).ToArray());
            Assert.AreEqual(new[] { 0.9f, 2.0f }, new[] { (float)cross.Params[AnimSpeedKeys.MinSpeed], (float)cross.Params[AnimSpeedKeys.MaxSpeed] });

            Anim enter = Cell(6, 2);
            CollectionAssert.AreEqual(new[] { "0 spawn 8 1 [1]", "65 spawn 2 1 []" }, enter.Events.Select(Text).ToArray());
            CollectionAssert.AreEqual(new[] { "51 Release" }, enter.TriggerFrames.Select(m => m.Frame + " " + m.Trigger).ToArray());
            string small = ((EffectAnimEvent)enter.Events[1].Event).Prefab;
            Assert.AreEqual(small, ((EffectAnimEvent)jab.Events[3].Event).Prefab, "the common small effect");
        }

        [Test]
        public void CopiesArePrivate()
        {
            Anim table = Cell(2, 9);
            Anim first = (Anim)Animations.GetCopy(2, Animations.Type.StrikeHook);
            Anim second = (Anim)Animations.GetCopy(2, Animations.Type.StrikeHook);
            Assert.AreNotSame(first, second);
            Assert.AreNotSame(table, first);
            foreach (Anim copy in new[] { first, second })
            {
                Assert.AreEqual(table.Name, copy.Name);
                Assert.AreEqual(table.PlayMode, copy.PlayMode);
                Assert.AreEqual(table.Events.Select(Text).ToArray(), copy.Events.Select(Text).ToArray());
                Assert.AreEqual(table.TriggerFrames.Select(m => m.Frame + " " + m.Trigger).ToArray(), copy.TriggerFrames.Select(m => m.Frame + " " + m.Trigger).ToArray());
                CollectionAssert.AreEquivalent(table.Params, copy.Params);
                Assert.AreNotSame(table.Events[0].Event, copy.Events[0].Event);
            }
            first.Events[0].Event.SetParam("fired", true);
            first.Events[0] = new TriggerAndEvent(99.0f, first.Events[0].Event, first.Events[0].Groups);
            first.SetParam(Animations.contactPointKey, Vector3.zero);
            Assert.IsFalse(table.Events[0].Event.Params.ContainsKey("fired"));
            Assert.AreEqual(0.0f, table.Events[0].Frame);
            Assert.AreSame(table.Events[0].Groups, first.Events[0].Groups, "the group sets are shared");
            Assert.AreNotSame(table.TriggerFrames, first.TriggerFrames);
            Assert.AreSame(table.TriggerFrames[0], first.TriggerFrames[0], "the trigger frame entries are shared");
            Assert.AreNotEqual(Vector3.zero, table.Params[Animations.contactPointKey]);

            Anim dash = Cell(4, 27);
            Anim dashCopy = (Anim)Animations.GetCopy(4, Animations.Type.Dash);
            Assert.AreNotSame(dash.EveryFrameEvents[0], dashCopy.EveryFrameEvents[0]);
            Assert.AreEqual(4.0f, ((MoveForwardEvent)dashCopy.EveryFrameEvents[0]).Distance);
            Assert.AreSame(dash.FollowUps, dashCopy.FollowUps, "follow-ups are shared");
            Anim step = (Anim)Animations.GetCopy(4, Animations.Type.StepBack);
            Assert.AreEqual(3.0f, ((ApproachEvent)step.EveryFrameEvents[0]).Speed);
            Assert.AreNotSame(Cell(4, 4).EveryFrameEvents[0], step.EveryFrameEvents[0]);
        }

        [Test]
        public void FollowUpsAreTheirOwnStandAnimations()
        {
            foreach (int c in Characters)
            {
                foreach (Animations.Type type in new[] { Animations.Type.Dash, Animations.Type.Fall })
                {
                    Anim follow = (Anim)((Anim)Animations.Get(c, type)).FollowUps.Single();
                    Assert.AreNotSame(Animations.Get(c, Animations.Type.Stand), follow);
                    Assert.AreEqual("Stand", follow.Name);
                    Assert.AreEqual(1, follow.PlayMode);
                }
                Assert.AreNotSame(((Anim)Animations.Get(c, Animations.Type.Dash)).FollowUps[0],
                    ((Anim)Animations.Get(c, Animations.Type.Fall)).FollowUps[0]);
                Assert.AreEqual(4.0f, ((MoveForwardEvent)Cell(c, 27).EveryFrameEvents.Single()).Distance);
            }
        }

        // Every fighter's guard is the ball game's catch: between the hands (at 0.45 to each side, 1.1 up, 0.2 in
        // front), at the middle of its 30 frames; every other animation keeps the defaults, and copies carry them.
        [Test]
        public void TheGuardCatchesBetweenTheHandsAndTheRestKeepTheDefaults()
        {
            foreach (int c in Characters)
            {
                Anim guard = Cell(c, (int)Animations.Type.Guard);
                Assert.AreEqual(new Vector3(0.0f, 1.1f, 0.2f), guard.CatchOffset, "character " + c);
                Assert.AreEqual(30.0f, guard.LengthFrames);
                Assert.AreEqual(15.0f, guard.CatchFrameOrMiddle());
                Anim copy = (Anim)Animations.GetCopy(c, Animations.Type.Guard);
                Assert.AreEqual(guard.CatchOffset, copy.CatchOffset);
                Assert.AreEqual(guard.LengthFrames, copy.LengthFrames);
                Assert.AreEqual(guard.CatchFrame, copy.CatchFrame);
                for (int t = 1; t < Animations.typeCount; ++t)
                {
                    if (t == (int)Animations.Type.Guard)
                        continue;
                    Anim other = Cell(c, t);
                    Assert.AreEqual(Vector3.zero, other.CatchOffset, "cell " + c + " " + t);
                    Assert.AreEqual(Anim.DefaultLengthFrames, other.LengthFrames);
                    Assert.AreEqual(0.5f * Anim.DefaultLengthFrames, other.CatchFrameOrMiddle());
                }
            }
        }

        // A catch frame past the length is caught on the last frame; one absent, at the middle.
        [TestCase(60.0f, -1.0f, 30.0f)]
        [TestCase(60.0f, 12.0f, 12.0f)]
        [TestCase(20.0f, 25.0f, 20.0f)]
        [TestCase(20.0f, 0.0f, 0.0f)]
        public void TheCatchFrameLiesInsideTheLength(float length, float catchFrame, float expected)
        {
            Anim anim = Anim.Create(Animations.Type.Guard, 0);
            anim.LengthFrames = length;
            anim.CatchFrame = catchFrame;
            Assert.AreEqual(expected, anim.CatchFrameOrMiddle());
        }

        [TestCase("cell 3 7\n  juggle 4\n", "2: no operation \"juggle\"")]
        [TestCase("# head\ncell 3 7\n  trigger 5x 1\n", "3: \"5x\" is no number")]
        [TestCase("cell 3 7\n  margin 5\ncell 9 7\n", "3: no cell 9 7 in the table")]
        [TestCase("cell 3 0\n", "1: no cell 3 0 in the table")]
        [TestCase("cell 3 42\n", "1: no cell 3 42 in the table")]
        [TestCase("  margin 5\n", "1: an operation before the first cell")]
        [TestCase("cell 3 7\n  event 1 spawn\n", "2: \"event\" needs more values")]
        [TestCase("cell 3 7\n  event 1 spawn 8 fx 1\n", "2: \"event\" takes 6 values, not 5")]
        [TestCase("cell 3 7\ncell 4 7\n", "2: character type 4 has no animations of its own")]
        [TestCase("cell 3 7\n  event 1 spawn 8 fx 1 1 2\n", "2: \"event\" takes 6 values, not 7")]
        [TestCase("cell 3 7\n  event 1 burst 8 fx 1 1\n", "2: no event \"burst\"")]
        [TestCase("cell 3 7\n  catch 0 1.1\n", "2: \"catch\" takes 3 values, not 2")]
        [TestCase("cell 3 7\n  frames 0\n", "2: an animation of 0 frames")]
        [TestCase("cell 3 7\n  frames -30\n", "2: an animation of -30 frames")]
        [TestCase("cell 3 7\n  catchframe -1\n", "2: a catch before the first frame")]
        public void TheLoaderNamesTheLineItCannotRead(string data, string message)
        {
            Animations.Init();
            int before = Cell(3, 7).Events.Count;
            AnimationTableLoader.DataException raised =
                Assert.Throws<AnimationTableLoader.DataException>(delegate { AnimationTableLoader.Apply(data, new[] { 3 }); });
            Assert.AreEqual(AnimationTableLoader.LineMessage + message, raised.Message);
            Assert.AreEqual(before, Cell(3, 7).Events.Count, "nothing applied");
        }
    }
}
