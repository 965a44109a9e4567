#include "Kits/Foundation/NumberFormatter.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <memory>
#include <vector>

namespace Kit
{
    bool FormatCurrency(const std::string& decimal, const std::string& locale, std::string& formatted)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UNumberFormat, void (*)(UNumberFormat*)> format(
            unum_open(UNUM_CURRENCY, nullptr, 0, locale.c_str(), nullptr, &status), &unum_close);
        if (U_FAILURE(status) || !format)
            return false;
        std::vector<UChar> text(64);
        int32_t length = unum_formatDecimal(format.get(), decimal.c_str(), int32_t(decimal.size()), text.data(),
            int32_t(text.size()), nullptr, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR)
        {
            status = U_ZERO_ERROR;
            text.resize(size_t(length) + 1);
            length = unum_formatDecimal(format.get(), decimal.c_str(), int32_t(decimal.size()), text.data(),
                int32_t(text.size()), nullptr, &status);
        }
        if (U_FAILURE(status))
            return false;
        int32_t bytes = 0;
        UErrorCode conversion = U_ZERO_ERROR;
        u_strToUTF8(nullptr, 0, &bytes, text.data(), length, &conversion);
        if (conversion != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(conversion))
            return false;
        formatted.assign(size_t(bytes), '\0');
        conversion = U_ZERO_ERROR;
        u_strToUTF8(formatted.data(), bytes, nullptr, text.data(), length, &conversion);
        return U_SUCCESS(conversion) || conversion == U_STRING_NOT_TERMINATED_WARNING;
    }
}
