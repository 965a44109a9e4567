using System;
using NerraEngine;

// The answer handlers of the server calls: a successful answer's text is parsed (on a worker, or on the main
// thread for the few calls that write static tables); whatever the parse raises is logged and turns the
// result into a failure; the caller's delivery then runs once on the main thread.
public static partial class DataParser
{
    public const string ParseFailedText = "DataParser: the answer could not be read: ";
    public const string ParseFailedKeyText = " at the key '";
    public const string ParseFailedKeyEnd = "'";
    public const string ParseFailedJoin = ": ";

    // The result as it came, or a fresh failure when the parse of a successful answer raised. A result
    // other than success leaves the text unread.
    public static DownloadResult ParseAnswer(string text, DownloadResult result, Action<object> parse)
    {
        if (result != DownloadResult.Success)
            return result;
        readingKey = null;
        try
        {
            parse(JsonCodec.Deserialize(text));
            return result;
        }
        catch (Exception e)
        {
            return ParseFailure(e, result);
        }
    }

    // Logs the failure with its type and the key read last, and gives a failure that keeps the answer's
    // HTTP status.
    static DownloadResult ParseFailure(Exception e, DownloadResult answered)
    {
        string key = readingKey;
        Debug.LogError(ParseFailedText + e.GetType().Name + (key != null ? ParseFailedKeyText + key + ParseFailedKeyEnd : "") +
                       ParseFailedJoin + e.Message);
        DownloadResult failed = new DownloadResult(DownloadResult.Failed);
        if (answered != null)
            failed.HttpStatus = answered.HttpStatus;
        return failed;
    }

    // An answer handler that parses on a pool thread and queues the delivery on the main thread (delay 0,
    // engine time). The worker catches everything at its top: the pool drops what escapes, and the caller
    // would wait for ever.
    // The character table is built here, on the main thread, before the worker reads it: building it loads
    // materials, which only the main thread may do.
    public static DownloadResultCallback InBackground(Action<object> parse, Action<DownloadResult> deliver)
    {
        return (text, result) =>
        {
            CharacterDatabase.Get();
            ThreadPooling.RunInBackground(() => ParseAndQueue(text, result, parse, deliver));
        };
    }

    static void ParseAndQueue(string text, DownloadResult result, Action<object> parse, Action<DownloadResult> deliver)
    {
        DownloadResult outcome;
        try
        {
            outcome = ParseAnswer(text, result, parse);
        }
        catch (Exception e)
        {
            outcome = ParseFailure(e, result);
        }
        ThreadPooling.Enqueue(() => deliver(outcome), 0.0f, true);
    }

    // As InBackground, but the work runs for every result: for a call that reads an answer of its own when the
    // server's is missing. Whatever it raises makes the result a fresh failure.
    public static DownloadResultCallback InBackgroundAlways(Action<string, DownloadResult> work, Action<DownloadResult> deliver)
    {
        return (text, result) =>
        {
            CharacterDatabase.Get();
            ThreadPooling.RunInBackground(() =>
            {
                DownloadResult outcome = result;
                try
                {
                    work(text, result);
                }
                catch (Exception e)
                {
                    Debug.LogError(ParseFailedText + e.Message);
                    outcome = new DownloadResult(DownloadResult.Failed);
                }
                ThreadPooling.Enqueue(() => deliver(outcome), 0.0f, true);
            });
        };
    }

    // The same on the main thread, delivered at once.
    public static DownloadResultCallback OnMainThread(Action<object> parse, Action<DownloadResult> deliver)
    {
        return (text, result) => deliver(ParseAnswer(text, result, parse));
    }
}
