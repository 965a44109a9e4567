// What the rows of the gear screen's list read of the screen: the list whose scroll area their buttons
// scroll, the fighter whose gear is listed and the gear chosen in the list (null for none).
public class GearScreenState
{
    public RecyclingList list;
    public CharacterInformation character;
    public Gear selectedGear;
}
