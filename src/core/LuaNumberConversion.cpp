// The engine's string-to-number conversion for Lua. It replaces the archive's
// definition (weakened at build time) and so serves the lexer, tonumber,
// string coercion in arithmetic and lua_tonumber alike.
//
// Accepted, with optional white space around the whole and an optional sign:
// a decimal number as strtod reads it in the C locale, a hexadecimal integer
// "0x..." and the texts "1.#INF" and "1.#IND" (any case), which the target's
// C run-time writes for infinity and for the default NaN; both read back as
// infinity. Anything else, including a partial exponent, "inf", "nan" and
// hexadecimal fractions, is refused.

#include <cstdlib>
#include <limits>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

const char* SkipSpace(const char* p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

const char* SkipDigits(const char* p)
{
    while (IsDigit(*p))
        ++p;
    return p;
}

// End of the decimal number at p (digits, fraction, exponent), or null when
// there is no mantissa digit. An incomplete exponent is left unread, so the
// caller sees it as trailing text.
const char* ScanDecimal(const char* p)
{
    const char* intEnd = SkipDigits(p);
    bool hasDigits = intEnd != p;
    p = intEnd;
    if (*p == '.') {
        const char* fracEnd = SkipDigits(p + 1);
        hasDigits = hasDigits || fracEnd != p + 1;
        p = fracEnd;
    }
    if (!hasDigits)
        return nullptr;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q))
            p = SkipDigits(q);
    }
    return p;
}

// Reads "0x" and at least one hex digit; the value is accumulated in double,
// so long constants round instead of saturating.
bool ScanHex(const char* p, const char** end, double* value)
{
    if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X') || HexDigitValue(p[2]) < 0)
        return false;
    double v = 0;
    p += 2;
    for (int d; (d = HexDigitValue(*p)) >= 0; ++p)
        v = v * 16 + d;
    *end = p;
    *value = v;
    return true;
}

// "1.#INF" and "1.#IND" in any letter case.
bool ScanInfinityText(const char* p, const char** end)
{
    if (p[0] != '1' || p[1] != '.' || p[2] != '#')
        return false;
    if (ToUpper(p[3]) != 'I' || ToUpper(p[4]) != 'N')
        return false;
    char last = ToUpper(p[5]);
    if (last != 'F' && last != 'D')
        return false;
    *end = p + 6;
    return true;
}

} // namespace

int luaO_str2d(const char* s, double* result)
{
    const char* signStart = SkipSpace(s);
    const char* p = signStart;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    const char* end = nullptr;
    double value = 0;
    if (ScanHex(p, &end, &value)) {
        value = negative ? -value : value;
    } else if (ScanInfinityText(p, &end)) {
        constexpr double kInf = std::numeric_limits<double>::infinity();
        value = negative ? -kInf : kInf;
    } else {
        end = ScanDecimal(p);
        if (!end)
            return 0;
        // strtod must stop where the scan did; it would not under a locale
        // whose decimal point is not '.', and the text is then refused.
        char* stop = nullptr;
        value = std::strtod(signStart, &stop);
        if (stop != end)
            return 0;
    }
    if (*SkipSpace(end) != '\0')
        return 0;
    *result = value;
    return 1;
}
