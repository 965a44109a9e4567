using System.Collections.Generic;
using Nerra.Tests.Host;
using Nerra.Tests.Scripts.Hosted.Harness;
using Nerra.Tests.Scripts.Hosted.UI.Drawing;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // The rank badge's tint and glow and the meter panel's bars and countdown drawn with white sprites: a UI
    // camera over the lower-left 64 x 64 pixels of the host's window, one unit one pixel, the origin at pixel
    // (32, 32), over blue.
    [TestFixture]
    public class BadgeAndMeterDrawingTests : WhiteSpriteScene
    {
        // The frame left of the origin (pixels 6 to 25), the glow right of it (38 to 57); frames of 0.25 s. A
        // glow of alpha a over blue is (255a, 255a, 255).
        [Test]
        public void TheFrameTakesTheRanksColourAndTheGlowFadesOverTheBackdrop()
        {
            using (GameIsolation isolation = GameIsolation.Begin())
            {
                CharacterDatabase.RankBrackets = new List<RankBracket>
                {
                    new RankBracket(0, 0, 0), new RankBracket(100, 1, 0), new RankBracket(200, 2, 0),
                    new RankBracket(300, 3, 0),
                };
                RankData record = new RankData(250, 0);
                UserManager.CurrentUser.rank = record;
                GameObject root = Make("badge", panel);
                RankBadge badge = root.AddComponent<RankBadge>();
                badge.rankFrame = White("frame", root.transform, -16, 0, 20, 20);
                badge.glow = White("glow", root.transform, 16, 0, 20, 20);
                badge.glow.alpha = 0;
                badge.topRankMarker = Make("top", root.transform);
                badge.highlightMarker = Make("highlight", root.transform);
                Frames(2, 0.25f, 0, 0);
                badge.Show();
                byte[][] seen = Frames(1, 0.25f, 16, 32, 48, 32);
                IsColour(192, 192, 192, seen[0], "silver, rank 2");
                IsColour(0, 0, 255, seen[1], "no glow");

                record.points = 310;
                badge.UpdateRank(record);
                seen = Frames(1, 0.25f, 16, 32, 48, 32);
                IsColour(255, 215, 0, seen[0], "gold, rank 3");
                IsColour(143, 143, 255, seen[1], "the glow at 0.5625 after a quarter of its second");
                seen = Frames(1, 0.25f, 16, 32, 48, 32);
                IsColour(64, 64, 255, seen[1], "0.25");
                seen = Frames(2, 0.25f, 16, 32, 48, 32);
                IsColour(0, 0, 255, seen[1], "out");
                badge.Hide();
            }
        }

        // Bars of 4 pixels standing on the bottom edge (y -32), the first at pixel 10, the second at 20; the ring
        // a horizontal fill 40 wide from pixel 24 (units -8 to 32) in the middle row.
        [Test]
        public void TheBarsStandAtTheirShareAndTheRingEmptiesFromTheRight()
        {
            GameObject root = Make("meter", panel);
            MeterPanel meter = root.AddComponent<MeterPanel>();
            GameObject bars = Make("bars", root.transform);
            GameObject countdown = Make("countdown", root.transform);
            meter.barsAnchor = Make("bars anchor", bars.transform).AddComponent<UIWidget>();
            meter.firstBar = White("first", bars.transform, -20, -32, 4, 2);
            // The pivot moves the widget: placed again after it.
            meter.firstBar.SetPivot(UIPivot.Bottom);
            meter.firstBar.transform.localPosition = new Vector3(-20, -32, 0);
            meter.secondBar = White("second", bars.transform, -10, -32, 4, 2);
            meter.secondBar.SetPivot(UIPivot.Bottom);
            meter.secondBar.transform.localPosition = new Vector3(-10, -32, 0);
            meter.countdownAnchor = Make("countdown anchor", countdown.transform).AddComponent<UIWidget>();
            UISpriteWidget ring = White("ring", countdown.transform, 0, 0, 40, 4);
            ring.SetPivot(UIPivot.Left);
            ring.transform.localPosition = new Vector3(-8, 0, 0);
            ring.drawMode = UIImageWidget.DrawMode.Filled;
            ring.fillShape = UIImageWidget.FillShape.Horizontal;
            meter.countdownFill = ring;
            Frames(2, 0.25f, 0, 0);

            meter.Show();
            meter.SetFirstBar(0.1f);
            meter.SetSecondBar(0.05f);
            // 28 and 14 rows: rows 0 to 27 and 0 to 13.
            byte[][] seen = Frames(1, 0.25f, 12, 27, 12, 29, 22, 13, 22, 15, 30, 32);
            IsColour(255, 255, 255, seen[0], "the first bar's top row");
            IsColour(0, 0, 255, seen[1], "above it");
            IsColour(255, 255, 255, seen[2], "the second bar's top row");
            IsColour(0, 0, 255, seen[3], "above it");
            IsColour(0, 0, 255, seen[4], "the countdown group hidden");
            meter.SetFirstBar(0.2f);
            seen = Frames(1, 0.25f, 12, 29, 22, 5);
            IsColour(255, 255, 255, seen[0], "57 rows now");
            IsColour(0, 0, 255, seen[1], "the second bar off");

            // Half a second of game time a frame, each frame's step before its drawing: 0.75 at the start, then
            // 0.5 of 40 drawn (pixels 24 to 43), then 0.25 (24 to 33).
            GameSpeedManager.SetSpeed(2.0f);
            meter.StartCoroutine(meter.RunCountdown(2));
            Assert.AreEqual(0.75f, ring.fillFraction, 1e-5f);
            seen = Frames(1, 0.25f, 42, 32, 45, 32, 24, 32);
            IsColour(255, 255, 255, seen[0], "0.5: inside");
            IsColour(0, 0, 255, seen[1], "0.5: beyond");
            IsColour(255, 255, 255, seen[2], "0.5: the left end");
            seen = Frames(1, 0.25f, 42, 32, 32, 32, 35, 32);
            IsColour(0, 0, 255, seen[0], "0.25: emptied");
            IsColour(255, 255, 255, seen[1], "0.25: inside");
            IsColour(0, 0, 255, seen[2], "0.25: beyond");
            seen = Frames(3, 0.25f, 25, 32);
            IsColour(0, 0, 255, seen[0], "empty, the group still shown but nothing drawn");
            Assert.IsTrue(countdown.activeSelf);
        }
    }
}
