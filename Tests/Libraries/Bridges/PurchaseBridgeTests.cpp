/*
 * Checks the plain functions behind the iOS purchase bridge: base64 encoding, the mapping of store
 * errors to failure codes, the lines printed for a purchase and the display form of a price. The
 * first two run through tables of input and expected text. The purchase test resets the bridge
 * first, so that earlier calls cannot influence what it prints.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kits/Foundation/DispatchQueue.h"
#include "Libraries/Bridges/IOSPurchaseBridge.h"

namespace
{
    // RFC 4648's test vectors, and bytes that use the last two letters of the alphabet.
    TEST(PurchaseBridge, Base64FollowsRFC4648WithPaddingAndNoLineBreaks)
    {
        const struct
        {
            std::vector<uint8_t> bytes;
            const char* text;
        } cases[] = {
            { {}, "" },
            { { 'f' }, "Zg==" },
            { { 'f', 'o' }, "Zm8=" },
            { { 'f', 'o', 'o' }, "Zm9v" },
            { { 'f', 'o', 'o', 'b' }, "Zm9vYg==" },
            { { 'f', 'o', 'o', 'b', 'a' }, "Zm9vYmE=" },
            { { 'f', 'o', 'o', 'b', 'a', 'r' }, "Zm9vYmFy" },
            { { 0xfb, 0xff, 0xbf }, "+/+/" },
            { { 0x00, 0x00, 0x00, 0x00 }, "AAAAAA==" },
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.text, Bridges::IOSPurchaseBridge::encodeToBase64(c.bytes)) << c.text;
        // 100 is not a multiple of 3, so this also ends in padding: 34 groups of 4 letters make
        // 136. An encoder that wrapped its lines would add characters and fail both checks.
        const std::vector<uint8_t> long_(100, 0xab);
        const std::string text = Bridges::IOSPurchaseBridge::encodeToBase64(long_);
        EXPECT_EQ(4u * ((100 + 2) / 3), text.size());
        EXPECT_EQ(std::string::npos, text.find('\n'));
    }

    TEST(PurchaseBridge, StoreErrorsBecomeTheThreeFailureCodes)
    {
        const struct
        {
            int storeCode;
            const char* code;
        } cases[] = { { 0, "1" }, { 1, "1" }, { 2, "2" }, { 3, "1" }, { 4, "1" }, { 5, "4" }, { 99, "1" }, { -1, "1" } };
        // Only 2 and 5 have codes of their own; the others, 99 and the negative -1 included, end
        // as "1".
        for (const auto& c : cases)
            EXPECT_STREQ(c.code, Bridges::PurchaseFailureCode(c.storeCode)) << c.storeCode;
    }

    TEST(PurchaseBridge, AStartedPurchaseIsWrittenToStandardOutputWhateverTheDebugSwitchSays)
    {
        Bridges::ResetPurchaseBridge();
        EXPECT_EQ(0, IOSPurchaseBridge_EnableDebugLogs("no"));
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, IOSPurchaseBridge_StartPurchase("com.x.pack"));
        EXPECT_EQ(0, IOSPurchaseBridge_StartPurchase(nullptr));
        // A null product id prints as an empty one, so the space before it remains at the end of
        // the second line.
        EXPECT_EQ("IOSPurchaseBridge_StartPurchase com.x.pack\nIOSPurchaseBridge_StartPurchase \n",
            testing::internal::GetCapturedStdout());
    }

    TEST(PurchaseBridge, APriceTheFormatterCannotReadStaysAsTheStoreWroteIt)
    {
        EXPECT_EQ("$0.99", Bridges::FormattedPrice(Kit::SKProduct{ "a", "", "", "0.99", "en_US" }));
        EXPECT_EQ("free", Bridges::FormattedPrice(Kit::SKProduct{ "a", "", "", "free", "en_US" }));
    }
}
