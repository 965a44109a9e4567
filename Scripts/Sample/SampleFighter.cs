using NerraEngine;

// On the sample level's fighter, which its parent's Animation moves: reports where it is at frame 30.
public class SampleFighter : MonoBehaviour
{
    private int updates;

    void Update()
    {
        ++updates;
        if (updates != 30)
            return;
        Vector3 position = transform.localPosition;
        Animation animation = transform.parent.GetComponent<Animation>();
        Debug.Log(string.Format("SampleFighter: frame 30 x={0:F4} y={1:F4} playing={2}", position.x, position.y,
            animation != null && animation.isPlaying));
    }
}
