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

        static string Groups(Anim.TimedEvent timed)
        {
            return string.Join(",", timed.groups.Select(g => ((int)g).ToString()).ToArray());
        }

        static int Attach(AnimEvent e)
        {
            SpawnEffectEvent spawn = e as SpawnEffectEvent;
            return spawn != null ? spawn.attachPoint : ((TimedEffectEvent)e).attachPoint;
        }

        static string Prefab(AnimEvent e)
        {
            SpawnEffectEvent spawn = e as SpawnEffectEvent;
            return spawn != null ? spawn.prefabName : ((TimedEffectEvent)e).prefabName;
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
                    Assert.AreEqual(((Animations.Type)t).ToString(), anim.name);
                }
            }
            Assert.AreSame(Animations.Get(1, Animations.Type.Guard), Animations.GetByIndex(0, Animations.Type.Guard));
            Assert.Throws<IndexOutOfRangeException>(delegate { Animations.Get(0, Animations.Type.Guard); });
            Assert.Throws<NullReferenceException>(delegate { Animations.GetCopy(1, Animations.Type.None); });
        }

        [Test]
        public void TheTotalsOfTheTable()
        {
            List<Anim.TimedEvent> events = All().SelectMany(a => a.events).ToList();
            Assert.AreEqual(730, events.Count, "AddEvent 661 and AddEventAtTrigger 69");
            List<SpawnEffectEvent> spawns = events.Select(e => e.animEvent).OfType<SpawnEffectEvent>().ToList();
            Assert.AreEqual(558, spawns.Count(s => !s.hasOffset));
            Assert.AreEqual(91, spawns.Count(s => s.hasOffset));
            Assert.AreEqual(81, events.Count(e => e.animEvent is TimedEffectEvent));
            Assert.AreEqual(69, spawns.Count(s => s.attachMode == 0), "the spawns placed at a trigger");
            Assert.AreEqual(446, events.Count(e => e.groups.Count == 0));
            Assert.AreEqual(216, events.Count(e => Groups(e) == "1"));
            Assert.AreEqual(68, events.Count(e => Groups(e) == "0"));
            Dictionary<int, int> attach = events.GroupBy(e => Attach(e.animEvent)).ToDictionary(g => g.Key, g => g.Count());
            CollectionAssert.AreEquivalent(new Dictionary<int, int> { { 8, 317 }, { 3, 153 }, { 2, 151 }, { 1, 65 }, { 0, 36 },
                { 5, 7 }, { 4, 1 } }, attach);
            List<string> names = events.Select(e => Prefab(e.animEvent)).ToList();
            Assert.AreEqual(244, names.Distinct().Count());
            Assert.AreEqual(316, names.GroupBy(n => n).Max(g => g.Count()));

            Assert.AreEqual(156, All().Sum(a => a.marks.Count), "none from the defaults");
            Assert.AreEqual(143 + 8 * 6, All().Count(a => a.endMargin != 0.0f));
            Assert.AreEqual(72, All().Count(a => a.properties.ContainsKey(Animations.contactPointKey)));
            Assert.AreEqual(54, All().Count(a => (float)a.properties[Anim.RangeHighKey] != 1.0f), "51 highs and 3 ranges");
            Assert.AreEqual(3, All().Count(a => (float)a.properties[Anim.RangeLowKey] != 1.0f));
            Assert.AreEqual(12, All().SelectMany(a => a.everyFrameEvents).OfType<SpacingEvent>().Count());
            Assert.AreEqual(6, All().SelectMany(a => a.everyFrameEvents).OfType<ForwardStepEvent>().Count());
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
                    Anim.TimedEvent first = anim.events.FirstOrDefault();
                    if (!opens)
                    {
                        Assert.IsFalse(anim.events.Any(e => Groups(e) == "1"), c + " " + t);
                        continue;
                    }
                    Assert.AreEqual(0.0f, first.time, c + " " + t);
                    Assert.AreEqual("1", Groups(first));
                    SpawnEffectEvent spawn = (SpawnEffectEvent)first.animEvent;
                    Assert.AreEqual((c == 1 || c == 6) && (t == 36 || t == 37) ? 1 : 8, spawn.attachPoint, c + " " + t);
                    Assert.AreEqual(1, spawn.attachMode);
                    Assert.IsFalse(spawn.hasOffset);
                    names.Add(spawn.prefabName);
                }
            }
            Assert.AreEqual(216, names.Count);
            Assert.AreEqual(210, names.Distinct().Count());
            Assert.AreEqual(1, Characters.Select(c => ((SpawnEffectEvent)Cell(c, 39).events[0].animEvent).prefabName).Distinct().Count());
            Assert.AreEqual(((SpawnEffectEvent)Cell(5, 35).events[0].animEvent).prefabName,
                ((SpawnEffectEvent)Cell(5, 40).events[0].animEvent).prefabName);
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
                    Anim.Mark contact = anim.FindMark(Anim.EventTrigger.Contact);
                    Anim.Mark windUp = anim.FindMark(Anim.EventTrigger.WindUp);
                    Assert.Less(windUp.time, contact.time, cell);
                    List<Anim.TimedEvent> hits = anim.events.Where(e => Groups(e) == "0").ToList();
                    Assert.That(hits.Count, Is.InRange(1, 2), cell);
                    SpawnEffectEvent last = (SpawnEffectEvent)hits[hits.Count - 1].animEvent;
                    Assert.IsTrue(hits.All(h => h.time == contact.time && ((SpawnEffectEvent)h.animEvent).attachMode == 0), cell);
                    Assert.AreEqual(8, last.attachPoint);
                    Assert.IsTrue(last.hasOffset);
                    Assert.AreEqual(last.offset, anim.properties[Animations.contactPointKey], cell);
                    Assert.AreEqual(5.0f, anim.endMargin);
                    float low = (float)anim.properties[Anim.RangeLowKey];
                    float high = (float)anim.properties[Anim.RangeHighKey];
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
                    Assert.IsTrue(anim.properties.ContainsKey(Animations.contactPointKey));
                    Assert.IsNotNull(anim.FindMark(Anim.EventTrigger.Contact));
                    Assert.IsTrue(anim.events.Any(e => e.animEvent is SpawnEffectEvent && ((SpawnEffectEvent)e.animEvent).hasOffset));
                }
                Assert.AreEqual(c == 2 ? new[] { 1, 2, 3, 4, 5, 6, 7 } : new[] { 1 },
                    Cell(c, 26).marks.Select(m => (int)m.trigger).ToArray());
                float spacing5 = c <= 4 ? 5 : c == 5 ? 6 : 7;
                float spacing4 = c == 2 || c == 4 ? 3 : 2;
                Assert.AreEqual(spacing5, ((SpacingEvent)Cell(c, 5).everyFrameEvents.Single()).parameter);
                Assert.AreEqual(spacing4, ((SpacingEvent)Cell(c, 4).everyFrameEvents.Single()).parameter);
                for (int t = 2; t <= 3; ++t)
                    Assert.That(Cell(c, t).FindMark(Anim.EventTrigger.Release).time, Is.InRange(25.0f, 128.0f));
                for (int t = 36; t <= 37; ++t)
                {
                    Assert.IsNotNull(Cell(c, t).FindMark(Anim.EventTrigger.Contact));
                    Assert.IsFalse(Cell(c, t).properties.ContainsKey(Animations.contactPointKey));
                }
                for (int t = 2; t < Animations.typeCount; ++t)
                {
                    float margin = (t >= 4 && t <= 15) || t == 34 || (t == 38 && c != 3) ? 5.0f
                        : (t >= 16 && t <= 23) || t == 36 || t == 37 ? 6.0f
                        : t == 2 || t == 3 || t == 35 ? 5.0f : t == 30 || t == 31 || t == 40 || t == 41 ? 7.0f : 0.0f;
                    Assert.AreEqual(margin, Cell(c, t).endMargin, c + " " + t);
                }
            }
            Anim dizzy = Cell(3, 38);
            Assert.AreEqual(3, dizzy.mode);
            Assert.AreEqual(0, dizzy.events.Count + dizzy.marks.Count + dizzy.everyFrameEvents.Count);
            Assert.AreEqual(0.0f, dizzy.endMargin);
        }

        static string Text(Anim.TimedEvent e)
        {
            SpawnEffectEvent spawn = e.animEvent as SpawnEffectEvent;
            string what = spawn != null
                ? "spawn " + spawn.attachPoint + " " + (spawn.hasOffset ? spawn.offset.x + "/" + spawn.offset.y + "/" + spawn.offset.z + " " : "") +
                    spawn.attachMode
                : "timed " + ((TimedEffectEvent)e.animEvent).attachPoint + " " + ((TimedEffectEvent)e.animEvent).parameter;
            return e.time + " " + what + " [" + Groups(e) + "]";
        }

        [Test]
        public void TheTellingRows()
        {
            Anim jab = Cell(3, 7);
            CollectionAssert.AreEqual(new[] { "0 spawn 8 1 [1]", "5 spawn 8 0/1.5/1.25 0 [0]", "8 spawn 2 1 []", "8 spawn 3 1 []" },
                jab.events.Select(Text).ToArray());
            CollectionAssert.AreEqual(new[] { "5 Contact", "0 WindUp" }, jab.marks.Select(m => m.time + " " + m.trigger).ToArray());
            Assert.AreEqual(new Vector3(0, 1.5f, 1.25f), jab.properties[Animations.contactPointKey]);
            Assert.AreEqual(2.5f, jab.properties[Anim.RangeHighKey]);
            Assert.AreEqual(5.0f, jab.endMargin);

            Anim step = Cell(1, 5);
            CollectionAssert.AreEqual(new[] { "5 spawn 3 1 []", "12 spawn 2 1 []" }, step.events.Select(Text).ToArray());
            Assert.AreEqual(5.0f, ((SpacingEvent)step.everyFrameEvents.Single()).parameter);
            Assert.AreEqual(5.0f, step.endMargin);

            Anim cross = Cell(5, 8);
            CollectionAssert.AreEqual(new[] { "0 spawn 8 1 [1]", "22 timed 0 0.3 []", "24.5 spawn 8 0/1.4/1.75 0 [0]" },
                cross.events.Select(Text).ToArray());
            CollectionAssert.AreEqual(new[] { "24.5 Contact", "3.3 WindUp" }, cross.marks.Select(m => m.time + " " + m.trigger).ToArray());
            Assert.AreEqual(new[] { 0.9f, 2.0f }, new[] { (float)cross.properties[Anim.RangeLowKey], (float)cross.properties[Anim.RangeHighKey] });

            Anim enter = Cell(6, 2);
            CollectionAssert.AreEqual(new[] { "0 spawn 8 1 [1]", "65 spawn 2 1 []" }, enter.events.Select(Text).ToArray());
            CollectionAssert.AreEqual(new[] { "51 Release" }, enter.marks.Select(m => m.time + " " + m.trigger).ToArray());
            string small = ((SpawnEffectEvent)enter.events[1].animEvent).prefabName;
            Assert.AreEqual(small, ((SpawnEffectEvent)jab.events[2].animEvent).prefabName, "the common small effect");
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
                Assert.AreEqual(table.name, copy.name);
                Assert.AreEqual(table.mode, copy.mode);
                Assert.AreEqual(table.events.Select(Text).ToArray(), copy.events.Select(Text).ToArray());
                Assert.AreEqual(table.marks.Select(m => m.time + " " + m.trigger).ToArray(), copy.marks.Select(m => m.time + " " + m.trigger).ToArray());
                CollectionAssert.AreEquivalent(table.properties, copy.properties);
                Assert.AreNotSame(table.events[0].animEvent, copy.events[0].animEvent);
            }
            first.events[0].animEvent.SetProperty("fired", true);
            first.events[0].time = 99.0f;
            first.marks[0].time = 99.0f;
            first.SetProperty(Animations.contactPointKey, Vector3.zero);
            Assert.IsFalse(table.events[0].animEvent.properties.ContainsKey("fired"));
            Assert.AreEqual(0.0f, table.events[0].time);
            Assert.AreNotEqual(99.0f, table.marks[0].time);
            Assert.AreNotEqual(Vector3.zero, table.properties[Animations.contactPointKey]);

            Anim dash = Cell(4, 27);
            Anim dashCopy = (Anim)Animations.GetCopy(4, Animations.Type.Dash);
            Assert.AreNotSame(dash.everyFrameEvents[0], dashCopy.everyFrameEvents[0]);
            Assert.AreEqual(4.0f, ((ForwardStepEvent)dashCopy.everyFrameEvents[0]).parameter);
            Assert.AreSame(dash.followUps, dashCopy.followUps, "follow-ups are shared");
            Anim step = (Anim)Animations.GetCopy(4, Animations.Type.StepBack);
            Assert.AreEqual(3.0f, ((SpacingEvent)step.everyFrameEvents[0]).parameter);
            Assert.AreNotSame(Cell(4, 4).everyFrameEvents[0], step.everyFrameEvents[0]);
        }

        [Test]
        public void FollowUpsAreTheirOwnStandAnimations()
        {
            foreach (int c in Characters)
            {
                foreach (Animations.Type type in new[] { Animations.Type.Dash, Animations.Type.Fall })
                {
                    Anim follow = (Anim)((Anim)Animations.Get(c, type)).followUps.Single();
                    Assert.AreNotSame(Animations.Get(c, Animations.Type.Stand), follow);
                    Assert.AreEqual("Stand", follow.name);
                    Assert.AreEqual(1, follow.mode);
                }
                Assert.AreNotSame(((Anim)Animations.Get(c, Animations.Type.Dash)).followUps[0],
                    ((Anim)Animations.Get(c, Animations.Type.Fall)).followUps[0]);
                Assert.AreEqual(4.0f, ((ForwardStepEvent)Cell(c, 27).everyFrameEvents.Single()).parameter);
            }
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
        public void TheLoaderNamesTheLineItCannotRead(string data, string message)
        {
            Animations.Init();
            int before = Cell(3, 7).events.Count;
            AnimationTableLoader.DataException raised =
                Assert.Throws<AnimationTableLoader.DataException>(delegate { AnimationTableLoader.Apply(data, new[] { 3 }); });
            Assert.AreEqual(AnimationTableLoader.LineMessage + message, raised.Message);
            Assert.AreEqual(before, Cell(3, 7).events.Count, "nothing applied");
        }
    }
}
