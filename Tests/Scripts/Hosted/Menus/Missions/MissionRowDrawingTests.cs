using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // A mission row's first reward as drawn: its icon a red 8 x 8 sprite at (-10, 0), the amount's icon a green
    // one at (10, 0), over blue; frames of 0.05 s and a fade of 0.2 s.
    [TestFixture]
    public class MissionRowDrawingTests : WhiteSpriteScene
    {
        MissionRow Row()
        {
            GameObject go = Make("row", panel);
            go.SetActive(false);
            go.AddComponent<UIWidget>().SetSize(60, 20);
            MissionRow row = go.AddComponent<MissionRow>();
            row.rewardIcon = White("reward icon", go.transform, -10, 0, 8, 8);
            row.rewardIcon.color = Color.red;
            row.rewardAmountIcon = White("amount icon", go.transform, 10, 0, 8, 8);
            row.rewardAmountIcon.color = Color.green;
            row.fadeDuration = 0.2f;
            go.SetActive(true);
            row.Initialize();
            return row;
        }

        [Test]
        public void HiddenRewardsDrawNothingAndTheFadeEndsInvisible()
        {
            MissionRow row = Row();
            row.Show();
            byte[][] seen = Frames(2, 0.05f, 22, 32, 42, 32);
            IsColour(255, 0, 0, seen[0], "the reward's icon");
            IsColour(0, 255, 0, seen[1], "the amount's icon");
            row.SetRewardsVisible(false);
            seen = Frames(1, 0.05f, 22, 32, 42, 32);
            IsColour(0, 0, 255, seen[0], "the icon is off");
            IsColour(0, 0, 255, seen[1], "the amount's icon at alpha 0");
            Assert.IsTrue(row.rewardAmountIcon.gameObject.activeSelf, "kept alive");

            row.SetRewardsVisible(true);
            Frames(1, 0.05f, 22, 32);
            row.StartRewardFade();
            seen = Frames(2, 0.05f, 22, 32, 42, 32);
            IsColour(0, 0, 255, seen[0], "the icon goes at once");
            Assert.That((int)seen[1][1], Is.InRange(60, 200), "half faded: " + seen[1][1]);
            seen = Frames(6, 0.05f, 22, 32, 42, 32);
            IsColour(0, 0, 255, seen[1], "faded out");
            Assert.AreEqual(0, row.rewardAmountIcon.alpha);
        }
    }
}
