using NerraEngine;

// A component of the main service object: holds the second value of the match whose result is being
// presented, from the moment its pose starts until the result screen closes. Main thread only.
public class MatchValueService : MonoBehaviour
{
    public object value;

    // The service object's instance, or none before it is made.
    public static MatchValueService Find()
    {
        ServiceObjectStartup services = ServiceObjectStartup.Instance;
        return services != null ? services.GetComponent<MatchValueService>() : null;
    }

    public void Hand(object handed)
    {
        value = handed;
    }

    public void ScreenClosed()
    {
        value = null;
    }
}
