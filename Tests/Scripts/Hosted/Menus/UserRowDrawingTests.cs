using NerraEngine;
using NUnit.Framework;

namespace Nerra.Tests.Scripts.Hosted.Menus.Drawing
{
    // A user row's name drawn in yellow with the digits-only font from unit -30 on (pixel 2), 10 above the
    // centre; below it, 10 under the centre, an ordinary label given the same text. The name came from the
    // server as "[ff0000]Eve[-]": the row prints its four zeros (2 wide, advancing 6), the ordinary label
    // reads it as markup and prints nothing.
    [TestFixture]
    public class UserRowDrawingTests : WhiteSpriteScene
    {
        const string MarkedName = "[ff0000]Eve[-]";

        [Test]
        public void AServerNamesMarkupPrintsAsTyped()
        {
            CounterFont font = new CounterFont();
            try
            {
                GameObject row = Make("row", panel);
                UserRow user = row.AddComponent<UserRow>();
                user.nameLabel = font.Label(Make("name", row.transform));
                user.nameLabel.transform.localPosition = new Vector3(-30, 10, 0);
                user.nameLabel.color = new Color(1, 1, 0, 1);
                user.Init(panel);
                user.Bind(new ChallengeOpponent("u-2", MarkedName, 0));
                UITextWidget plain = font.Label(Make("plain", panel));
                plain.transform.localPosition = new Vector3(-30, -10, 0);
                plain.color = new Color(1, 1, 0, 1);
                plain.SetText(user.nameLabel.text);

                int[] points = { 2, 42, 9, 42, 14, 42, 21, 42, 5, 42, 24, 42, 2, 22, 9, 22 };
                byte[][] seen = Frames(2, 0.05f, points);
                IsColour(255, 255, 0, seen[0], "the first zero");
                IsColour(255, 255, 0, seen[1], "the second zero");
                IsColour(255, 255, 0, seen[2], "the third zero");
                IsColour(255, 255, 0, seen[3], "the fourth zero");
                IsColour(0, 0, 255, seen[4], "between the zeros");
                IsColour(0, 0, 255, seen[5], "after the last zero");
                IsColour(0, 0, 255, seen[6], "read as markup: nothing printed");
                IsColour(0, 0, 255, seen[7], "read as markup, further on");
            }
            finally
            {
                font.Destroy();
            }
        }
    }
}
