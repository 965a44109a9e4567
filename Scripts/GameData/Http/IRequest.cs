using System;

namespace Vintar.HTTP
{
    public enum RequestState
    {
        Pending = 0,
        Reading = 1,
        Done = 2,
        Aborted = 3,
        TimedOut = 4,
        Failed = 5
    }

    // A request as the runners, factories and server layer see it; members in slot order.
    public interface IRequest
    {
        string Method { get; }
        string Protocol { get; }
        byte[] Body { get; set; }
        Uri Uri { get; set; }
        IResponse Response { get; set; }
        int MaxRedirects { get; set; }
        bool AcceptGzip { get; set; }
        Exception Exception { get; set; }
        RequestState State { get; set; }
        bool SkipDigestCheck { get; set; }
        bool AcceptInvalidCertificates { get; set; }
        float Timeout { get; set; }
        float BackoffMinSeconds { get; set; }
        float BackoffMaxSeconds { get; set; }
        HttpHeaders Headers { get; }
        bool IsDone { get; }
        bool IsSuccess { get; }
        string ErrorText { get; }
        void GetResponse();
        void Send();
        float SimulatedLatencySeconds { get; set; }
        SimulatedOutcome[] SimulatedOutcomes { get; set; }
    }

    // One entry of the fault simulation's table.
    public sealed class SimulatedOutcome
    {
        public object Response;
        public float Weight;
        public int SocketError;
    }

    // Raised by a request's abort check when its owner cancelled it or it timed out between stages.
    public sealed class RequestAbortedException : Exception
    {
        public RequestAbortedException(string message) : base(message)
        {
        }
    }
}
