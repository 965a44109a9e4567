using System;
using System.Collections;
using NerraEngine;

// A lid turned between two rotations by a factor: 0 at rotationA, 1 at rotationB. Closing runs on game time,
// so it stands still while the game is paused.
public class RotatingLid : MonoBehaviour
{
    public bool busy;
    public float factor;
    // Factor per second of game time.
    public float speed = 1.0f;
    public Quaternion rotationA = Quaternion.identity;
    public Quaternion rotationB = Quaternion.identity;
    public Transform lid;
    [NonSerialized]
    public Action<object> onClosed;
    [NonSerialized]
    public object closedArgument;

    // One step a frame until the factor reaches 0, then done.
    public IEnumerator CloseRoutine()
    {
        while (factor > 0.0f)
        {
            factor = Mathf.Clamp(factor - speed * GameSpeedManager.DeltaTime, 0.0f, 1.0f);
            lid.localRotation = Quaternion.Lerp(rotationA, rotationB, factor);
            yield return null;
        }
        busy = false;
        if (onClosed != null)
            onClosed(closedArgument);
    }
}
