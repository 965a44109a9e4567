using System.Runtime.CompilerServices;

namespace Nerra.Tests.Host
{
    // The stand-in store: what it sells and answers, what it was asked and its queue.
    public static class TestStore
    {
        // The store's answers on their way run first; then the purchase bridge is as before its first
        // start and the store sells nothing, with an empty queue.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();

        // price: decimal text; locale: "en_US", "de_DE".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddProduct(string identifier, string price, string locale, string title,
            string description);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCanMakePayments(bool allowed);

        // Every products request fails with the store error code; a negative code: they succeed again.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FailProductsRequests(int code);

        // How a payment for the product ends: state 1 purchased, 2 failed with the error code, 4 deferred.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPurchaseOutcome(string product, int state, int errorCode);

        // What a restore brings back; errorCode >= 0 makes it fail with that code instead.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetRestore(string[] products, int errorCode);

        // A transaction the store updates of its own accord (identifier "" for none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PushTransaction(string product, string identifier, int state, int errorCode);

        // Each products request's identifiers, sorted and joined by ",".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] ProductsRequests();

        // "id product state" per unfinished transaction, oldest first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] Queue();

        // The receipt the store issues for that transaction.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] Receipt(string product, string transaction);

        // As a new process: the bridge and the queue's observers gone, the queue read again from its file.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Restart();
    }
}
