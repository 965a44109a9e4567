// The host calls of class Nerra.Tests.Host.TestStore: what the stand-in store sells and answers, what it
// was asked and its queue.

#include <algorithm>
#include <string>
#include <vector>

#include "Kits/Foundation/DispatchQueue.h"
#include "Kits/StoreKit/StoreKit.h"
#include "Libraries/Bridges/IOSPurchaseBridge.h"
#include <mono/metadata/object.h>

#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Tests/ScriptHost/HostCalls.h"

namespace
{
    Kit::StoreService& Service() { return Kit::StoreKit::Get().Service(); }

    // The store's answers on their way run first; then the bridge is as before its first start and the
    // store sells nothing, its queue (and the queue's file) empty.
    void Store_Reset()
    {
        Kit::PumpMainDispatchQueue();
        Bridges::ResetPurchaseBridge();
        Kit::StoreKit::Get().Reset();
    }

    void Store_AddProduct(MonoString* identifier, MonoString* price, MonoString* locale, MonoString* title,
        MonoString* description)
    {
        Service().catalogue.push_back(Kit::SKProduct{ ScriptingStringToCpp(identifier), ScriptingStringToCpp(title),
            ScriptingStringToCpp(description), ScriptingStringToCpp(price), ScriptingStringToCpp(locale) });
    }

    void Store_SetCanMakePayments(MonoBoolean allowed) { Service().canMakePayments = allowed != 0; }

    // A negative code: requests succeed again.
    void Store_FailProductsRequests(int code)
    {
        if (code < 0)
            Service().productsRequestError.reset();
        else
            Service().productsRequestError = Kit::SKError{ "SKErrorDomain", code, "cannot connect" };
    }

    void Store_SetPurchaseOutcome(MonoString* product, int state, int errorCode)
    {
        Service().outcomes[ScriptingStringToCpp(product)] = Kit::StorePurchaseOutcome{ state, errorCode };
    }

    // What a restore brings back; a non-negative error code makes it fail with that code instead.
    void Store_SetRestore(MonoArray* products, int errorCode)
    {
        Service().restorable.clear();
        const uintptr_t count = products ? mono_array_length(products) : 0;
        for (uintptr_t i = 0; i < count; ++i)
            Service().restorable.push_back(ScriptingStringToCpp(mono_array_get(products, MonoString*, i)));
        if (errorCode < 0)
            Service().restoreError.reset();
        else
            Service().restoreError = Kit::SKError{ "SKErrorDomain", errorCode, "restore failed" };
    }

    void Store_PushTransaction(MonoString* product, MonoString* identifier, int state, int errorCode)
    {
        Kit::StoreKit::Get().PushTransaction(ScriptingStringToCpp(product), ScriptingStringToCpp(identifier), state,
            errorCode);
    }

    // Every products request's identifiers, sorted and joined by ",".
    MonoArray* Store_ProductsRequests()
    {
        std::vector<std::string> requests;
        for (const std::set<std::string>& identifiers : Service().productsRequests)
        {
            std::string text;
            for (const std::string& identifier : identifiers)
                text += (text.empty() ? "" : ",") + identifier;
            requests.push_back(text);
        }
        return CreateStringArray(requests);
    }

    // "id product state" per unfinished transaction, oldest first.
    MonoArray* Store_Queue()
    {
        std::vector<std::string> lines;
        for (const Kit::SKPaymentTransactionRef& t : Kit::SKPaymentQueue::defaultQueue().transactions())
            lines.push_back(t->transactionIdentifier + " " + t->productIdentifier + " " +
                            std::to_string(t->transactionState));
        return CreateStringArray(lines);
    }

    MonoArray* Store_Receipt(MonoString* product, MonoString* transaction)
    {
        const std::vector<uint8_t> receipt =
            Kit::StoreKit::ReceiptFor(ScriptingStringToCpp(product), ScriptingStringToCpp(transaction));
        return CreateByteArray(receipt.data(), receipt.size());
    }

    // As a new process: the bridge and the queue's observers gone, the queue read from its file.
    void Store_Restart()
    {
        Kit::PumpMainDispatchQueue();
        Bridges::ResetPurchaseBridge();
        Kit::StoreKit::Get().Restart();
    }

    const InternalCallEntry kStoreHostCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestStore::Reset", Store_Reset),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestStore::AddProduct", Store_AddProduct),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestStore::SetCanMakePayments", Store_SetCanMakePayments),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestStore::FailProductsRequests", Store_FailProductsRequests),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestStore::SetPurchaseOutcome", Store_SetPurchaseOutcome),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestStore::SetRestore", Store_SetRestore),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestStore::PushTransaction", Store_PushTransaction),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestStore::ProductsRequests", Store_ProductsRequests),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestStore::Queue", Store_Queue),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestStore::Receipt", Store_Receipt),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestStore::Restart", Store_Restart),
    };
    NERRA_INTERNAL_CALL_TABLE(kStoreHostTable, kStoreHostCalls);
}

void RegisterStoreHostCalls()
{
    RegisterInternalCallTable(kStoreHostTable);
}
