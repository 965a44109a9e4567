#pragma once
// The number formatter's currency style: an amount written for display in a locale, with the locale's
// currency, as CLDR's data gives it.

#include <string>

namespace Kit
{
    // decimal: the amount as decimal text ("0.99"), formatted without a detour through binary floating
    // point; locale: a locale identifier ("de_DE"). False when the text is not a number or ICU fails.
    bool FormatCurrency(const std::string& decimal, const std::string& locale, std::string& formatted);
}
