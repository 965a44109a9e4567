using NerraEngine;

// On the sample level's walking character: starts it walking after 20 frames, then reports the state
// its Animator shows and where root motion has taken it: each frame from then on, once the animators have
// moved it, the frame's time step and its position along z.
public class SampleWalker : MonoBehaviour
{
    private int updates;

    void Update()
    {
        ++updates;
        Animator animator = GetComponent<Animator>();
        if (updates == 20)
            animator.SetBool("Walking", true);
        if (updates == 40)
        {
            AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
            Debug.Log(string.Format("SampleWalker: frame 40 pathHash={0} walk={1}", info.pathHash,
                info.HasName("Walk")));
        }
        if (updates == 60)
        {
            Vector3 position = transform.position;
            Debug.Log(string.Format("SampleWalker: frame 60 x={0:F4} z={1:F4}", position.x, position.z));
        }
    }

    void LateUpdate()
    {
        if (updates < 20)
            return;
        bool walking = GetComponent<Animator>().GetCurrentAnimatorStateInfo(0).HasName("Walk");
        Debug.Log(string.Format("SampleWalker: step {0} dt={1:F6} z={2:F6} walk={3}", updates, Time.deltaTime,
            transform.position.z, walking));
    }
}
