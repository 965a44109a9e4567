// The four gear slots of a fighter. A member's name is the first part of a gear's reward key; slot 3 holds
// the default outfit, which does not count towards a fighter's power.
public enum GearType
{
    Head = 0,
    Hands = 1,
    Feet = 2,
    Outfit = 3,
}

// A reward's three values. The constructor takes them in another order than the fields: (a, b, c) stores
// secondValue = a, firstValue = b, thirdValue = c.
public class RewardData
{
    public int firstValue;
    public int secondValue;
    public int thirdValue;

    public RewardData(int a, int b, int c)
    {
        secondValue = a;
        firstValue = b;
        thirdValue = c;
    }

    public void ClearThirdValue()
    {
        thirdValue = 0;
    }

    // A copy with the same three fields.
    public RewardData Clone()
    {
        return new RewardData(secondValue, firstValue, thirdValue);
    }

    public void SetFirstValue(int value)
    {
        firstValue = value;
    }
}
