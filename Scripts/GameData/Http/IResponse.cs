using System;
using NerraEngine;

namespace Vintar.HTTP
{
    // The hundreds digit of an HTTP status code.
    public enum StatusClass
    {
        Informational = 1,
        Success = 2,
        Redirection = 3,
        ClientError = 4,
        ServerError = 5
    }

    // A response as requests and the server layer see it.
    public interface IResponse
    {
        int StatusCode { get; }
        string Reason { get; }
        byte[] Body { get; }
        HttpHeaders Headers { get; }
        StatusClass GetStatusClass();
        bool IsJson();
        object Json();
        bool IsImage();
        Texture2D Texture();
        byte[] TakeChunk();
        DateTime StoredAt { get; }
        void SaveMeta(string path);
        void LoadMeta(string path);
        void SaveBody(string path);
        void LoadBody(string path);
    }
}
