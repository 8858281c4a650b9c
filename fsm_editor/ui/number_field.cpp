/*
 * Checks a number typed into a property field. ParseFiniteNumber alone decides whether it is
 * accepted, and only on refusal does TooLargeForAFloat choose between the too-large sentence and
 * the not-a-number one.
 */
#include "ui/number_field.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "document/fsm_document.h"
#include "document/fsm_strings.h"

namespace movegraph {

namespace {

// A decimal number whose size no float holds (1e40; not 1e-50, which is
// merely too small to tell from 0 and stays "not a number").
bool TooLargeForAFloat(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t\n\r\v\f");
    if (begin == std::string::npos) return false;
    const std::size_t end = text.find_last_not_of(" \t\n\r\v\f") + 1;
    // std::from_chars does not take a leading '+', so it is skipped: "+1e40" is read from "1e40".
    const char* first = text.data() + begin + (text[begin] == '+' ? 1 : 0);
    const char* last = text.data() + end;
    double parsed = 0;
    const auto result = std::from_chars(first, last, parsed);
    if (result.ptr != last || first == last) return false;
    // The text fits a double, so it is too large only beyond float's range: 1e40 parses but
    // exceeds about 3.4e38.
    if (result.ec == std::errc())
        return std::isfinite(parsed) && std::fabs(parsed) > std::numeric_limits<float>::max();
    // The text is out of a double's range. "1e400" overflows and counts as too large, while
    // "1e-400" underflows (a '-' follows the 'e') and does not.
    const std::size_t exponent = text.find_first_of("eE", begin);
    return result.ec == std::errc::result_out_of_range &&
           (exponent == std::string::npos || text[exponent + 1] != '-');
}

}  // namespace

QString ReadNumberField(const QString& label, const QString& text, bool nonNegative, float& value) {
    const std::string typed = text.toStdString();
    float parsed = 0;
    if (!ParseFiniteNumber(typed, parsed)) {
        return QString(TooLargeForAFloat(typed) ? text::kNumberTooLarge : text::kBadNumber).arg(label, text);
    }
    if (nonNegative && parsed < 0) return QString(text::kNumberNegative).arg(label, text);
    value = parsed;
    return QString();
}

}  // namespace movegraph
