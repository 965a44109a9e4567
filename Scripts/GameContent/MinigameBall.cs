using NerraEngine;

// A ball of the ball mini-game: the component the ball pool hands out.
public class MinigameBall : MonoBehaviour
{
}
