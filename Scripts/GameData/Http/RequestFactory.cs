using System;

namespace Vintar.HTTP
{
    // Creates every request and every empty response of the game's HTTP client.
    public static class RequestFactory
    {
        public const string GetMethod = "GET";
        public const string PostMethod = "POST";
        public const string PutMethod = "PUT";
        public const string DeleteMethod = "DELETE";

        public static HttpRequest Get(Uri uri)
        {
            return Create(GetMethod, uri);
        }

        public static HttpRequest Post(Uri uri)
        {
            return Create(PostMethod, uri);
        }

        public static HttpRequest Put(Uri uri)
        {
            return Create(PutMethod, uri);
        }

        public static HttpRequest Delete(Uri uri)
        {
            return Create(DeleteMethod, uri);
        }

        public static HttpRequest Create(string method, Uri uri)
        {
            return new HttpRequest(method, uri);
        }

        public static HttpRequest Create(string method, Uri uri, byte[] body)
        {
            return new HttpRequest(method, uri, body);
        }

        // An unparsable URL raises the URI parser's exception.
        public static HttpRequest Create(string method, string url)
        {
            return new HttpRequest(method, url);
        }

        public static HttpRequest Create(string method, string url, byte[] body)
        {
            return new HttpRequest(method, url, body);
        }

        public static HttpResponse CreateResponse()
        {
            return new HttpResponse();
        }
    }
}
