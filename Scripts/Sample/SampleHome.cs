// The home screen demo (--script-class SampleHome): as the team pick demo, then the home screen (state 4).
public class SampleHome : SampleTeamPick
{
    protected override int FirstState
    {
        get { return 4; }
    }
}
