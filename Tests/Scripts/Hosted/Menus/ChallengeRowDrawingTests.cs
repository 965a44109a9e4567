using System.Collections.Generic;
using System.Linq;
using Nerra.Tests.Host;
using NerraEngine;
using NUnit.Framework;
using Entry = GameSelectionChallenges.ChallengeObject;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // Rows of the shipped row prefab in a challenge list scaled by 0.1 (clip 600 x 600: 60 pixels), their
    // backgrounds white, 40 apart. Closed, the rows' centres lie at y 24, 8, -8 and -24 pixels, 12 high; the
    // second row opens to 32 high and the third moves down by 20 pixels.
    [TestFixture]
    public class ChallengeRowDrawingTests : WhiteSpriteScene
    {
        [Test]
        public void OpeningARowDrawsItsDetailsAndTheRowBelowLowerAndClosingDrawsThemBack()
        {
            atlas.GetSpriteList().Add(new UISpriteData { name = "RowEven", x = 0, y = 0, width = 4, height = 4 });
            atlas.GetSpriteList().Add(new UISpriteData { name = "RowOdd", x = 0, y = 0, width = 4, height = 4 });
            GameObject holder = Make("list holder", panel);
            GameObject go = Make("list", holder.transform);
            holder.transform.localScale = new Vector3(0.1f, 0.1f, 1);
            UIPanel clip = go.AddComponent<UIPanel>();
            clip.clipping = UIPanel.PanelClipping.SoftEdges;
            clip.clipSoftness = Vector2.zero;
            clip.clipRegion = new Vector4(0, 0, 600, 600);
            go.AddComponent<RecyclingListScroller>();
            RecyclingList list = go.AddComponent<RecyclingList>();
            list.Axis = 0;
            list.SpacingY = 40;
            GameObject template = UITools.AddChild(panel.gameObject, PrefabLoader.LoadPrefab("ChallengeRow", 3));
            template.SetActive(false);
            GameUtils.SetLayerRecursively(template, Layer);
            template.GetComponent<GameSelectionChallengeRow>().background.atlas = atlas;
            // The row's texts (and their outlines) are not drawn, so that the points read the rows' sprites only.
            foreach (UITextWidget text in template.GetComponentsInChildren<UITextWidget>(true))
                text.enabled = false;
            try
            {
                List<Challenge> challenges = Enumerable.Range(0, 5).Select(i =>
                    new Challenge("ch-" + i, ChallengeStatus.Two, new ChallengeOpponent("o" + i, "P", 1), null, null)).ToList();
                ChallengeListAdapter adapter = new ChallengeListAdapter(null, template, list, null);
                adapter.SetItems(Entry.CreateList(challenges, adapter));
                list.SetSource(adapter);
                int[] points = { 32, 32, 32, 40, 32, 12, 32, 6 };
                byte[][] seen = Frames(2, 0.05f, points);
                IsColour(0, 0, 255, seen[0], "closed: the gap between the second and third rows");
                IsColour(255, 255, 255, seen[1], "the second row");
                IsColour(255, 255, 255, seen[2], "the fourth row");
                IsColour(255, 255, 255, seen[3], "the fourth row, low");

                GameSelectionChallengeRow second = (GameSelectionChallengeRow)list.VisibleSlots().First(c => c.DataIndex == 1).View;
                second.OnRowClicked(second.expandButton);
                seen = Frames(8, 0.05f, points);
                IsColour(255, 255, 255, seen[0], "open: the second row's details");
                IsColour(255, 255, 255, seen[1], "the second row");
                IsColour(0, 0, 255, seen[2], "the gap below the open row");
                IsColour(255, 255, 255, seen[3], "the third row, moved down");

                second = (GameSelectionChallengeRow)list.VisibleSlots().First(c => c.DataIndex == 1).View;
                second.OnRowClicked(second.expandButton);
                seen = Frames(8, 0.05f, points);
                IsColour(0, 0, 255, seen[0], "closed again: the gap");
                IsColour(255, 255, 255, seen[2], "the fourth row again");
            }
            finally
            {
                NerraEngine.Object.DestroyImmediate(go);
                NerraEngine.Object.DestroyImmediate(template);
                GameSelectionChallengeRow.rowPrefab = null;
            }
        }
    }
}
