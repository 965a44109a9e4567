using NUnit.Framework;

namespace Nerra.Tests.Scripts.Menus
{
    [TestFixture]
    public class PlaceholderTextTests
    {
        static readonly object[] Texts =
        {
            new object[] { "Win {0} fights", 3, "Win 3 fights" },
            new object[] { "Win {0} fights {", 3, "Win 3 fights {" },
            new object[] { "{1} and {0}", 12, "{1} and 12" },
            new object[] { "{0}/{0}", -4, "-4/-4" },
            new object[] { "{{0}}", 1, "{1}" },
            new object[] { "no placeholder", 9, "no placeholder" },
            new object[] { "}{", 9, "}{" },
            new object[] { null, 9, "" },
        };

        [TestCaseSource("Texts")]
        public void OnlyThePlaceholderIsReplaced(string text, int value, string shown)
        {
            Assert.AreEqual(shown, PlaceholderText.Fill(text, value));
        }
    }
}
