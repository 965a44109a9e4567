#include "Kits/StoreKit/StoreKit.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Kits/Foundation/DispatchQueue.h"

namespace Kit
{
    namespace
    {
        void OnMain(std::function<void()> block) { DispatchQueue::Main()->async(std::move(block)); }

        std::vector<std::string> SplitTabs(const std::string& line)
        {
            std::vector<std::string> fields;
            size_t start = 0;
            for (;;)
            {
                const size_t tab = line.find('\t', start);
                fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
                if (tab == std::string::npos)
                    return fields;
                start = tab + 1;
            }
        }

        // Digits, then at most one "." with digits after it.
        bool IsDecimalText(const std::string& text)
        {
            const size_t dot = text.find('.');
            const std::string whole = text.substr(0, dot);
            const std::string fraction = dot == std::string::npos ? std::string("0") : text.substr(dot + 1);
            auto digits = [](const std::string& part) {
                return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
            };
            return digits(whole) && digits(fraction);
        }

        // A catalogue line's payment answer: "purchased", "failed" (an unknown error) or "cancelled" (the
        // player cancelled the payment).
        bool ParsePaymentAnswer(const std::string& text, StorePurchaseOutcome& outcome)
        {
            if (text == "purchased")
                outcome = StorePurchaseOutcome{ SKPaymentTransactionStatePurchased, SKErrorUnknown };
            else if (text == "failed")
                outcome = StorePurchaseOutcome{ SKPaymentTransactionStateFailed, SKErrorUnknown };
            else if (text == "cancelled")
                outcome = StorePurchaseOutcome{ SKPaymentTransactionStateFailed, SKErrorPaymentCancelled };
            else
                return false;
            return true;
        }

        // Letters, digits, "_", "-" and "@" (ICU's keywords), as locale identifiers are written.
        bool IsLocaleIdentifier(const std::string& text)
        {
            return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '@' || c == '=' || c == ';';
            });
        }

        std::string Hex(const std::vector<uint8_t>& bytes)
        {
            static const char digits[] = "0123456789abcdef";
            std::string text;
            for (uint8_t b : bytes)
            {
                text += digits[b >> 4];
                text += digits[b & 15];
            }
            return text;
        }

        bool FromHex(const std::string& text, std::vector<uint8_t>& bytes)
        {
            if (text.size() % 2 != 0)
                return false;
            auto value = [](char c) -> int {
                if (c >= '0' && c <= '9')
                    return c - '0';
                if (c >= 'a' && c <= 'f')
                    return c - 'a' + 10;
                return -1;
            };
            bytes.clear();
            for (size_t i = 0; i < text.size(); i += 2)
            {
                const int high = value(text[i]), low = value(text[i + 1]);
                if (high < 0 || low < 0)
                    return false;
                bytes.push_back(uint8_t(high * 16 + low));
            }
            return true;
        }

        bool IsPlainField(const std::string& text)
        {
            return text.find_first_of("\t\n\r") == std::string::npos;
        }
    }

    std::shared_ptr<SKProductsRequest> SKProductsRequest::initWithProductIdentifiers(std::set<std::string> identifiers)
    {
        return std::shared_ptr<SKProductsRequest>(new SKProductsRequest(std::move(identifiers)));
    }

    void SKProductsRequest::start()
    {
        StoreService& service = StoreKit::Get().Service();
        service.productsRequests.push_back(m_Identifiers);
        std::shared_ptr<SKProductsRequest> self = shared_from_this();
        std::optional<SKError> error = service.productsRequestError;
        SKProductsResponse response;
        if (!error)
        {
            // The store's own order: the catalogue's.
            for (const SKProduct& product : service.catalogue)
                if (m_Identifiers.count(product.productIdentifier) != 0)
                    response.products.push_back(std::make_shared<SKProduct>(product));
            for (const std::string& identifier : m_Identifiers)
                if (std::none_of(response.products.begin(), response.products.end(),
                                 [&](const SKProductRef& p) { return p->productIdentifier == identifier; }))
                    response.invalidProductIdentifiers.push_back(identifier);
        }
        OnMain([self, error, response] {
            if (self->delegate == nullptr)
                return;
            if (error)
                self->delegate->requestDidFailWithError(*self, *error);
            else
                self->delegate->productsRequestDidReceiveResponse(*self, response);
        });
    }

    SKPaymentQueue& SKPaymentQueue::defaultQueue() { return StoreKit::Get().Queue(); }

    bool SKPaymentQueue::canMakePayments() { return StoreKit::Get().Service().canMakePayments; }

    std::vector<SKPaymentTransactionObserver*> SKPaymentQueue::Observers() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Observers;
    }

    bool SKPaymentQueue::IsObserver(SKPaymentTransactionObserver* observer) const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return std::find(m_Observers.begin(), m_Observers.end(), observer) != m_Observers.end();
    }

    void SKPaymentQueue::addTransactionObserver(SKPaymentTransactionObserver* observer)
    {
        std::vector<SKPaymentTransactionRef> waiting;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (observer == nullptr ||
                std::find(m_Observers.begin(), m_Observers.end(), observer) != m_Observers.end())
                return;
            m_Observers.push_back(observer);
            waiting = m_Transactions;
        }
        if (waiting.empty())
            return;
        OnMain([this, observer, waiting] {
            if (IsObserver(observer))
                observer->paymentQueueUpdatedTransactions(*this, waiting);
        });
    }

    void SKPaymentQueue::removeTransactionObserver(SKPaymentTransactionObserver* observer)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), observer), m_Observers.end());
    }

    void SKPaymentQueue::Notify(std::vector<SKPaymentTransactionRef> transactions)
    {
        for (SKPaymentTransactionObserver* observer : Observers())
            if (IsObserver(observer))
                observer->paymentQueueUpdatedTransactions(*this, transactions);
    }

    SKPaymentTransactionRef SKPaymentQueue::NewTransaction(const std::string& product, int state)
    {
        auto transaction = std::make_shared<SKPaymentTransaction>();
        transaction->productIdentifier = product;
        transaction->transactionState = state;
        transaction->transactionIdentifier = StoreKit::Get().NextTransactionIdentifier();
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Transactions.push_back(transaction);
        return transaction;
    }

    void SKPaymentQueue::addPayment(const SKProductRef& product)
    {
        if (!product)
            return;
        StoreService& service = StoreKit::Get().Service();
        const auto found = service.outcomes.find(product->productIdentifier);
        const StorePurchaseOutcome outcome = found != service.outcomes.end() ? found->second : StorePurchaseOutcome();
        SKPaymentTransactionRef transaction = NewTransaction(product->productIdentifier, SKPaymentTransactionStatePurchasing);
        StoreKit::Get().Save();
        OnMain([this, transaction, outcome] {
            Notify({ transaction });
            transaction->transactionState = outcome.state;
            if (outcome.state == SKPaymentTransactionStatePurchased)
                transaction->transactionReceipt =
                    StoreKit::ReceiptFor(transaction->productIdentifier, transaction->transactionIdentifier);
            else if (outcome.state == SKPaymentTransactionStateFailed)
                transaction->error = SKError{ "SKErrorDomain", outcome.errorCode, "payment failed" };
            StoreKit::Get().Save();
            Notify({ transaction });
        });
    }

    void SKPaymentQueue::finishTransaction(const SKPaymentTransactionRef& transaction)
    {
        if (!transaction || transaction->transactionState == SKPaymentTransactionStatePurchasing)
            return;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Transactions.erase(std::remove(m_Transactions.begin(), m_Transactions.end(), transaction),
                m_Transactions.end());
        }
        StoreKit::Get().Save();
    }

    void SKPaymentQueue::restoreCompletedTransactions()
    {
        const StoreService& service = StoreKit::Get().Service();
        const std::optional<SKError> error = service.restoreError;
        const std::vector<std::string> restorable = service.restorable;
        OnMain([this, error, restorable] {
            if (error)
            {
                for (SKPaymentTransactionObserver* observer : Observers())
                    if (IsObserver(observer))
                        observer->paymentQueueRestoreCompletedTransactionsFailedWithError(*this, *error);
                return;
            }
            std::vector<SKPaymentTransactionRef> restored;
            for (const std::string& product : restorable)
            {
                SKPaymentTransactionRef transaction = NewTransaction(product, SKPaymentTransactionStateRestored);
                transaction->transactionReceipt = StoreKit::ReceiptFor(product, transaction->transactionIdentifier);
                restored.push_back(transaction);
            }
            StoreKit::Get().Save();
            if (!restored.empty())
                Notify(restored);
            for (SKPaymentTransactionObserver* observer : Observers())
                if (IsObserver(observer))
                    observer->paymentQueueRestoreCompletedTransactionsFinished(*this);
        });
    }

    std::vector<SKPaymentTransactionRef> SKPaymentQueue::transactions() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Transactions;
    }

    StoreKit& StoreKit::Get()
    {
        static StoreKit kit;
        return kit;
    }

    std::vector<uint8_t> StoreKit::ReceiptFor(const std::string& product, const std::string& transaction)
    {
        // Bytes that are not text among them, as a signed receipt has.
        const std::string body = "{\"product-id\":\"" + product + "\",\"transaction-id\":\"" + transaction + "\"}";
        std::vector<uint8_t> receipt = { 0x30, 0x82, 0xfb, 0xff };
        receipt.insert(receipt.end(), body.begin(), body.end());
        return receipt;
    }

    SKPaymentTransactionRef StoreKit::PushTransaction(const std::string& product, const std::string& identifier,
        int state, int errorCode)
    {
        auto transaction = std::make_shared<SKPaymentTransaction>();
        transaction->productIdentifier = product;
        transaction->transactionIdentifier = identifier;
        transaction->transactionState = state;
        if (state == SKPaymentTransactionStatePurchased || state == SKPaymentTransactionStateRestored)
            transaction->transactionReceipt = ReceiptFor(product, identifier);
        if (state == SKPaymentTransactionStateFailed)
            transaction->error = SKError{ "SKErrorDomain", errorCode, "payment failed" };
        {
            std::lock_guard<std::mutex> lock(m_Queue.m_Lock);
            m_Queue.m_Transactions.push_back(transaction);
        }
        Save();
        OnMain([this, transaction] { m_Queue.Notify({ transaction }); });
        return transaction;
    }

    std::string StoreKit::NextTransactionIdentifier() { return std::to_string(m_NextTransaction++); }

    std::string StoreKit::QueueFile() const { return m_Folder.empty() ? std::string() : m_Folder + "/StoreQueue"; }

    void StoreKit::SetStorageFolder(const std::string& folder)
    {
        m_Folder = folder;
        while (m_Folder.size() > 1 && m_Folder.back() == '/')
            m_Folder.pop_back();
        Load();
    }

    void StoreKit::Load()
    {
        {
            std::lock_guard<std::mutex> lock(m_Queue.m_Lock);
            m_Queue.m_Transactions.clear();
        }
        const std::string path = QueueFile();
        if (path.empty())
            return;
        std::ifstream in(path);
        std::string line;
        // "next <id>", then one transaction a line: id, product, state, error code, receipt in hex. A line
        // that does not read so is left out.
        while (std::getline(in, line))
        {
            const std::vector<std::string> fields = SplitTabs(line);
            if (fields.size() == 2 && fields[0] == "next")
            {
                try
                {
                    m_NextTransaction = std::max<uint64_t>(m_NextTransaction, std::stoull(fields[1]));
                }
                catch (...)
                {
                }
                continue;
            }
            if (fields.size() != 5 || fields[1].empty() || fields[2].size() != 1 || fields[2][0] < '0' ||
                fields[2][0] > '4')
                continue;
            auto transaction = std::make_shared<SKPaymentTransaction>();
            transaction->transactionIdentifier = fields[0];
            transaction->productIdentifier = fields[1];
            transaction->transactionState = fields[2][0] - '0';
            if (!FromHex(fields[4], transaction->transactionReceipt))
                continue;
            if (transaction->transactionState == SKPaymentTransactionStateFailed)
            {
                int code = SKErrorUnknown;
                try
                {
                    code = std::stoi(fields[3]);
                }
                catch (...)
                {
                }
                transaction->error = SKError{ "SKErrorDomain", code, "payment failed" };
            }
            std::lock_guard<std::mutex> lock(m_Queue.m_Lock);
            m_Queue.m_Transactions.push_back(transaction);
        }
    }

    void StoreKit::Save()
    {
        const std::string path = QueueFile();
        if (path.empty())
            return;
        std::error_code ignored;
        std::filesystem::create_directories(m_Folder, ignored);
        std::ostringstream text;
        text << "next\t" << m_NextTransaction << "\n";
        for (const SKPaymentTransactionRef& t : m_Queue.transactions())
            // A payment still being made when the process ends was never charged.
            if (t->transactionState != SKPaymentTransactionStatePurchasing && IsPlainField(t->transactionIdentifier) &&
                IsPlainField(t->productIdentifier))
                text << t->transactionIdentifier << '\t' << t->productIdentifier << '\t' << t->transactionState << '\t'
                     << (t->error ? t->error->code : 0) << '\t' << Hex(t->transactionReceipt) << '\n';
        // Receipts are bearer data: the file is the user's alone, and replaced whole.
        // A second instance of the program writes its own temporary file.
        const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const std::string bytes = text.str();
        const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        const bool closed = close(fd) == 0;
        if (written && closed)
            std::rename(temporary.c_str(), path.c_str());
        else
            unlink(temporary.c_str());
    }

    bool StoreKit::LoadCatalogue(const std::string& path, std::string& error)
    {
        std::ifstream in(path);
        if (!in)
        {
            error = "cannot read the store catalogue " + path;
            return false;
        }
        std::vector<SKProduct> products;
        std::map<std::string, StorePurchaseOutcome> outcomes;
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            const std::vector<std::string> fields = SplitTabs(line);
            const auto bad = [&](const char* what) {
                error = path + ":" + std::to_string(number) + ": " + what;
                return false;
            };
            if (fields.size() != 5 && fields.size() != 6)
                return bad("a product line has five fields separated by tabs, and maybe a sixth: its payment answer");
            if (fields[0].empty())
                return bad("the product identifier is empty");
            if (!IsDecimalText(fields[1]))
                return bad("the price is not a decimal number");
            if (!IsLocaleIdentifier(fields[2]))
                return bad("the price locale is not a locale identifier");
            if (fields.size() == 6)
            {
                StorePurchaseOutcome outcome;
                if (!ParsePaymentAnswer(fields[5], outcome))
                    return bad("the payment answer is not purchased, failed or cancelled");
                outcomes[fields[0]] = outcome;
            }
            products.push_back(SKProduct{ fields[0], fields[3], fields[4], fields[1], fields[2] });
        }
        m_Service.catalogue = std::move(products);
        for (const auto& entry : outcomes)
            m_Service.outcomes[entry.first] = entry.second;
        return true;
    }

    void StoreKit::Reset()
    {
        m_Service = StoreService();
        {
            std::lock_guard<std::mutex> lock(m_Queue.m_Lock);
            m_Queue.m_Transactions.clear();
            m_Queue.m_Observers.clear();
        }
        const std::string path = QueueFile();
        if (!path.empty())
            unlink(path.c_str());
    }

    void StoreKit::Restart()
    {
        {
            std::lock_guard<std::mutex> lock(m_Queue.m_Lock);
            m_Queue.m_Observers.clear();
        }
        Load();
    }
}
