using System;

// The screen of a failed server call. Its fill is kept as one pending action and run when it is shown.
public class ServerErrorScreen : MenuScreen
{
    Action pendingFill;
    // What the last fill showed: the result's texts or the error code's.
    public TextId MessageTextId;
    public int TitleTextId;
    public int ButtonTextId;

    public void ShowResult(DownloadResult result)
    {
        pendingFill = delegate
        {
            MessageTextId = result.MessageTextId;
            TitleTextId = result.TitleTextId;
            ButtonTextId = result.ButtonTextId;
        };
    }

    public void ShowErrorCode(ErrorCode error)
    {
        pendingFill = delegate
        {
            MessageTextId = error.MessageTextId;
            TitleTextId = error.TitleTextId;
            ButtonTextId = error.ButtonTextId;
        };
    }

    public override void Show()
    {
        base.Show();
        Action fill = pendingFill;
        pendingFill = null;
        if (fill != null)
            fill();
    }
}
