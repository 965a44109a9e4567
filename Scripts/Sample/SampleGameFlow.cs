using NerraEngine;

// The game flow level: the title state.
public class SampleGameFlow : SampleGameStart
{
    void Start()
    {
        GameFlow.SetState(1);
    }

    void Awake()
    {
        Begin();
    }
}
