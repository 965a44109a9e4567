// What the rows of the gear screen's list read of the screen: the list whose scroll area their buttons
// scroll, the fighter whose gear is listed and the gear chosen in the list (null for none).
public class GearScreenState
{
    public RecyclingList list;
    public CharacterInformation character;
    public Gear selectedGear;

    public GearScreenState()
    {
    }

    // The screen's own: over its list, with an empty fighter until one is selected.
    public GearScreenState(RecyclingList list)
    {
        this.list = list;
        character = new CharacterInformation();
    }
}
