using System;
using System.Collections.Generic;
using System.Globalization;

// An application error that the server names in an error body, with the texts of its popup. The predefined
// errors are compared by reference: a result producer always stores the predefined instance itself.
public class ErrorCode
{
    public static readonly ErrorCode None = new ErrorCode(0, TextId.ServerFailedMessage, (int)TextId.ServerFailedTitle,
        (int)TextId.ButtonOk);
    public static readonly ErrorCode Code1 = new ErrorCode(1, TextId.ErrorCode1Message, (int)TextId.ServerFailedTitle,
        (int)TextId.ButtonOk);
    public static readonly ErrorCode Code3 = new ErrorCode(3, TextId.ErrorCode3Message, (int)TextId.ServerFailedTitle,
        (int)TextId.ButtonOk);
    public static readonly ErrorCode Code4 = new ErrorCode(4, TextId.ErrorCode4Message, (int)TextId.ServerFailedTitle,
        (int)TextId.ButtonOk);
    public static readonly ErrorCode Code5 = new ErrorCode(5, TextId.ErrorCode5Message, (int)TextId.ErrorCode5Title,
        (int)TextId.ButtonOk);
    public static readonly ErrorCode Code6 = new ErrorCode(6, TextId.ErrorCode6Message, (int)TextId.ServerFailedTitle,
        (int)TextId.ButtonOk);
    public static readonly ErrorCode Code7 = new ErrorCode(7, TextId.ErrorCode7Message, (int)TextId.ServerFailedTitle,
        (int)TextId.ButtonOk);
    public static readonly ErrorCode Code8 = new ErrorCode(8, TextId.ErrorCode8Message, (int)TextId.ServerBusyTitle,
        (int)TextId.ButtonOk);

    // In the order above; there is no error with code 2.
    public static readonly List<ErrorCode> Predefined = new List<ErrorCode>
    {
        None, Code1, Code3, Code4, Code5, Code6, Code7, Code8,
    };

    public ErrorCode(int code, TextId message, int title, int button)
    {
        Code = code;
        MessageTextId = message;
        TitleTextId = title;
        ButtonTextId = button;
    }

    public ErrorCode(ErrorCode other)
        : this(other.Code, other.MessageTextId, other.TitleTextId, other.ButtonTextId)
    {
    }

    public TextId MessageTextId { get; set; }
    public int TitleTextId { get; set; }
    public int ButtonTextId { get; set; }
    public int Code { get; set; }

    public override string ToString()
    {
        return MessageTextId.ToString();
    }
}

// The outcome of one server call. Identity is the message text id: a copy equals the result it was copied
// from. The predefined results are never changed; every delivered result is a fresh copy.
public class DownloadResult
{
    public ErrorCode ServerError;
    public string ServerMessage;
    public int HttpStatus;

    public static readonly DownloadResult Success = new DownloadResult(TextId.ResultSuccess, (int)TextId.ResultSuccess,
        (int)TextId.ButtonOk);
    public static readonly DownloadResult NoResponse = new DownloadResult(TextId.NoResponseMessage,
        (int)TextId.NoResponseTitle, (int)TextId.ButtonOk);
    public static readonly DownloadResult Failed = new DownloadResult(TextId.ServerFailedMessage,
        (int)TextId.ServerFailedTitle, (int)TextId.ButtonOk);
    public static readonly DownloadResult ClientOutdated = new DownloadResult(TextId.ClientOutdatedMessage,
        (int)TextId.ClientOutdatedTitle, (int)TextId.ButtonUpdate);
    public static readonly DownloadResult ServerOutdated = new DownloadResult(TextId.ServerOutdatedMessage,
        (int)TextId.ServerOutdatedTitle, (int)TextId.ButtonOk);
    public static readonly DownloadResult ServiceUnavailable = new DownloadResult(TextId.ServiceUnavailableMessage,
        (int)TextId.ServerBusyTitle, (int)TextId.ButtonOk);
    // The social log-in ended without a signed-in player; not among the results a tester can force.
    public static readonly DownloadResult NotSignedIn = new DownloadResult(TextId.NotSignedInMessage,
        (int)TextId.NotSignedInTitle, (int)TextId.ButtonOk);

    // The results a tester can force; the 503 result is not among them.
    public static readonly List<DownloadResult> Predefined = new List<DownloadResult>
    {
        Success, NoResponse, Failed, ClientOutdated, ServerOutdated,
    };

    public DownloadResult(TextId message, int title, int button)
    {
        MessageTextId = message;
        TitleTextId = title;
        ButtonTextId = button;
    }

    // Copies the three text ids only: no server error, no message, status 0.
    public DownloadResult(DownloadResult other)
        : this(other.MessageTextId, other.TitleTextId, other.ButtonTextId)
    {
    }

    public TextId MessageTextId { get; set; }
    public int TitleTextId { get; set; }
    public int ButtonTextId { get; set; }

    // A server error other than the one of code 0.
    public bool HasServerError
    {
        get { return ServerError != null && ServerError.Code != 0; }
    }

    // False when either side is null, two nulls included.
    public static bool operator ==(DownloadResult a, DownloadResult b)
    {
        if ((object)a == null || (object)b == null)
            return false;
        return a.MessageTextId == b.MessageTextId;
    }

    public static bool operator !=(DownloadResult a, DownloadResult b)
    {
        return !(a == b);
    }

    public override bool Equals(object other)
    {
        DownloadResult result = other as DownloadResult;
        return (object)result != null && result.MessageTextId == MessageTextId;
    }

    public override int GetHashCode()
    {
        return (int)MessageTextId;
    }

    public override string ToString()
    {
        return MessageTextId.ToString();
    }
}

// The protocol version that the client speaks; the server sends its own in a response header.
public static class ServerProtocol
{
    public static int Version = 4;
}

// The answer of a server call: the body as text on success (null otherwise, empty when simulated) and the
// result.
public delegate void DownloadResultCallback(string text, DownloadResult result);
