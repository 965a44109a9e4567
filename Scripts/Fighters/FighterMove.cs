// A fighter's chosen move as the menus show it: its kind (1 to 3) and the label style of its texts.
public class FighterMove
{
    public int kind;
    public int labelStyle;

    public FighterMove(int kind, int labelStyle)
    {
        this.kind = kind;
        this.labelStyle = labelStyle;
    }
}
