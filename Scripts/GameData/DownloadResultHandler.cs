using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using NerraEngine;
using Vintar.HTTP;
using Vintar.Plugins.Flurry;

// The single road of a server call: Send runs the request and answers its callback exactly once, on the main
// thread, with the body text and a DownloadResult; Dispatch routes a result to the caller's success, retry or
// failure path. A tester may force every answer (SimulatedResult), then nothing is sent.
public static class DownloadResultHandler
{
    // The response header with the server's protocol version, and the two keys of an error body.
    public const string ProtocolVersionHeader = "X-Protocol-Version";
    public const string ErrorCodeKey = "code";
    public const string ErrorMessageKey = "message";
    // The parameters of the analytics event of a failed call.
    public const string ResultParameter = "result";
    public const string ErrorParameter = "error";

    public const string LogPrefix = "DownloadResultHandler: ";
    public const string VersionMismatchText = ": the server speaks protocol ";
    public const string ClientVersionText = ", the client ";
    public const string FailedText = "request failed: ";
    public const string NoResponseText = "no response: ";
    public const string Separator = " ";
    public const string BodyText = " body ";
    public const string ResponseText = " response ";
    public const string LengthText = " bytes";
    public const string ConversionFailedText = "the answer could not be read: ";
    public const string NoPopupText = "no error popup is installed for ";
    public const float SimulatedDelaySeconds = 2.0f;

    // While not equal to the success result, every call is answered with it instead of being sent.
    public static DownloadResult SimulatedResult = DownloadResult.Success;
    // Attached to the simulated answer as its server error, unless it is ErrorCode.None.
    public static ErrorCode SimulatedError = ErrorCode.None;

    // The error popup of the game flow; without one the result is logged.
    public static Action<DownloadResult> ShowServerError;

    // First match wins: success; the client-outdated result (failure and popup even when quiet); quiet;
    // retryable; otherwise failure and popup.
    public static void Dispatch(DownloadResult result, Action onSuccess, Action onRetry, Action onFailure, bool quiet)
    {
        if (result == DownloadResult.Success)
        {
            GameUtils.InvokeIfSet(onSuccess);
            return;
        }
        if (result == DownloadResult.ClientOutdated)
        {
            GameUtils.InvokeIfSet(onFailure);
            ShowPopup(result);
            return;
        }
        if (quiet)
            return;
        if (IsRetryable(result))
        {
            GameUtils.InvokeIfSet(onRetry);
            return;
        }
        GameUtils.InvokeIfSet(onFailure);
        ShowPopup(result);
    }

    static void ShowPopup(DownloadResult result)
    {
        Action<DownloadResult> popup = ShowServerError;
        if (popup != null)
            popup(result);
        else
            Debug.LogWarning(LogPrefix + NoPopupText + result);
    }

    // With a server error: only the instance ErrorCode.Code8. Without: no response, server outdated, 503.
    public static bool IsRetryable(DownloadResult result)
    {
        if (result.HasServerError)
            return ReferenceEquals(result.ServerError, ErrorCode.Code8);
        return result == DownloadResult.NoResponse || result == DownloadResult.ServerOutdated ||
               result == DownloadResult.ServiceUnavailable;
    }

    public static void Send(IRequest request, DownloadResultCallback callback)
    {
        Send(request, callback, false);
    }

    // A secret body (a purchase receipt) is never written to the log, not even its length.
    public static void Send(IRequest request, DownloadResultCallback callback, bool secretBody)
    {
        DownloadResult simulated = SimulatedResult;
        if (simulated == DownloadResult.Success)
        {
            CoroutineJobs.Run(request, new RequestCompletion(callback, secretBody).OnFinished, true, false);
            return;
        }
        // The forced error goes on a copy: the simulated result may be a predefined instance, which must
        // never change.
        ErrorCode error = SimulatedError;
        if (error != null && !ReferenceEquals(error, ErrorCode.None))
        {
            simulated = new DownloadResult(simulated);
            simulated.ServerError = error;
        }
        ThreadPooling.Enqueue(new GlobalStatusAnswer(callback, simulated).Deliver, SimulatedDelaySeconds, true);
    }

    // The completion that the request runner calls once the exchange has ended.
    public static Action<IRequest, bool> WrapCallback(DownloadResultCallback callback)
    {
        return new RequestCompletion(callback, false).OnFinished;
    }

    static void Invoke(DownloadResultCallback callback, string text, DownloadResult result)
    {
        if (callback != null)
            callback(text, result);
    }

    sealed class GlobalStatusAnswer
    {
        readonly DownloadResultCallback callback;
        readonly DownloadResult status;

        public GlobalStatusAnswer(DownloadResultCallback callback, DownloadResult status)
        {
            this.callback = callback;
            this.status = status;
        }

        public void Deliver()
        {
            Invoke(callback, string.Empty, status);
        }
    }

    sealed class RequestCompletion
    {
        public readonly DownloadResultCallback Callback;
        public readonly bool SecretBody;

        public RequestCompletion(DownloadResultCallback callback, bool secretBody)
        {
            Callback = callback;
            SecretBody = secretBody;
        }

        // Main thread; the flag (served from the cache) is not read.
        public void OnFinished(IRequest request, bool fromCache)
        {
            ThreadPooling.RunInBackground(new ResponseConversion(request, this).Convert);
        }
    }

    sealed class ResponseConversion
    {
        readonly IRequest request;
        readonly RequestCompletion completion;

        public ResponseConversion(IRequest request, RequestCompletion completion)
        {
            this.request = request;
            this.completion = completion;
        }

        // A pool thread. Whatever fails here still ends in one delivery, or the caller would wait for ever.
        public void Convert()
        {
            ResponseDelivery delivery = new ResponseDelivery(completion);
            try
            {
                Interpret(delivery);
            }
            catch (Exception e)
            {
                // Interpret queues its delivery as its last step, so none is queued yet.
                Debug.LogError(LogPrefix + ConversionFailedText + e);
                bool answered = request.Response != null;
                delivery.Text = null;
                delivery.Result = new DownloadResult(answered ? DownloadResult.Failed : DownloadResult.NoResponse);
                if (answered)
                    delivery.Result.HttpStatus = request.Response.StatusCode;
                ThreadPooling.Enqueue(delivery.Deliver, 0.0f, true);
            }
        }

        void Interpret(ResponseDelivery delivery)
        {
            IResponse response = request.Response;
            if (response != null)
            {
                int version;
                string header = response.Headers.Get(ProtocolVersionHeader);
                if (int.TryParse(header, NumberStyles.Integer, CultureInfo.InvariantCulture, out version) &&
                    version != ServerProtocol.Version)
                {
                    bool newer = version > ServerProtocol.Version;
                    delivery.Result = new DownloadResult(newer ? DownloadResult.ClientOutdated : DownloadResult.ServerOutdated);
                    Debug.LogError(LogPrefix + delivery.Result + VersionMismatchText +
                                   version.ToString(CultureInfo.InvariantCulture) + ClientVersionText +
                                   ServerProtocol.Version.ToString(CultureInfo.InvariantCulture));
                    ThreadPooling.Enqueue(delivery.DeliverOutdated, 0.0f, true);
                    return;
                }
                if (request.IsSuccess)
                {
                    delivery.Result = new DownloadResult(DownloadResult.Success);
                    delivery.Text = HttpResponse.DecodeText(response.Body, response.Headers) ?? string.Empty;
                }
                else
                {
                    string text = HttpResponse.DecodeText(response.Body, response.Headers);
                    Debug.LogError(LogPrefix + FailedText + Describe(request, completion.SecretBody) + Described(ResponseText, text));
                    delivery.Result = new DownloadResult(response.StatusCode == 503
                        ? DownloadResult.ServiceUnavailable
                        : DownloadResult.Failed);
                    ServerErrorLookup lookup = new ServerErrorLookup(response.Json() as Dictionary<string, object>);
                    if (lookup.Body != null && lookup.Body.ContainsKey(ErrorCodeKey))
                        delivery.Result.ServerError = ErrorCode.Predefined.Find(lookup.Matches);
                    if (lookup.Body != null && lookup.Body.ContainsKey(ErrorMessageKey))
                        delivery.Result.ServerMessage = lookup.Body[ErrorMessageKey] as string;
                }
                delivery.Result.HttpStatus = response.StatusCode;
            }
            else
            {
                delivery.Result = new DownloadResult(DownloadResult.NoResponse);
                if (request.State == RequestState.TimedOut)
                    Debug.LogError(LogPrefix + NoResponseText + Describe(request, completion.SecretBody) + Separator + request.ErrorText);
                delivery.Result.HttpStatus = 0;
            }
            ThreadPooling.Enqueue(delivery.Deliver, 0.0f, true);
        }
    }

    // The method, the address without its query and the body's length (its text too in a debug build); no body
    // for a secret one.
    static string Describe(IRequest request, bool secretBody)
    {
        string address = request.Uri != null ? request.Uri.GetLeftPart(UriPartial.Path) : string.Empty;
        string line = request.Method + Separator + address;
        if (request.Body != null && !secretBody)
            line += Described(BodyText, Encoding.UTF8.GetString(request.Body));
        return line;
    }

    // Bodies and response texts may carry tokens and ids: they are logged only in a debug build, as an excerpt.
    static string Described(string label, string text)
    {
        if (string.IsNullOrEmpty(text))
            return string.Empty;
        string line = label + text.Length.ToString(CultureInfo.InvariantCulture) + LengthText;
        if (Debug.isDebugBuild)
            line += Separator + HttpResponse.Excerpt(text);
        return line;
    }

    sealed class ServerErrorLookup
    {
        public readonly Dictionary<string, object> Body;

        public ServerErrorLookup(Dictionary<string, object> body)
        {
            Body = body;
        }

        // The code's low 32 bits against the error's; a code that is no integer matches nothing.
        public bool Matches(ErrorCode code)
        {
            object value = Body[ErrorCodeKey];
            if (!(value is long))
                return false;
            return unchecked((int)(long)value) == code.Code;
        }
    }

    sealed class ResponseDelivery
    {
        readonly RequestCompletion completion;
        public string Text;
        public DownloadResult Result;

        public ResponseDelivery(RequestCompletion completion)
        {
            this.completion = completion;
        }

        // Main thread: every result but success is reported to analytics first.
        public void Deliver()
        {
            if (Result != DownloadResult.Success)
            {
                Dictionary<string, string> parameters = new Dictionary<string, string>();
                parameters.Add(ResultParameter, Result.ToString());
                if (Result.HasServerError)
                    parameters.Add(ErrorParameter, Result.ServerError.Code.ToString(CultureInfo.InvariantCulture));
                FlurryPlugin.LogEvent(AnalyticsEvents.ServerError, parameters);
            }
            Invoke(completion.Callback, Text, Result);
        }

        // A protocol mismatch: no analytics, no text.
        public void DeliverOutdated()
        {
            Invoke(completion.Callback, null, Result);
        }
    }
}
