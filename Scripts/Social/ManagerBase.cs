// The start-up of the game's managers that the application start-up runs a frame after the services: the set-up
// first, then the shared manager's own start. Main thread only.
public static class ManagerSetup
{
    public static bool Initialized { get; private set; }

    public static void Initialize()
    {
        Initialized = true;
    }
}

// The shared manager, made on first use; Start runs its start-up once (a later call changes nothing).
public class ManagerBase
{
    static ManagerBase instance;

    public bool Started { get; private set; }

    public static ManagerBase Instance
    {
        get { return instance ?? (instance = new ManagerBase()); }
    }

    public virtual void Start()
    {
        Started = true;
    }
}
