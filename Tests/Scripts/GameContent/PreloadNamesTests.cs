using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.GameContent
{
    [TestFixture]
    public class PreloadNamesTests
    {
        static int Distinct(string[] names)
        {
            HashSet<string> seen = new HashSet<string>();
            foreach (string name in names)
            {
                Assert.IsFalse(string.IsNullOrEmpty(name));
                seen.Add(name);
            }
            return seen.Count;
        }

        [Test]
        public void TheListsHaveTheirLengthsAndOneRepeat()
        {
            Assert.AreEqual(10, ScreenPreloadNames.Names.Length);
            Assert.AreEqual(10, Distinct(ScreenPreloadNames.Names));
            Assert.AreEqual(7, PopupPreloadNames.Names.Length);
            Assert.AreEqual(7, Distinct(PopupPreloadNames.Names));
            // Walking the holder's list makes 10 popups: entry 3 names entry 1's again.
            Assert.AreEqual(11, PopupHolderPreloadNames.Names.Length);
            Assert.AreEqual(10, Distinct(PopupHolderPreloadNames.Names));
            Assert.AreEqual(PopupHolderPreloadNames.Names[1], PopupHolderPreloadNames.Names[3]);
            Assert.AreSame(ScreenPreloadNames.Names, ScreenPreloadNames.Names, "built once");
        }

        [Test]
        public void DataHasTheMembersZeroToTwentyTwo()
        {
            Array values = Enum.GetValues(typeof(Data));
            Assert.AreEqual(23, values.Length);
            for (int i = 0; i < values.Length; ++i)
                Assert.AreEqual(i, (int)values.GetValue(i));
            Assert.AreEqual(typeof(int), Enum.GetUnderlyingType(typeof(Data)));
        }

        [Test]
        public void TextIdReservesZeroAndEndsAtTheLargestId()
        {
            Array values = Enum.GetValues(typeof(TextId));
            Assert.AreEqual(0, (int)values.GetValue(0));
            // 346 and 347, the not-signed-in result's own texts, 348 and 349, the title's name and prompt, 388 and
            // 389, the locked offer's price popup, 470 to 473, the question before a searched user is
            // challenged, 474 to 477, the settings' notifications caption and toasts and its first page's button, and
            // 478 and 479, a finished mission's reward popup, follow the table's largest id 345.
            Assert.AreEqual(479, (int)values.GetValue(values.Length - 1));
            foreach (int id in new[] { 346, 347, 348, 349, 388, 389, 470, 471, 472, 473, 474, 475, 476, 477, 478, 479 })
                Assert.IsTrue(Enum.IsDefined(typeof(TextId), id), "id " + id);
            Assert.IsTrue(Enum.IsDefined(typeof(TextId), 345));
            foreach (int id in new[] { 12, 13, 20, 21, 22, 23, 74, 75, 76, 87, 88, 223, 224, 227, 251, 252, 253, 254, 255, 256,
                274, 275, 276, 282, 294, 295, 296, 297, 298, 299, 300, 301, 302,
                34, 92, 192, 193, 194, 195, 196, 197, 198, 199, 200, 235, 257, 258, 311, 314, 315, 316, 318, 319, 320, 321, 322, 323, 324, 326, 327, 328, 329, 330, 331, 332, 333, 334,
                229, 262, 24, 25, 26, 27, 28, 30, 31, 97, 11, 15, 260, 272, 273, 277,
                77, 78, 80, 81, 82, 317, 340, 341, 342, 343, 344, 345, 69, 281, 7, 9, 83, 84, 85, 242, 245,
                228, 263, 264, 265, 266, 267, 268, 269, 270,
                39, 187, 244, 261, 271, 278, 279, 312, 313, 243, 250, 188, 189, 190, 94, 95, 96, 98, 99, 100,
                283, 284, 285, 286, 288, 289, 290, 291, 335, 336,
                310, 337, 338, 339, 348, 349, 72, 239, 240, 241, 307, 207, 209, 217, 218, 219, 37, 183, 184, 191 })
                Assert.IsTrue(Enum.IsDefined(typeof(TextId), id), "id " + id);
            // The characters' names, then per character its description and eleven gear names, two ids unused.
            for (int t = 1; t <= 6; ++t)
            {
                Assert.IsTrue(Enum.IsDefined(typeof(TextId), 39 + t), "name " + t);
                int b = 104 + 13 * (t - 1);
                for (int id = b - 1; id <= b + 9; ++id)
                    Assert.IsTrue(Enum.IsDefined(typeof(TextId), id), "id " + id);
                Assert.IsFalse(Enum.IsDefined(typeof(TextId), b + 10));
                Assert.IsFalse(Enum.IsDefined(typeof(TextId), b + 11));
            }
            // The clash texts: three per character type, 51 to 68.
            for (int id = 51; id <= 68; ++id)
                Assert.IsTrue(Enum.IsDefined(typeof(TextId), id), "clash text " + id);
            // Then the popups' two texts, the cover-fit panel's three labels, the challenge statuses' eight, the
            // score widget's title, the clash texts, the profile's six (its level caption is also the callout's
            // hint and the mini-game result's power caption), the popup queue's twelve, the showdown's value and the
            // move card's title, the server screens' two (the version line and the wait message), the gear screen's
            // five, the mini-game result's two captions, the team pick's three, the offer panel's two, the home
            // screen's five, the journey's eight, the mission rows' header, the ball screen's twelve, the fight
            // screen's two tips, the match result's three, the user search's three, the settings
            // screen's ten (its log-in popup's two also the sign-in screen's) and the sign-in and intro screens' five, the shop offer screen's four, the challenges screen's twelve, the game selection's challenge panel's four and its tutorial's seven (the tip popup's text also the home screen's), the challenge result's five,
            // the menu hub's five, the title's two, the locked offer's price popup's two and the question before a
            // searched user is challenged, four, and the settings' notifications caption, its two toasts and its
            // first page's button, four, and a finished mission's reward popup, two.
            Assert.AreEqual(33 + 22 + 9 + 6 + 6 * 11 + 2 + 3 + 8 + 1 + 18 + 6 + 12 + 2 + 2 + 5 + 2 + 3 + 2 + 5 + 8 + 1 + 12 + 2 + 3 + 3 + 10 + 5 + 4 + 12 + 4 + 7 + 5 + 5 + 2 + 2 + 4 + 4 + 2,
                values.Length);
            Assert.IsTrue(Enum.IsDefined(typeof(TextId), 287));
            Assert.IsTrue(Enum.IsDefined(typeof(TextId), 303));
        }
    }
}
