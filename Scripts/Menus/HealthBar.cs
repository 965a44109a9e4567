using NerraEngine;

// One fighter's remaining health: a front bar that jumps to each new value and a trail bar that follows it
// over 0.7 s, with the fighter's name and picture. A new fight fills the front bar from empty.
public class HealthBar : ShowHideBehaviour
{
    // A share at or below this hides each bar at the end of its run.
    public const float EmptyShare = 0.00001f;

    public UIWidget frontBar;
    public UIWidget trailBar;
    public UITextWidget nameLabel;
    public UITextureWidget picture;
    public ScaleBar scaleBar;
    public UIWidget fullWidthReference;
    public Tweener trailTweener;
    public Tweener fillTweener;
    public float trailDuration = 0.7f;
    public float fillDuration = 0.7f;
    public float share;
    public float frontFromWidth;
    public float trailFromWidth;
    public float toWidth;

    public override void Initialize()
    {
        trailTweener = gameObject.AddComponent<Tweener>();
        fillTweener = gameObject.AddComponent<Tweener>();
        trailTweener.duration = trailDuration;
        fillTweener.progressChanged += OnFillProgress;
        fillTweener.stateChanged += OnFillRunStateChanged;
        trailTweener.progressChanged += OnTrailProgress;
        trailTweener.stateChanged += OnTrailRunStateChanged;
        Transform parent = transform.parent;
        if (parent != null && parent.localScale.x < 0.0f)
        {
            picture.transform.localScale = new Vector3(-1.0f, 1.0f, 1.0f);
            nameLabel.transform.localScale = new Vector3(-1.0f, 1.0f, 1.0f);
        }
    }

    public void ShowFighter(bool isPlayer)
    {
        // Names come from the server or the social network: their markup is printed as typed.
        nameLabel.encodingEnabled = false;
        if (isPlayer)
        {
            // A practice fight of the quick start runs before anyone has signed in.
            UserInformation user = UserManager.CurrentUser;
            nameLabel.SetText(user != null ? user.GetDisplayName() : string.Empty);
            picture.mainTexture = user != null ? user.GetAvatar() : AbstractSocialManager.Instance.DefaultPicture;
        }
        else
        {
            Challenge challenge = ChallengeManager.CurrentChallenge;
            ChallengeOpponent opponent = challenge != null ? challenge.Participant : null;
            nameLabel.SetText(opponent != null ? opponent.DisplayName : string.Empty);
            // The opponent's own picture where the social layer holds one, else the stock picture.
            picture.mainTexture = opponent != null ? opponent.GetAvatar() : AbstractSocialManager.Instance.DefaultPicture;
        }
        frontBar.gameObject.SetActive(true);
        trailBar.gameObject.SetActive(true);
        fillTweener.duration = fillDuration;
        trailTweener.SnapToStart();
        toWidth = 0.0f;
        frontFromWidth = 0.0f;
        trailFromWidth = 0.0f;
        trailBar.SetWidth(0);
        frontBar.SetWidth(0);
        share = 1.0f;
        scaleBar.SetScale(share, 1.0f);
        fillTweener.SnapToStart();
        frontFromWidth = toWidth;
        toWidth += fullWidthReference.width;
        fillTweener.PlayForward(OnFilled);
    }

    void OnFilled()
    {
        frontFromWidth = toWidth;
        trailFromWidth = toWidth;
        trailBar.SetWidth(fullWidthReference.width);
    }

    // The share is not clamped: damage after zero keeps it falling.
    public void Damage(float amount)
    {
        share -= amount;
        scaleBar.SetScale(share, 1.0f);
        fillTweener.SnapToStart();
        frontFromWidth = frontBar.width;
        toWidth = fullWidthReference.width * share;
        trailFromWidth = trailBar.width;
        trailTweener.SnapToStart();
        fillTweener.SnapToEnd();
        trailTweener.PlayForward(null);
    }

    void OnFillProgress(Tweener.InternalState state, float value)
    {
        frontBar.SetWidth((int)Mathf.Lerp(frontFromWidth, toWidth, value));
    }

    void OnTrailProgress(Tweener.InternalState state, float value)
    {
        trailBar.SetWidth((int)Mathf.Lerp(trailFromWidth, toWidth, value));
    }

    void OnFillRunStateChanged(Tweener.InternalState state)
    {
        EndRun(state, frontBar);
    }

    void OnTrailRunStateChanged(Tweener.InternalState state)
    {
        EndRun(state, trailBar);
    }

    void EndRun(Tweener.InternalState state, UIWidget bar)
    {
        if (state != Tweener.InternalState.AtEnd)
            return;
        bar.SetWidth((int)toWidth);
        if (share <= EmptyShare)
            bar.gameObject.SetActive(false);
    }
}
